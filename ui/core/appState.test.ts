import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Persistor } from 'redux-persist';
import { FOCUS_KEY, THEME_KEY, applyTheme, createAppStore, setFocus, setTheme, setUser } from './appState';

const COPY_KEY = 'persist:veltra.desktop';

function copyText(theme: string, focus: string): string {
  return JSON.stringify({
    theme: JSON.stringify(theme),
    focus: JSON.stringify(focus),
    _persist: JSON.stringify({ version: -1, rehydrated: true }),
  });
}

const persistors: Persistor[] = [];

function whenRestored(persistor: Persistor): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      if (!persistor.getState().bootstrapped) return;
      unsubscribe();
      resolve();
    };
    const unsubscribe = persistor.subscribe(check);
    check();
  });
}

/** Creates the store as the interface does at start and waits until the persisted copy has been merged. */
async function startStore() {
  const { store, persistor } = createAppStore();
  persistors.push(persistor);
  await whenRestored(persistor);
  return { store, persistor, app: () => store.getState().app };
}

afterEach(async () => {
  vi.unstubAllGlobals();
  // Finish pending copy writes now so none lands in the next test's storage.
  for (const persistor of persistors.splice(0)) {
    await persistor.flush();
    persistor.pause();
  }
});

describe('persisted copy', () => {
  it('is written in redux-persist’s format at first start while the plain keys stay absent', async () => {
    const { persistor, app } = await startStore();
    await persistor.flush();
    expect(app()).toMatchObject({ user: null, booting: true, theme: 'system', focus: 'all' });
    expect(localStorage.getItem(COPY_KEY)).toBe(
      '{"theme":"\\"system\\"","focus":"\\"all\\"","_persist":"{\\"version\\":-1,\\"rehydrated\\":true}"}',
    );
    expect(localStorage.getItem(THEME_KEY)).toBeNull();
    expect(localStorage.getItem(FOCUS_KEY)).toBeNull();
  });

  it('wins over the plain key, which keeps its own value', async () => {
    localStorage.setItem(COPY_KEY, copyText('dark', 'tasks'));
    localStorage.setItem(THEME_KEY, 'light');
    const { app } = await startStore();
    expect(app()).toMatchObject({ theme: 'dark', focus: 'tasks' });
    expect(localStorage.getItem(THEME_KEY)).toBe('light');
  });

  it.each([
    ['is not JSON', '{"theme":'],
    ['has a theme member that is not JSON', '{"theme":"dark","focus":"\\"tasks\\""}'],
    ['is JSON null', 'null'],
  ])('that %s is ignored and replaced from the plain keys', async (_case, corrupt) => {
    localStorage.setItem(COPY_KEY, corrupt);
    localStorage.setItem(THEME_KEY, 'dark');
    localStorage.setItem(FOCUS_KEY, 'habits');
    const { persistor, app } = await startStore();
    await persistor.flush();
    expect(app()).toMatchObject({ theme: 'dark', focus: 'habits' });
    expect(localStorage.getItem(COPY_KEY)).toBe(copyText('dark', 'habits'));
  });

  it('takes only the theme and the focus from a copy that holds more', async () => {
    localStorage.setItem(
      COPY_KEY,
      JSON.stringify({
        theme: '"dark"',
        user: JSON.stringify({ email: 'intruder@example.com' }),
        booting: 'false',
      }),
    );
    const { app } = await startStore();
    expect(app()).toMatchObject({ user: null, booting: true, theme: 'dark', focus: 'all' });
  });

  it('follows a changed theme and leaves the copy alone when only the user changes', async () => {
    const { store, persistor } = await startStore();
    await persistor.flush();
    store.dispatch(setTheme('dark'));
    await persistor.flush();
    expect(localStorage.getItem(COPY_KEY)).toBe(copyText('dark', 'all'));

    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    store.dispatch(setUser({ email: 'ada@example.com' }));
    await persistor.flush();
    expect(setItem).not.toHaveBeenCalled();
  });
});

describe('actions', () => {
  it('setUser sets the user and ends booting', async () => {
    const { store, app } = await startStore();
    store.dispatch(setUser({ name: 'Ada', email: 'ada@example.com' }));
    expect(app()).toMatchObject({ user: { name: 'Ada', email: 'ada@example.com' }, booting: false });
  });

  it.each([
    ['setTheme', THEME_KEY, (value: string) => setTheme(value), 'system'],
    ['setFocus', FOCUS_KEY, (value: string) => setFocus(value), 'all'],
  ])(
    '%s writes its plain key at once, even with the value already held',
    async (_name, key, action, current) => {
      const { store } = await startStore();
      store.dispatch(action(current));
      expect(localStorage.getItem(key)).toBe(current);
      store.dispatch(action('goals'));
      expect(localStorage.getItem(key)).toBe('goals');
    },
  );

  it('reads the plain keys when the store is created', async () => {
    localStorage.setItem(THEME_KEY, 'crimson');
    localStorage.setItem(FOCUS_KEY, 'goals');
    const { app } = await startStore();
    expect(app()).toMatchObject({ theme: 'crimson', focus: 'goals' });
  });
});

describe('applyTheme', () => {
  it.each([
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['crimson', true, 'light'],
  ])('theme %s with a dark system preference %s draws %s', (theme, prefersDark, expected) => {
    applyTheme(theme, prefersDark);
    expect(document.documentElement.dataset.theme).toBe(expected);
  });

  it('reads the system preference at the moment it runs', () => {
    let dark = true;
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: query === '(prefers-color-scheme: dark)' && dark,
    }));
    applyTheme('system');
    dark = false;
    expect(document.documentElement.dataset.theme).toBe('dark');
    applyTheme('system');
    expect(document.documentElement.dataset.theme).toBe('light');
  });
});
