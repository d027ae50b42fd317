// The interface's global record (user, boot flag, theme, focus), its persisted copy and the start-up sequence.
import {
  configureStore,
  createListenerMiddleware,
  createSlice,
  type PayloadAction,
  type Reducer,
} from '@reduxjs/toolkit';
import {
  FLUSH,
  PAUSE,
  PERSIST,
  PURGE,
  REGISTER,
  REHYDRATE,
  persistReducer,
  persistStore,
} from 'redux-persist';
import type { PersistConfig, Persistor } from 'redux-persist';
import storage from 'redux-persist/es/storage';
import autoMergeLevel1 from 'redux-persist/es/stateReconciler/autoMergeLevel1';
import type { AuthService, SessionStore, User } from './session';

export const THEME_KEY = 'veltra.theme';
export const FOCUS_KEY = 'veltra.focus';
/** redux-persist stores the copy under its default prefix "persist:" followed by this key. */
export const PERSIST_KEY = 'veltra.desktop';

// Stored words are taken as they are, so the types admit any text while still naming the known words.
export type Theme = 'light' | 'dark' | 'system' | (string & {});
export type Focus = 'goals' | 'tasks' | 'habits' | 'all' | (string & {});

export interface AppState {
  user: User | null;
  booting: boolean;
  theme: Theme;
  focus: Focus;
}

const PERSISTED_FIELDS: (keyof AppState)[] = ['theme', 'focus'];

function initialAppState(): AppState {
  return {
    user: null,
    booting: true,
    theme: localStorage.getItem(THEME_KEY) || 'system',
    focus: localStorage.getItem(FOCUS_KEY) || 'all',
  };
}

const appSlice = createSlice({
  name: 'app',
  // Replaced per store by the values read from storage when the store is created.
  initialState: { user: null, booting: true, theme: 'system', focus: 'all' } as AppState,
  reducers: {
    setUser(state, action: PayloadAction<User | null>) {
      state.user = action.payload;
      state.booting = false;
    },
    setBooting(state, action: PayloadAction<boolean>) {
      state.booting = action.payload;
    },
    setTheme(state, action: PayloadAction<Theme>) {
      state.theme = action.payload;
    },
    setFocus(state, action: PayloadAction<Focus>) {
      state.focus = action.payload;
    },
  },
});

export const { setUser, setBooting, setTheme, setFocus } = appSlice.actions;

// A copy carries only what we persist; anything else in it (say, a user) must not slip into the record.
const persistConfig: PersistConfig<AppState> = {
  key: PERSIST_KEY,
  storage,
  whitelist: PERSISTED_FIELDS,
  stateReconciler: (inbound, original, reduced, config) => {
    const kept = Object.fromEntries(
      Object.entries(inbound).filter(([field]) => PERSISTED_FIELDS.includes(field as keyof AppState)),
    ) as Partial<AppState>;
    return autoMergeLevel1(kept as AppState, original, reduced, config);
  },
};

/** Creates the state store (reading the plain keys now) and starts restoring the persisted copy. */
export function createAppStore() {
  const initial = initialAppState();
  const appReducer: Reducer<AppState> = (state = initial, action) => appSlice.reducer(state, action);

  // The plain keys are written inside the action's dispatch, even when the value did not change.
  const plainKeys = createListenerMiddleware();
  plainKeys.startListening({
    actionCreator: setTheme,
    effect: (action) => localStorage.setItem(THEME_KEY, action.payload),
  });
  plainKeys.startListening({
    actionCreator: setFocus,
    effect: (action) => localStorage.setItem(FOCUS_KEY, action.payload),
  });

  const store = configureStore({
    reducer: { app: persistReducer(persistConfig, appReducer) },
    middleware: (getDefaultMiddleware) =>
      getDefaultMiddleware({
        serializableCheck: { ignoredActions: [FLUSH, REHYDRATE, PAUSE, PERSIST, PURGE, REGISTER] },
      }).prepend(plainKeys.middleware),
  });
  const persistor: Persistor = persistStore(store);
  return { store, persistor };
}

export type AppStore = ReturnType<typeof createAppStore>['store'];
export type RootState = ReturnType<AppStore['getState']>;
export type AppDispatch = AppStore['dispatch'];

export function selectApp(state: RootState): AppState {
  return state.app;
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches;
}

/** Sets the document root's data-theme; "system" follows the preference at the moment of the call only. */
export function applyTheme(theme: Theme, prefersDark: boolean = systemPrefersDark()): void {
  const dark = theme === 'dark' || (theme === 'system' && prefersDark);
  document.documentElement.setAttribute('data-theme', dark ? 'dark' : 'light');
}

/** Decides who the user is at start: a stored session is checked with the server, a failed check ends it. */
export async function runBootSequence(
  session: SessionStore,
  auth: AuthService,
  dispatch: AppDispatch,
): Promise<void> {
  if (!session.hasSession()) {
    dispatch(setUser(null));
    return;
  }
  let user: User | null = null;
  try {
    user = (await auth.me()) ?? null;
  } catch {
    session.clearTokens();
  }
  dispatch(setUser(user));
}
