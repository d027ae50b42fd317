import { screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { FOCUS_KEY } from '../../core/appState';
import { renderSignedOut, stopStores } from './testHarness';

afterEach(stopStores);

const option = (title: string) => screen.getByRole('button', { name: new RegExp(`^${title}`) });
const selectedOptions = () =>
  screen
    .getAllByRole('button', { pressed: true })
    .map((button) => button.querySelector('strong')?.textContent);

describe('OnboardingScreen', () => {
  it('offers the four focuses in order with "Bring it together" selected, whatever focus was stored', () => {
    localStorage.setItem(FOCUS_KEY, 'habits');
    renderSignedOut('/onboarding');

    expect(screen.getByText('WELCOME')).toHaveClass('eyebrow');
    expect(
      screen.getByRole('heading', { level: 1, name: 'What would you like to focus on first?' }),
    ).toBeInTheDocument();
    expect(
      screen.getByText('This tunes your starting experience. Every area remains available.'),
    ).toHaveClass('lead');
    expect(screen.getAllByRole('button', { pressed: false }).map((button) => button.textContent)).toEqual([
      'Achieve goalsTurn outcomes into clear next steps.',
      'Finish tasksKeep daily work visible and prioritized.',
      'Build habitsCreate consistency without guilt.',
    ]);
    expect(selectedOptions()).toEqual(['Bring it together']);
    expect(option('Bring it together')).toHaveClass('focus-option', 'active');
  });

  it('selecting stores nothing; "Continue" stores the selected focus and the onboarded mark, then opens sign-up', async () => {
    localStorage.setItem(FOCUS_KEY, 'habits');
    const { user, store } = renderSignedOut('/onboarding');

    await user.click(option('Finish tasks'));
    expect(selectedOptions()).toEqual(['Finish tasks']);
    expect(localStorage.getItem(FOCUS_KEY)).toBe('habits');
    expect(localStorage.getItem('veltra.onboarded')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Continue' }));
    expect(store.getState().app.focus).toBe('tasks');
    expect(localStorage.getItem(FOCUS_KEY)).toBe('tasks');
    expect(localStorage.getItem('veltra.onboarded')).toBe('true');
    expect(screen.getByRole('heading', { name: 'Create your workspace' })).toBeInTheDocument();
  });

  it('"I already have an account" leaves the stored focus, stores the onboarded mark and opens sign-in', async () => {
    localStorage.setItem(FOCUS_KEY, 'habits');
    const { user, store } = renderSignedOut('/onboarding');

    await user.click(option('Achieve goals'));
    await user.click(screen.getByRole('button', { name: 'I already have an account' }));
    expect(store.getState().app.focus).toBe('habits');
    expect(localStorage.getItem(FOCUS_KEY)).toBe('habits');
    expect(localStorage.getItem('veltra.onboarded')).toBe('true');
    expect(screen.getByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
  });
});
