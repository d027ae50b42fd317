export function OnboardingScreen() {
  return <main className="auth-background" />;
}
