export interface AuthScreenProps {
  mode: 'login' | 'signup';
}

export function AuthScreen({ mode }: AuthScreenProps) {
  return <main className="auth-background" data-mode={mode} />;
}
