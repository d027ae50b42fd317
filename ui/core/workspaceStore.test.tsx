import { act, render, renderHook, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { Goal, Habit, Tag, Task } from './workspace';
import { useWorkspace, WorkspaceProvider, WorkspaceStore, type WorkspaceLists } from './workspaceStore';

interface Pending<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

function pending<T>(): Pending<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

interface Load {
  tasks: Pending<Task[]>;
  goals: Pending<Goal[]>;
  habits: Pending<Habit[]>;
  tags: Pending<Tag[]>;
}

/**
 * A service whose list calls wait until the test settles them; `loads[n]` holds the calls of the n-th
 * reload, which asks for the tasks first.
 */
function controlledLists() {
  const loads: Load[] = [];
  const last = () => loads[loads.length - 1];
  const lists: WorkspaceLists = {
    tasks: () => {
      loads.push({ tasks: pending(), goals: pending(), habits: pending(), tags: pending() });
      return last().tasks.promise;
    },
    goals: () => last().goals.promise,
    habits: () => last().habits.promise,
    tags: () => last().tags.promise,
  };
  return { lists, loads };
}

const task = (id: string): Task => ({
  id,
  title: id,
  priority: 'none',
  completed: false,
  tags: [],
  deadline: null,
});
const goal = (id: string): Goal => ({ ...task(id), steps: [] });
const habit = (id: string): Habit => ({ id, name: id, frequency: 'day', times: 1, tags: [] });
const tag = (id: string): Tag => ({ id, name: id, color: '#000000' });

function succeed(load: Load, suffix: string) {
  load.tasks.resolve([task(`t${suffix}`)]);
  load.goals.resolve([goal(`g${suffix}`)]);
  load.habits.resolve([habit(`h${suffix}`)]);
  load.tags.resolve([tag(`x${suffix}`)]);
}

const lists = (store: WorkspaceStore) => {
  const { tasks, goals, habits, tags } = store.getSnapshot();
  return { tasks, goals, habits, tags };
};

describe('WorkspaceStore', () => {
  it('starts empty and loading, and fills all four lists when the first load succeeds', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    expect(store.getSnapshot()).toEqual({
      tasks: [],
      goals: [],
      habits: [],
      tags: [],
      loading: true,
      error: '',
    });

    const done = store.reload();
    expect(store.getSnapshot().loading).toBe(true);
    expect(loads).toHaveLength(1);
    succeed(loads[0], '1');
    await done;
    expect(store.getSnapshot()).toEqual({
      tasks: [task('t1')],
      goals: [goal('g1')],
      habits: [habit('h1')],
      tags: [tag('x1')],
      loading: false,
      error: '',
    });
  });

  it('ends a failed first load with empty lists, no loading state and the error text', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const done = store.reload();
    loads[0].goals.reject(new Error('The server took too long to respond.'));
    await expect(done).resolves.toBeUndefined();
    expect(store.getSnapshot()).toEqual({
      tasks: [],
      goals: [],
      habits: [],
      tags: [],
      loading: false,
      error: 'The server took too long to respond.',
    });

    // Trying again clears the error at once but does not bring the loading state back.
    const retry = store.reload();
    expect(store.getSnapshot()).toMatchObject({ loading: false, error: '' });
    succeed(loads[1], '2');
    await retry;
    expect(store.getSnapshot()).toMatchObject({ tasks: [task('t2')], loading: false, error: '' });
  });

  it('keeps the previous lists visible during a reload and when one list fails, changing only the error', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const first = store.reload();
    succeed(loads[0], '1');
    await first;
    const before = lists(store);

    const second = store.reload();
    expect(lists(store)).toEqual(before);
    expect(store.getSnapshot().loading).toBe(false);
    loads[1].tasks.resolve([task('t2')]);
    loads[1].goals.resolve([goal('g2')]);
    loads[1].habits.resolve([habit('h2')]);
    loads[1].tags.reject(new Error('Request failed'));
    await second;
    expect(lists(store)).toEqual(before);
    expect(store.getSnapshot()).toMatchObject({ loading: false, error: 'Request failed' });
  });

  it('reports the first failure to arrive', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const done = store.reload();
    loads[0].habits.reject(new Error('habits failed'));
    await Promise.resolve();
    loads[0].tasks.reject(new Error('tasks failed'));
    await done;
    expect(store.getSnapshot().error).toBe('habits failed');
  });

  it.each([
    ['a bare string', 'boom'],
    ['an error without message', new Error('')],
    ['undefined', undefined],
  ])('shows “Something went wrong” for a failure that is %s', async (_name, failure) => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const done = store.reload();
    loads[0].tags.reject(failure);
    await done;
    expect(store.getSnapshot().error).toBe('Something went wrong');
  });

  it('lets the reload that ends last win, even when it started first', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const older = store.reload();
    const newer = store.reload();
    succeed(loads[1], 'new');
    await newer;
    expect(store.getSnapshot().tasks).toEqual([task('tnew')]);
    succeed(loads[0], 'old');
    await older;
    expect(lists(store)).toEqual({
      tasks: [task('told')],
      goals: [goal('gold')],
      habits: [habit('hold')],
      tags: [tag('xold')],
    });
  });

  it('replaces the state record whole and tells subscribers each time', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const seen: unknown[] = [];
    const unsubscribe = store.subscribe(() => seen.push(store.getSnapshot()));
    const done = store.reload();
    succeed(loads[0], '1');
    await done;
    expect(seen).toHaveLength(2);
    expect(seen[0]).not.toBe(seen[1]);
    unsubscribe();
    const again = store.reload();
    succeed(loads[1], '2');
    await again;
    expect(seen).toHaveLength(2);
  });

  it('changes nothing when a reload ends after the store was discarded', async () => {
    const { lists: service, loads } = controlledLists();
    const store = new WorkspaceStore(service);
    const listener = vi.fn();
    store.subscribe(listener);
    const done = store.reload();
    const snapshot = store.getSnapshot();
    listener.mockClear();
    store.dispose();
    succeed(loads[0], '1');
    await done;
    expect(store.getSnapshot()).toBe(snapshot);
    expect(listener).not.toHaveBeenCalled();
  });
});

