// The palettes and shared classes come first, so that every screen's own sheet can build on them.
import './kit/theme.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { createAppStore } from './core/appState';
import { createServices } from './core/services';

// The state store comes first: it reads the plain preference keys and starts restoring the persisted copy
// before the session loads its tokens.
const state = createAppStore();
const services = createServices();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App state={state} services={services} />
  </StrictMode>,
);
