import { screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { currentRoute, startApp, stopApps } from './appHarness';

const ada = { name: 'Ada Lovelace', email: 'ada@example.com' };

afterEach(stopApps);

describe('top-level routes', () => {
  it.each([
    ['a fresh install', '/onboarding', '/', null],
    ['a signed-out start after onboarding', '/login', '/', 'true'],
    ['an unknown path before onboarding', '/onboarding', '/settings', null],
    ['an unknown path after onboarding', '/login', '/settings', 'true'],
  ])('sends %s to %s as a new history entry', async (_case, landing, path, onboarded) => {
    if (onboarded) localStorage.setItem('veltra.onboarded', onboarded);
    const entriesBefore = window.history.length;
    startApp({ path });

    await waitFor(() => expect(currentRoute()).toBe(landing));
    // A redirect is an entry of its own, so Back returns to the path that was asked for.
    expect(window.history.length).toBe(entriesBefore + 1);
    expect(screen.queryByRole('complementary')).not.toBeInTheDocument();
  });

  it.each(['/login', '/signup', '/Login/'])('sends a signed-in user on %s to Today', async (path) => {
    startApp({ path, user: ada });
    expect(await screen.findByRole('heading', { level: 1, name: 'Today' })).toBeInTheDocument();
    expect(currentRoute()).toBe('/');
  });

  it('shows onboarding to a signed-in user who asks for it', async () => {
    startApp({ path: '/onboarding', user: ada });
    await screen.findByRole('main');
    expect(currentRoute()).toBe('/onboarding');
    expect(screen.queryByRole('complementary')).not.toBeInTheDocument();
  });
});

describe('inner routes', () => {
  it('leads a signed-in user from a path no route names to Today', async () => {
    startApp({ path: '/settings', user: ada });
    expect(await screen.findByRole('heading', { level: 1, name: 'Today' })).toBeInTheDocument();
    expect(currentRoute()).toBe('/');
  });

  it.each(['/Tasks/', '/TASKS', '/tasks/'])(
    'shows the Tasks screen on %s with its link current',
    async (path) => {
      startApp({ path, user: ada });
      expect(await screen.findByRole('heading', { level: 1, name: 'Tasks' })).toBeInTheDocument();
      const nav = within(screen.getByRole('navigation'));
      expect(nav.getByRole('link', { name: 'Tasks' })).toHaveAttribute('aria-current', 'page');
      expect(nav.getByRole('link', { name: 'Tasks' })).toHaveClass('active');
      expect(nav.getByRole('link', { name: 'Today' })).not.toHaveAttribute('aria-current');
    },
  );

  it.each([
    ['/', 'Today'],
    ['/goals', 'Goals'],
    ['/habits', 'Habits'],
    ['/review', 'Review'],
    ['/profile', 'Profile'],
  ])('marks only the current link on %s', async (path, current) => {
    startApp({ path, user: ada });
    const nav = within(await screen.findByRole('navigation'));
    const marked = nav.getAllByRole('link').filter((link) => link.getAttribute('aria-current') === 'page');
    expect(marked.map((link) => link.textContent)).toEqual([current]);
  });
});
