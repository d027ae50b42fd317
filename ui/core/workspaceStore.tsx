// The signed-in user's whole workspace in memory, reloaded in one piece after every change, and the
// React provider and hook through which the screens of the signed-in frame read it.
import { createContext, useContext, useLayoutEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
import { errorText } from './errorText';
import type { Goal, Habit, Tag, Task } from './workspace';

export interface WorkspaceState {
  tasks: Task[];
  goals: Goal[];
  habits: Habit[];
  tags: Tag[];
  /** True only until the first load has ended. */
  loading: boolean;
  /** The text of the last failed load; empty when there is none. */
  error: string;
}

/** The four list operations of the workspace service; tests hand in a fake. */
export interface WorkspaceLists {
  tasks(): Promise<Task[]>;
  goals(): Promise<Goal[]>;
  habits(): Promise<Habit[]>;
  tags(): Promise<Tag[]>;
}

const initialState: WorkspaceState = { tasks: [], goals: [], habits: [], tags: [], loading: true, error: '' };

export class WorkspaceStore {
  private state: WorkspaceState = initialState;
  private readonly listeners = new Set<() => void>();
  private loadedOnce = false;
  private disposed = false;

  constructor(private readonly lists: WorkspaceLists) {}

  getSnapshot = (): WorkspaceState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /**
   * Fetches all four collections and applies them together, or none of them. Never fails: a failure
   * ends up in `error`. Overlapping reloads are not ordered; the one that ends last wins.
   */
  reload = async (): Promise<void> => {
    if (this.disposed) return;
    // Starting clears the error banner at once, and brings back the loading state only before the first load.
    this.replace({ ...this.state, loading: !this.loadedOnce, error: '' });
    try {
      const [tasks, goals, habits, tags] = await Promise.all([
        this.lists.tasks(),
        this.lists.goals(),
        this.lists.habits(),
        this.lists.tags(),
      ]);
      if (this.disposed) return;
      this.loadedOnce = true;
      this.replace({ tasks, goals, habits, tags, loading: false, error: '' });
    } catch (failure) {
      if (this.disposed) return;
      this.loadedOnce = true;
      this.replace({ ...this.state, loading: false, error: errorText(failure) });
    }
  };

  /** Ends the store's life with its frame: reloads still under way change nothing when they end. */
  dispose(): void {
    this.disposed = true;
    this.listeners.clear();
  }

  private replace(next: WorkspaceState): void {
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}

const WorkspaceContext = createContext<WorkspaceStore | null>(null);

export interface WorkspaceProviderProps {
  /** Read once, when the provider is first drawn. */
  service: WorkspaceLists;
  children: ReactNode;
}

/**
 * Gives the signed-in frame its own store for as long as it is shown and starts the first load. The
 * store is made in a layout effect, before the first paint, so that the effect's clean-up, which
 * discards it, always pairs with the store that effect made (also when React runs effects twice).
 */
export function WorkspaceProvider({ service, children }: WorkspaceProviderProps) {
  const [lists] = useState(service);
  const [store, setStore] = useState<WorkspaceStore | null>(null);
  useLayoutEffect(() => {
    const created = new WorkspaceStore(lists);
    setStore(created);
    void created.reload();
    return () => created.dispose();
  }, [lists]);
  if (!store) return null;
  return <WorkspaceContext.Provider value={store}>{children}</WorkspaceContext.Provider>;
}

export interface Workspace extends WorkspaceState {
  reload: () => Promise<void>;
}

/** The current workspace and `reload`; the caller is drawn again whenever the state is replaced. */
export function useWorkspace(): Workspace {
  const store = useContext(WorkspaceContext);
  if (!store) throw new Error('Workspace unavailable');
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return useMemo(() => ({ ...state, reload: store.reload }), [state, store]);
}
