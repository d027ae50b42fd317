// Renders the signed-out screens with a real state store and session against a hand-answered API
// server and a scripted desktop bridge.
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Provider, useSelector } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router';
import type { Persistor } from 'redux-persist';
import { createAppStore, selectApp } from '../../core/appState';
import { createServices, ServicesProvider } from '../../core/services';
import { AuthScreen } from './AuthScreen';
import { OnboardingScreen } from './OnboardingScreen';

const API = 'http://api.test';

export interface ServerCall {
  path: string;
  body: unknown;
  answer(status: number, body: unknown): void;
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(failure: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const persistors: Persistor[] = [];

/** Stops the stores started by the last test from writing their persisted copy into the next one. */
export async function stopStores(): Promise<void> {
  for (const persistor of persistors.splice(0)) {
    await persistor.flush();
    persistor.pause();
  }
  delete window.__veltra;
}

function Home() {
  const { user } = useSelector(selectApp);
  return <p>Home of {user ? user.name : 'nobody'}</p>;
}

/** Starts the signed-out routes at `path`, laid out as the application's route table lays them out. */
export function renderSignedOut(path: string) {
  const calls: ServerCall[] = [];
  const fetch = (url: string, init: RequestInit) =>
    new Promise<Response>((resolve) => {
      calls.push({
        path: url.slice(API.length),
        body: JSON.parse(String(init.body)),
        answer: (status, body) => resolve({ status, text: async () => JSON.stringify(body) } as Response),
      });
    });
  const state = createAppStore();
  persistors.push(state.persistor);
  const services = createServices({ baseUrl: API, fetch });
  const user = userEvent.setup();
  render(
    <Provider store={state.store}>
      <ServicesProvider services={services}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/onboarding" element={<OnboardingScreen />} />
            <Route path="/login" element={<AuthScreen mode="login" />} />
            <Route path="/signup" element={<AuthScreen mode="signup" />} />
            <Route path="/" element={<Home />} />
          </Routes>
        </MemoryRouter>
      </ServicesProvider>
    </Provider>,
  );
  return { user, calls, store: state.store };
}

export interface BridgeCall {
  name: string;
  args: Record<string, unknown>;
}

/** Installs a desktop bridge whose listener and URL opener settle when the test says so. */
export function fakeBridge() {
  const calls: BridgeCall[] = [];
  const listener = deferred<unknown>();
  const opener = deferred<unknown>();
  window.__veltra = {
    invoke(name, args) {
      calls.push({ name, args });
      if (name === 'listen_google_oauth') return listener.promise;
      if (name === 'open_url') return opener.promise;
      return Promise.reject(`Unknown command ${name}`);
    },
  };
  function authorizationUrl(): URL {
    const open = calls.find((call) => call.name === 'open_url');
    if (!open) throw new Error('The browser was not opened');
    return new URL(String(open.args.url));
  }
  return { calls, listener, opener, authorizationUrl };
}

export const signedInAnswer = (name: string, email: string) => ({
  data: { accessToken: 'access-1', refreshToken: 'refresh-1', user: { name, email } },
});
