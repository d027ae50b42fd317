// The interface's root: state store, persisted-copy gate, services, theme, boot and the route table.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { Provider, useDispatch, useSelector } from 'react-redux';
import { HashRouter } from 'react-router';
import type { Persistor } from 'redux-persist';
import { PersistGate } from 'redux-persist/integration/react';
import { applyTheme, runBootSequence, selectApp, type AppDispatch, type AppStore } from './core/appState';
import { ServicesProvider, useServices, type Services } from './core/services';
import { AppRoutes } from './screens/frame/AppRoutes';
import { BootScreen } from './screens/frame/BootScreen';

export interface AppProps {
  state: { store: AppStore; persistor: Persistor };
  services: Services;
}

export function App({ state, services }: AppProps) {
  return (
    <Provider store={state.store}>
      {/* Nothing is drawn, and no theme applied, until the persisted copy has been merged. */}
      <PersistGate loading={null} persistor={state.persistor}>
        <ServicesProvider services={services}>
          <Start />
        </ServicesProvider>
      </PersistGate>
    </Provider>
  );
}

function Start() {
  const { booting, theme } = useSelector(selectApp);
  const dispatch = useDispatch<AppDispatch>();
  const { session, auth } = useServices();
  const bootStarted = useRef(false);

  // Layout effect so the first paint already has the right palette.
  useLayoutEffect(() => applyTheme(theme), [theme]);

  useEffect(() => {
    if (bootStarted.current) return;
    bootStarted.current = true;
    void runBootSequence(session, auth, dispatch);
  }, [session, auth, dispatch]);

  if (booting) return <BootScreen />;
  return (
    <HashRouter>
      <AppRoutes />
    </HashRouter>
  );
}
