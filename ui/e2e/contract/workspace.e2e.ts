// The interface's real services against the real veltra-server: every workspace operation once, each
// effect checked through the list operations, so that client and server provably agree on each endpoint.
import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AuthService, SessionStore, type TokenStorage } from '../../core/session';
import {
  WorkspaceService,
  type Goal,
  type GoalBody,
  type GoalStep,
  type Habit,
  type Tag,
  type Task,
  type TaskBody,
} from '../../core/workspace';
import { startServer, type RunningServer } from '../support/server';

function memoryStorage(): TokenStorage {
  const items = new Map<string, string>();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

let server: RunningServer;
let session: SessionStore;
let auth: AuthService;
let service: WorkspaceService;

beforeAll(async () => {
  server = await startServer();
  session = new SessionStore({ baseUrl: server.baseUrl, storage: memoryStorage() });
  auth = new AuthService(session);
  service = new WorkspaceService(session);
  await auth.signup('Ada Lovelace', 'ada@example.com', 'analytical-engine-1843');
});

afterAll(async () => {
  await server?.stop();
});

function only<T extends { id: string }>(list: T[], id: string): T {
  const found = list.filter((record) => record.id === id);
  expect(found).toHaveLength(1);
  return found[0];
}

async function taskNamed(title: string): Promise<Task> {
  const tasks = await service.tasks();
  const found = tasks.filter((task) => task.title === title);
  expect(found).toHaveLength(1);
  return found[0];
}

async function goalNamed(title: string): Promise<Goal> {
  const goals = await service.goals();
  const found = goals.filter((goal) => goal.title === title);
  expect(found).toHaveLength(1);
  return found[0];
}

async function habitNamed(name: string): Promise<Habit> {
  const habits = await service.habits();
  const found = habits.filter((habit) => habit.name === name);
  expect(found).toHaveLength(1);
  return found[0];
}

async function tagNamed(name: string): Promise<Tag> {
  const tags = await service.tags();
  const found = tags.filter((tag) => tag.name === name);
  expect(found).toHaveLength(1);
  return found[0];
}

const taskBody = (title: string, changes: Partial<TaskBody> = {}): TaskBody => ({
  title,
  description: '',
  deadline: null,
  priority: 'none',
  completed: false,
  tagIds: [],
  ...changes,
});

const newStep = (step: number, description: string): GoalStep => ({
  id: randomUUID(),
  step,
  description,
  completed: false,
});

const goalBody = (title: string, steps: GoalStep[], changes: Partial<GoalBody> = {}): GoalBody => ({
  title,
  description: '',
  deadline: null,
  priority: 'none',
  completed: false,
  tagIds: [],
  steps,
  ...changes,
});

describe('account', () => {
  it('knows the signed-in user', async () => {
    const user = await auth.me();
    expect(user).toMatchObject({ name: 'Ada Lovelace', email: 'ada@example.com' });
  });
});

describe('tags', () => {
  it('creates a tag and lists it', async () => {
    await service.createTag('Deep work', '#336699');
    expect(await tagNamed('Deep work')).toMatchObject({ name: 'Deep work', color: '#336699' });
  });

  it('deletes a tag, also from the records that carried it', async () => {
    await service.createTag('Errand', '#aa5500');
    const tag = await tagNamed('Errand');
    await service.createTask(taskBody('Post the letter', { tagIds: [tag.id] }));
    expect((await taskNamed('Post the letter')).tags).toEqual([tag]);

    await service.deleteTag(tag.id);
    expect((await service.tags()).some((t) => t.id === tag.id)).toBe(false);
    expect((await taskNamed('Post the letter')).tags).toEqual([]);
  });
});

describe('tasks', () => {
  it('creates a task with the sent values and its tags', async () => {
    await service.createTag('Office', '#123456');
    const tag = await tagNamed('Office');
    await service.createTask(
      taskBody('Write the report', {
        description: 'Quarterly figures',
        deadline: '2025-03-01',
        priority: 'high',
        tagIds: [tag.id],
      }),
    );
    const task = await taskNamed('Write the report');
    expect(task).toMatchObject({
      title: 'Write the report',
      description: 'Quarterly figures',
      deadline: '2025-03-01',
      priority: 'high',
      completed: false,
      tags: [tag],
    });
    expect(typeof task.id).toBe('string');
  });

  it('updates a task to hold the sent values', async () => {
    await service.createTask(taskBody('Plan the trip', { deadline: '2025-04-01', priority: 'low' }));
    const { id } = await taskNamed('Plan the trip');
    await service.updateTask(
      id,
      taskBody('Plan the long trip', {
        description: 'By train',
        deadline: '2025-05-02T09:30:00Z',
        priority: 'medium',
      }),
    );
    const task = only(await service.tasks(), id);
    expect(task).toMatchObject({
      title: 'Plan the long trip',
      description: 'By train',
      deadline: '2025-05-02T09:30:00Z',
      priority: 'medium',
      completed: false,
    });

    await service.updateTask(id, taskBody('Plan the long trip', { deadline: null }));
    expect(only(await service.tasks(), id).deadline || null).toBeNull();
  });

  it('toggles a task to completed with its time, and back to open', async () => {
    await service.createTask(taskBody('Water the plants'));
    const { id } = await taskNamed('Water the plants');
    const before = Date.now();
    await service.toggleTask(id);
    const done = only(await service.tasks(), id);
    expect(done.completed).toBe(true);
    expect(done.completedAt).toBeGreaterThanOrEqual(before - 60_000);

    await service.toggleTask(id);
    expect(only(await service.tasks(), id).completed).toBe(false);
  });

  it('deletes a task, and a deleted task comes back whole from its re-create body', async () => {
    await service.createTag('Home', '#00aa00');
    const tag = await tagNamed('Home');
    await service.createTask(
      taskBody('Fix the shelf', { description: 'Left side', deadline: '2025-06-01', tagIds: [tag.id] }),
    );
    await service.toggleTask((await taskNamed('Fix the shelf')).id);
    const deleted = await taskNamed('Fix the shelf');

    await service.deleteTask(deleted.id);
    expect((await service.tasks()).some((t) => t.id === deleted.id)).toBe(false);

    const { id: _id, ...record } = deleted;
    await service.createTask({ ...record, tagIds: record.tags.map((t) => t.id) });
    const restored = await taskNamed('Fix the shelf');
    expect(restored).toMatchObject({
      description: 'Left side',
      deadline: '2025-06-01',
      completed: true,
      tags: [tag],
    });
  });

  it('lists the same tasks when the query string carries parameters', async () => {
    const plain = await service.tasks();
    const withQuery = await service.tasks({ view: 'all items', page: 0, archived: false });
    expect(withQuery.map((t) => t.id)).toEqual(plain.map((t) => t.id));
  });
});

describe('goals and steps', () => {
  it('creates a goal with its steps in order and the client’s step ids', async () => {
    const steps = [newStep(1, 'Outline'), newStep(2, 'Draft')];
    await service.createGoal(goalBody('Write a book', steps, { deadline: '2025-12-31', priority: 'high' }));
    const goal = await goalNamed('Write a book');
    expect(goal).toMatchObject({ deadline: '2025-12-31', priority: 'high', completed: false, tags: [] });
    expect(goal.steps.map((s) => [s.id, s.step, s.description, s.completed])).toEqual([
      [steps[0].id, 1, 'Outline', false],
      [steps[1].id, 2, 'Draft', false],
    ]);
  });

  it('updates a goal: steps left out go, new ones come, the order follows the step numbers', async () => {
    await service.createGoal(goalBody('Run a marathon', [newStep(1, 'Buy shoes'), newStep(2, 'Run 10 km')]));
    const goal = await goalNamed('Run a marathon');
    const [, tenK] = goal.steps;
    const halfMarathon = newStep(1, 'Run a half marathon');
    await service.updateGoal(
      goal.id,
      goalBody('Run the marathon', [halfMarathon, { ...tenK, step: 2 }], { description: 'In spring' }),
    );
    const updated = only(await service.goals(), goal.id);
    expect(updated).toMatchObject({ title: 'Run the marathon', description: 'In spring' });
    expect(updated.steps.map((s) => [s.id, s.step, s.description])).toEqual([
      [halfMarathon.id, 1, 'Run a half marathon'],
      [tenK.id, 2, 'Run 10 km'],
    ]);
  });

  it('toggles a goal', async () => {
    await service.createGoal(goalBody('Learn Welsh', []));
    const { id } = await goalNamed('Learn Welsh');
    await service.toggleGoal(id);
    expect(only(await service.goals(), id).completed).toBe(true);
    await service.toggleGoal(id);
    expect(only(await service.goals(), id).completed).toBe(false);
  });

  it('changes only the sent field of one step', async () => {
    await service.createGoal(goalBody('Tidy the garden', [newStep(1, 'Mow'), newStep(2, 'Weed')]));
    const goal = await goalNamed('Tidy the garden');
    const [mow, weed] = goal.steps;
    await service.updateStep(goal.id, mow.id, { completed: true });
    const [mowAfter, weedAfter] = only(await service.goals(), goal.id).steps;
    expect(mowAfter).toMatchObject({ id: mow.id, description: 'Mow', completed: true });
    expect(typeof mowAfter.completedAt).toBe('number');
    expect(weedAfter).toMatchObject({ id: weed.id, description: 'Weed', completed: false });

    await service.createTask(taskBody('Sharpen the shears'));
    const shears = await taskNamed('Sharpen the shears');
    await service.updateStep(goal.id, weed.id, { linkedTaskId: shears.id });
    expect(only(await service.goals(), goal.id).steps[1]).toMatchObject({
      linkedTaskId: shears.id,
      completed: false,
    });
    await service.updateStep(goal.id, weed.id, { linkedTaskId: null });
    expect(only(await service.goals(), goal.id).steps[1].linkedTaskId ?? null).toBeNull();
  });

  it('reorders the steps', async () => {
    await service.createGoal(
      goalBody('Move house', [newStep(1, 'Pack'), newStep(2, 'Rent a van'), newStep(3, 'Drive')]),
    );
    const goal = await goalNamed('Move house');
    const [pack, van, drive] = goal.steps.map((s) => s.id);
    await service.reorderSteps(goal.id, [van, drive, pack]);
    const steps = only(await service.goals(), goal.id).steps;
    expect(steps.map((s) => s.id)).toEqual([van, drive, pack]);
    expect(steps.map((s) => s.step)).toEqual([1, 2, 3]);
  });

  it('converts a step into a task that becomes the step’s linked task', async () => {
    await service.createGoal(goalBody('Host a dinner', [newStep(1, 'Send invitations')]));
    const goal = await goalNamed('Host a dinner');
    const [step] = goal.steps;
    await service.convertStep(goal.id, step.id);
    const { linkedTaskId } = only(await service.goals(), goal.id).steps[0];
    expect(typeof linkedTaskId).toBe('string');
    const task = only(await service.tasks(), linkedTaskId!);
    expect(task.title).toBe('Send invitations');
  });

  it('deletes a goal, and a deleted goal comes back with its steps from its re-create body', async () => {
    await service.createTag('Someday', '#778899');
    const tag = await tagNamed('Someday');
    await service.createGoal(
      goalBody('Short-lived goal', [newStep(1, 'First step'), newStep(2, 'Second step')], {
        deadline: '2025-09-01',
        tagIds: [tag.id],
      }),
    );
    const created = await goalNamed('Short-lived goal');
    await service.updateStep(created.id, created.steps[0].id, { completed: true });
    const deleted = only(await service.goals(), created.id);

    await service.deleteGoal(deleted.id);
    expect((await service.goals()).some((g) => g.id === deleted.id)).toBe(false);

    const { id: _id, ...record } = deleted;
    await service.createGoal({ ...record, tagIds: record.tags.map((t) => t.id) });
    const restored = await goalNamed('Short-lived goal');
    expect(restored).toMatchObject({ deadline: '2025-09-01', tags: [tag] });
    expect(restored.steps.map((s) => [s.step, s.description, s.completed])).toEqual([
      [1, 'First step', true],
      [2, 'Second step', false],
    ]);
  });
});

describe('habits and check-ins', () => {
  async function freshHabit(name: string): Promise<Habit> {
    await service.createHabit({ name, frequency: 'day', times: 2, tagIds: [] });
    return habitNamed(name);
  }

  const checkInsOf = async (id: string) => only(await service.habits(), id).checkIns ?? [];

  it('creates a habit without check-ins and updates it with its check-ins as last read', async () => {
    await service.createTag('Health', '#cc0044');
    const tag = await tagNamed('Health');
    const habit = await freshHabit('Stretch');
    expect(habit).toMatchObject({ frequency: 'day', times: 2, tags: [] });
    expect(habit.checkIns ?? []).toEqual([]);

    await service.checkIn(habit.id, '2025-03-01', 1);
    const checkIns = await checkInsOf(habit.id);
    await service.updateHabit(habit.id, {
      name: 'Stretch daily',
      frequency: 'week',
      times: 3,
      tagIds: [tag.id],
      checkIns,
    });
    const updated = only(await service.habits(), habit.id);
    expect(updated).toMatchObject({ name: 'Stretch daily', frequency: 'week', times: 3, tags: [tag] });
    expect(updated.checkIns?.map((c) => [c.period, c.count])).toEqual([['2025-03-01', 1]]);
  });

  it('sets a period’s check-in to exactly the sent count, creating or replacing it', async () => {
    const habit = await freshHabit('Drink water');
    await service.checkIn(habit.id, '2025-03-01', 2);
    expect((await checkInsOf(habit.id)).map((c) => [c.period, c.count])).toEqual([['2025-03-01', 2]]);
    await service.checkIn(habit.id, '2025-03-01', 5);
    expect((await checkInsOf(habit.id)).map((c) => [c.period, c.count])).toEqual([['2025-03-01', 5]]);
  });

  it('undoes a check-in of 3 by posting 2', async () => {
    const habit = await freshHabit('Push-ups');
    await service.checkIn(habit.id, '2025-03-02', 3);
    const [checkIn] = await checkInsOf(habit.id);
    await service.undoCheckIn(habit.id, checkIn);
    expect((await checkInsOf(habit.id)).map((c) => [c.period, c.count])).toEqual([['2025-03-02', 2]]);
  });

  it('undoes a last check-in by deleting it by id', async () => {
    const habit = await freshHabit('Meditate');
    await service.checkIn(habit.id, '2025-03-03', 1);
    await service.checkIn(habit.id, '2025-03-04', 1);
    const [first] = await checkInsOf(habit.id);
    expect(first.id).toBeTruthy();
    await service.undoCheckIn(habit.id, first);
    expect((await checkInsOf(habit.id)).map((c) => c.period)).toEqual(['2025-03-04']);
  });

  it.each(['2025-03-05', '2025-03-05T07:30 am/pm'])(
    'undoes a last check-in without id by habit and period (%s)',
    async (period) => {
      const habit = await freshHabit(`Journal ${period}`);
      await service.checkIn(habit.id, period, 1);
      expect((await checkInsOf(habit.id)).map((c) => c.period)).toEqual([period]);
      await service.undoCheckIn(habit.id, { period, count: 1 });
      expect(await checkInsOf(habit.id)).toEqual([]);
    },
  );

  it('deletes a habit, and a deleted habit comes back with its check-ins from its re-create body', async () => {
    const habit = await freshHabit('Short-lived habit');
    await service.checkIn(habit.id, '2025-03-06', 2);
    const deleted = only(await service.habits(), habit.id);

    await service.deleteHabit(habit.id);
    expect((await service.habits()).some((h) => h.id === habit.id)).toBe(false);

    const { id: _id, ...record } = deleted;
    await service.createHabit({ ...record, tagIds: record.tags.map((t) => t.id) });
    const restored = await habitNamed('Short-lived habit');
    expect(restored).toMatchObject({ frequency: 'day', times: 2 });
    expect(restored.checkIns?.map((c) => [c.period, c.count])).toEqual([['2025-03-06', 2]]);
  });
});

describe('search', () => {
  it('finds tasks, goals and habits, with a space in the text', async () => {
    await service.createTask(taskBody('Renew the passport'));
    await service.createGoal(goalBody('Passport and visa', []));
    await service.createHabit({ name: 'Passport photo practice', frequency: 'day', times: 1, tagIds: [] });
    const result = await service.search('passport');
    expect(result.tasks.map((t) => t.title)).toContain('Renew the passport');
    expect(result.goals.map((g) => g.title)).toContain('Passport and visa');
    expect(result.habits.map((h) => h.name)).toContain('Passport photo practice');

    const spaced = await service.search('the passport');
    expect(spaced.tasks.map((t) => t.title)).toContain('Renew the passport');
  });

  it('answers all three lists, empty when nothing matches', async () => {
    expect(await service.search('zyxw & 100%')).toEqual({ tasks: [], goals: [], habits: [] });
  });
});

describe('signing out', () => {
  it('ends the session on the server', async () => {
    await auth.logout();
    expect(session.hasSession()).toBe(false);
    await expect(service.tasks()).rejects.toThrow();
  });
});
