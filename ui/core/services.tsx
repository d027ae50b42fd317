// Hands the interface's one SessionStore and its AuthService to every screen; tests pass their own.
import { createContext, useContext, type ReactNode } from 'react';
import { AuthService, SessionStore, type SessionStoreOptions } from './session';

export interface Services {
  session: SessionStore;
  auth: AuthService;
}

export function createServices(options: SessionStoreOptions = {}): Services {
  const session = new SessionStore(options);
  return { session, auth: new AuthService(session) };
}

const ServicesContext = createContext<Services | null>(null);

export interface ServicesProviderProps {
  services: Services;
  children: ReactNode;
}

export function ServicesProvider({ services, children }: ServicesProviderProps) {
  return <ServicesContext.Provider value={services}>{children}</ServicesContext.Provider>;
}

export function useServices(): Services {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('useServices needs a ServicesProvider above it');
  return services;
}
