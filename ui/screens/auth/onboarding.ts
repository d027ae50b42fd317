// The stored mark that onboarding has been passed; the signed-out route guard reads it.

export const ONBOARDED_KEY = 'veltra.onboarded';

export function markOnboarded(): void {
  localStorage.setItem(ONBOARDED_KEY, 'true');
}
