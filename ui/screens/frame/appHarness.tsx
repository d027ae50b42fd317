// Starts the whole interface, as main.tsx does, against a fake API server that knows one signed-in user
// and an empty workspace, and counts what it was asked.
import { act, render } from '@testing-library/react';
import { StrictMode, type ReactNode } from 'react';
import type { Persistor } from 'redux-persist';
import { vi } from 'vitest';
import { App } from '../../App';
import { createAppStore, setUser } from '../../core/appState';
import { createServices } from '../../core/services';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, type User } from '../../core/session';

const BASE = 'http://api.test';
const LIST_PATHS = ['/api/tasks', '/api/goals', '/api/habits', '/api/tags'];

export interface StartOptions {
  /** The route to start on, such as "/tasks". */
  path?: string;
  /** The user the server answers `me` with; none starts signed out. */
  user?: User | null;
  /** Drawn beside the app, for fields that are not part of any screen yet. */
  beside?: ReactNode;
}

interface Held {
  release(): void;
}

const persistors: Persistor[] = [];

export async function stopApps(): Promise<void> {
  for (const persistor of persistors.splice(0)) {
    await persistor.flush();
    persistor.pause();
  }
  window.history.replaceState(null, '', '/');
}

export function startApp({ path = '/', user = null, beside }: StartOptions = {}) {
  window.history.replaceState(null, '', `/#${path}`);
  if (user) {
    localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
    localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
  }

  const listRequests: string[] = [];
  const held: Held[] = [];
  let holding = false;
  const answer = (body: unknown) =>
    ({ status: 200, text: async () => JSON.stringify({ data: body }) }) as Response;

  const fetch = vi.fn(async (url: string) => {
    const path = url.slice(BASE.length);
    if (path === '/api/auth/me') return answer(user);
    if (!LIST_PATHS.includes(path)) throw new Error(`Unexpected request ${url}`);
    listRequests.push(path);
    if (holding) await new Promise<void>((release) => held.push({ release }));
    return answer([]);
  });

  const state = createAppStore();
  persistors.push(state.persistor);
  const services = createServices({ baseUrl: BASE, fetch });
  // Strict mode as in main.tsx, so effects that run twice in development are exercised here too.
  render(
    <StrictMode>
      <App state={state} services={services} />
      {beside}
    </StrictMode>,
  );

  return {
    /** How many times each list was asked for. */
    requestsFor: (listPath: string) => listRequests.filter((requested) => requested === listPath).length,
    /** Makes later list requests wait until `releaseLists`. */
    holdLists: () => {
      holding = true;
    },
    /** Signs the user out or in as the sign-in and profile screens do. */
    setUser: (next: User | null) => void act(() => void state.store.dispatch(setUser(next))),
    releaseLists: () => {
      holding = false;
      for (const request of held.splice(0)) request.release();
    },
  };
}

/** The route in the document's address, without the leading "#". */
export function currentRoute(): string {
  return window.location.hash.slice(1);
}
