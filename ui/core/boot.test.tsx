import { render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Persistor } from 'redux-persist';
import { App } from '../App';
import { createAppStore } from './appState';
import { createServices } from './services';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY } from './session';

const BASE = 'http://api.test';

interface PendingCall {
  url: string;
  headers: [string, string][];
  answer(status: number, body: string): void;
  fail(failure: unknown): void;
}

const persistors: Persistor[] = [];

/** Starts the whole interface as main.tsx does, against a server the test answers by hand. */
function startApp() {
  const calls: PendingCall[] = [];
  const fetch = vi.fn(
    (url: string, init: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        calls.push({
          url,
          headers: init.headers as [string, string][],
          answer: (status, body) => resolve({ status, text: async () => body } as Response),
          fail: reject,
        });
      }),
  );
  const state = createAppStore();
  persistors.push(state.persistor);
  const services = createServices({ baseUrl: BASE, fetch });
  render(<App state={state} services={services} />);
  return { calls, fetch, services };
}

afterEach(async () => {
  for (const persistor of persistors.splice(0)) {
    await persistor.flush();
    persistor.pause();
  }
  window.history.replaceState(null, '', '/');
});

describe('boot', () => {
  it('shows the boot screen in the restored theme while asking who the user is, then the signed-in routes', async () => {
    localStorage.setItem(ACCESS_TOKEN_KEY, 'a1');
    localStorage.setItem(REFRESH_TOKEN_KEY, 'r1');
    localStorage.setItem(
      'persist:veltra.desktop',
      '{"theme":"\\"dark\\"","focus":"\\"all\\"","_persist":"{\\"version\\":-1,\\"rehydrated\\":true}"}',
    );
    const { calls } = startApp();

    expect(await screen.findByText('Opening your workspace…')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: 'Veltra' })).toHaveClass('brand-mark');
    expect(document.documentElement.dataset.theme).toBe('dark');
    // The boot sequence asks after the first draw, so the question may follow the boot screen.
    await waitFor(() => expect(calls.map((call) => call.url)).toEqual([`${BASE}/api/auth/me`]));
    expect(new Map(calls[0].headers).get('Authorization')).toBe('Bearer a1');

    calls[0].answer(200, '{"data":{"name":"Ada Lovelace","email":"ada@example.com"}}');
    expect(await screen.findByText('Ada Lovelace')).toBeInTheDocument();
    expect(screen.getByRole('complementary')).toBeInTheDocument();
    expect(screen.queryByText('Opening your workspace…')).not.toBeInTheDocument();
  });

  it('goes straight to the signed-out routes without asking the server when no session is stored', async () => {
    const { fetch } = startApp();
    await waitFor(() => expect(window.location.hash).toBe('#/onboarding'));
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['a 401 from me', (call: PendingCall) => call.answer(401, '{"error":"Token expired"}')],
    ['no connection', (call: PendingCall) => call.fail(new TypeError('Load failed'))],
  ])('ends the stored sign-in silently after %s', async (_case, settleMe) => {
    localStorage.setItem(REFRESH_TOKEN_KEY, 'r1');
    const { calls, services } = startApp();
    expect(await screen.findByText('Opening your workspace…')).toBeInTheDocument();
    expect(new Map(calls[0].headers).has('Authorization')).toBe(false);

    settleMe(calls[0]);
    await waitFor(() => expect(window.location.hash).toBe('#/onboarding'));
    expect(services.session.hasSession()).toBe(false);
    expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toBeNull();
    expect(calls).toHaveLength(1);
  });
});