function Lists() {
  const { tasks, loading, error, reload } = useWorkspace();
  return (
    <div>
      <p>{loading ? 'loading' : `${tasks.length} tasks`}</p>
      <p>{error}</p>
      <button onClick={() => void reload()}>Reload</button>
    </div>
  );
}

describe('WorkspaceProvider and useWorkspace', () => {
  it('fails with “Workspace unavailable” outside a provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useWorkspace())).toThrow('Workspace unavailable');
  });

  it('starts the first load and redraws its readers with each new state', async () => {
    const { lists: service, loads } = controlledLists();
    render(
      <WorkspaceProvider service={service}>
        <Lists />
      </WorkspaceProvider>,
    );
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(loads).toHaveLength(1);
    await act(async () => succeed(loads[0], '1'));
    expect(screen.getByText('1 tasks')).toBeInTheDocument();

    await act(async () => screen.getByRole('button', { name: 'Reload' }).click());
    await act(async () => loads[1].tasks.reject(new Error('Request failed')));
    expect(screen.getByText('Request failed')).toBeInTheDocument();
    expect(screen.getByText('1 tasks')).toBeInTheDocument();
  });

  it('gives a new frame a fresh store that starts loading again', async () => {
    const { lists: service, loads } = controlledLists();
    const frame = () => (
      <WorkspaceProvider service={service}>
        <Lists />
      </WorkspaceProvider>
    );
    const first = render(frame());
    await act(async () => succeed(loads[0], '1'));
    first.unmount();

    render(frame());
    expect(screen.getByText('loading')).toBeInTheDocument();
    await act(async () => succeed(loads[1], '2'));
    expect(screen.getByText('1 tasks')).toBeInTheDocument();
  });

  it('keeps a working store when React runs its effects twice', async () => {
    const { lists: service, loads } = controlledLists();
    render(
      <StrictMode>
        <WorkspaceProvider service={service}>
          <Lists />
        </WorkspaceProvider>
      </StrictMode>,
    );
    await act(async () => loads.forEach((load, i) => succeed(load, String(i))));
    expect(screen.getByText('1 tasks')).toBeInTheDocument();
  });
});
