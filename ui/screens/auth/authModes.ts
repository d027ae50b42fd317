// The texts that change between the sign-in and sign-up modes of the one sign-in screen.

export type AuthMode = 'login' | 'signup';

export interface AuthModeTexts {
  heading: string;
  subtitle: string;
  submit: string;
  switchQuestion: string;
  switchLink: string;
  switchTo: string;
}

export const AUTH_MODE_TEXTS: Record<AuthMode, AuthModeTexts> = {
  login: {
    heading: 'Welcome back',
    subtitle: 'Pick up where you left off.',
    submit: 'Sign in',
    switchQuestion: 'New to Veltra?',
    switchLink: 'Create account',
    switchTo: '/signup',
  },
  signup: {
    heading: 'Create your workspace',
    subtitle: 'Make progress feel clear and manageable.',
    submit: 'Create account',
    switchQuestion: 'Already registered?',
    switchLink: 'Sign in',
    switchTo: '/login',
  },
};
