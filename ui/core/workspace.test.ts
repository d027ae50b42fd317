import { describe, expect, it } from 'vitest';
import {
  WorkspaceService,
  type GoalBody,
  type GoalStep,
  type HabitBody,
  type RequestPipeline,
  type TaskBody,
} from './workspace';

interface Call {
  path: string;
  options: { method?: string; body?: string } | undefined;
  extra: number;
}

/** A pipeline that records each call and answers with a marker naming the path. */
function recordingPipeline() {
  const calls: Call[] = [];
  const pipeline: RequestPipeline = {
    request<T>(path: string, options?: { method?: string; body?: string }, ...rest: unknown[]) {
      calls.push({ path, options, extra: rest.length });
      return Promise.resolve({ answeredFor: path } as T);
    },
  };
  return { calls, service: new WorkspaceService(pipeline) };
}

const step: GoalStep = { id: 's1', step: 1, description: 'Draft', completed: false, linkedTaskId: null };
const taskBody: TaskBody = {
  title: 'Write report',
  description: 'Q3',
  deadline: null,
  priority: 'high',
  completed: false,
  tagIds: ['t1'],
};
const goalBody: GoalBody = {
  title: 'Ship',
  deadline: '2025-06-01',
  priority: 'medium',
  completed: false,
  tagIds: [],
  steps: [step],
};
const newHabit: HabitBody = { name: 'Read', frequency: 'day', times: 2, tagIds: [] };
const changedHabit: HabitBody = { ...newHabit, checkIns: [{ id: 'c1', period: '2025-03-01', count: 1 }] };

type Operation = (service: WorkspaceService) => Promise<unknown>;

describe('WorkspaceService', () => {
  it.each<[string, Operation, string, string | undefined, string | undefined]>([
    ['tasks', (s) => s.tasks(), '/api/tasks', undefined, undefined],
    ['goals', (s) => s.goals(), '/api/goals', undefined, undefined],
    ['habits', (s) => s.habits(), '/api/habits', undefined, undefined],
    ['tags', (s) => s.tags(), '/api/tags', undefined, undefined],
    ['createTask', (s) => s.createTask(taskBody), '/api/tasks', 'POST', JSON.stringify(taskBody)],
    ['updateTask', (s) => s.updateTask('a1', taskBody), '/api/tasks/a1', 'PUT', JSON.stringify(taskBody)],
    ['toggleTask', (s) => s.toggleTask('a1'), '/api/tasks/a1/complete', 'PATCH', '{}'],
    ['deleteTask', (s) => s.deleteTask('a1'), '/api/tasks/a1', 'DELETE', undefined],
    ['createGoal', (s) => s.createGoal(goalBody), '/api/goals', 'POST', JSON.stringify(goalBody)],
    ['updateGoal', (s) => s.updateGoal('g1', goalBody), '/api/goals/g1', 'PUT', JSON.stringify(goalBody)],
    ['toggleGoal', (s) => s.toggleGoal('g1'), '/api/goals/g1/complete', 'PATCH', '{}'],
    ['deleteGoal', (s) => s.deleteGoal('g1'), '/api/goals/g1', 'DELETE', undefined],
    [
      'updateStep (completed)',
      (s) => s.updateStep('g1', 's1', { completed: true }),
      '/api/goals/g1/steps/s1',
      'PUT',
      '{"completed":true}',
    ],
    [
      'updateStep (unlink)',
      (s) => s.updateStep('g1', 's1', { linkedTaskId: null }),
      '/api/goals/g1/steps/s1',
      'PUT',
      '{"linkedTaskId":null}',
    ],
    [
      'reorderSteps',
      (s) => s.reorderSteps('g1', ['s2', 's1']),
      '/api/goals/g1/steps',
      'PUT',
      '{"stepIds":["s2","s1"]}',
    ],
    ['convertStep', (s) => s.convertStep('g1', 's1'), '/api/goals/g1/steps/s1/convert', 'POST', '{}'],
    [
      'createHabit',
      (s) => s.createHabit(newHabit),
      '/api/habits',
      'POST',
      '{"name":"Read","frequency":"day","times":2,"tagIds":[]}',
    ],
    [
      'updateHabit',
      (s) => s.updateHabit('h1', changedHabit),
      '/api/habits/h1',
      'PUT',
      '{"name":"Read","frequency":"day","times":2,"tagIds":[],"checkIns":[{"id":"c1","period":"2025-03-01","count":1}]}',
    ],
    ['deleteHabit', (s) => s.deleteHabit('h1'), '/api/habits/h1', 'DELETE', undefined],
    [
      'checkIn',
      (s) => s.checkIn('h1', '2025-03-01', 2),
      '/api/habits/h1/checkins',
      'POST',
      '{"period":"2025-03-01","count":2}',
    ],
    [
      'createTag',
      (s) => s.createTag('Work', '#ff8800'),
      '/api/tags',
      'POST',
      '{"name":"Work","color":"#ff8800"}',
    ],
    ['deleteTag', (s) => s.deleteTag('t1'), '/api/tags/t1', 'DELETE', undefined],
    ['search', (s) => s.search('plan'), '/api/search?q=plan', undefined, undefined],
  ])('%s sends one request with its method, path and body', async (_name, run, path, method, body) => {
    const { calls, service } = recordingPipeline();
    const result = await run(service);
    expect(calls).toEqual([{ path, options: method ? { method, body } : undefined, extra: 0 }]);
    if (!method) expect(calls[0].options).toBeUndefined();
    else expect('body' in calls[0].options!).toBe(body !== undefined);
    expect(result).toEqual({ answeredFor: path });
  });

  it('leaves out fields the client holds no value for and sends null as null', async () => {
    const { calls, service } = recordingPipeline();
    await service.createTask({ title: 'A', priority: 'none', completed: false, tagIds: [], deadline: null });
    expect(JSON.parse(calls[0].options!.body!)).toEqual({
      title: 'A',
      priority: 'none',
      completed: false,
      tagIds: [],
      deadline: null,
    });
    expect(calls[0].options!.body).not.toContain('description');
  });

  it('re-creates a deleted record with its unknown fields, without its id, plus tagIds', async () => {
    const { calls, service } = recordingPipeline();
    const deleted = {
      id: 'a1',
      title: 'Old',
      deadline: '2025-03-01',
      priority: 'low' as const,
      completed: true,
      completedAt: 5,
      tags: [{ id: 't1', name: 'Work', color: '#112233' }],
      estimate: 3,
    };
    const { id: _id, ...rest } = deleted;
    await service.createTask({ ...rest, tagIds: rest.tags.map((t) => t.id) });
    expect(JSON.parse(calls[0].options!.body!)).toEqual({ ...rest, tagIds: ['t1'] });
  });

  describe('list query string', () => {
    it.each<[string, Record<string, string | number | boolean | null | undefined> | undefined, string]>([
      ['no map', undefined, '/api/tasks'],
      ['an empty map', {}, '/api/tasks'],
      ['only empty values', { a: undefined, b: null, c: '', d: 0, e: false }, '/api/tasks'],
      [
        'zero and false dropped, others kept',
        { done: false, page: 0, tag: 'x', limit: 5 },
        '/api/tasks?tag=x&limit=5',
      ],
      ['true and negative numbers kept', { open: true, offset: -1 }, '/api/tasks?open=true&offset=-1'],
      ['space as + and reserved characters escaped', { q: 'a b&c=d/é' }, '/api/tasks?q=a+b%26c%3Dd%2F%C3%A9'],
      ['map order kept', { z: '1', a: '2' }, '/api/tasks?z=1&a=2'],
    ])('%s', async (_name, params, path) => {
      const { calls, service } = recordingPipeline();
      await service.tasks(params);
      expect(calls[0].path).toBe(path);
    });

    it('applies to goals and habits alike', async () => {
      const { calls, service } = recordingPipeline();
      await service.goals({ q: 'a b', n: 0 });
      await service.habits({ q: 'a b', n: 0 });
      expect(calls.map((c) => c.path)).toEqual(['/api/goals?q=a+b', '/api/habits?q=a+b']);
    });
  });

  describe('search escaping', () => {
    it.each([
      ['a space as %20', 'deep work', '/api/search?q=deep%20work'],
      ['unreserved marks left alone', "AZaz09-_.!~*'()", "/api/search?q=AZaz09-_.!~*'()"],
      ['reserved characters escaped', 'a+b&c=d/e?f#g:h', '/api/search?q=a%2Bb%26c%3Dd%2Fe%3Ff%23g%3Ah'],
      ['non-ASCII as UTF-8 bytes', 'café 😀', '/api/search?q=caf%C3%A9%20%F0%9F%98%80'],
      ['a lone surrogate as the replacement character', 'a\uD83Db', '/api/search?q=a%EF%BF%BDb'],
      ['empty text', '', '/api/search?q='],
    ])('%s', async (_name, text, path) => {
      const { calls, service } = recordingPipeline();
      await service.search(text);
      expect(calls[0].path).toBe(path);
    });
  });

  it('inserts record ids into paths unescaped', async () => {
    const { calls, service } = recordingPipeline();
    await service.updateTask('a b/c', taskBody);
    await service.deleteTag('x%y');
    await service.updateStep('g 1', 's?1', { completed: false });
    expect(calls.map((c) => c.path)).toEqual([
      '/api/tasks/a b/c',
      '/api/tags/x%y',
      '/api/goals/g 1/steps/s?1',
    ]);
  });

  describe('undoCheckIn', () => {
    it('posts the count less one for the same period when more than one is left', async () => {
      const { calls, service } = recordingPipeline();
      await service.undoCheckIn('h1', { id: 'c9', period: '2025-03-01', count: 3 });
      expect(calls).toEqual([
        {
          path: '/api/habits/h1/checkins',
          options: { method: 'POST', body: '{"period":"2025-03-01","count":2}' },
          extra: 0,
        },
      ]);
    });

    it.each([
      ['by its id', { id: 'c9', period: '2025-03-01', count: 1 }, '/api/habits/h1/checkins/c9'],
      [
        'by an escaped id',
        { id: 'c 9/x', period: '2025-03-01', count: 1 },
        '/api/habits/h1/checkins/c%209%2Fx',
      ],
      [
        'by habit and day without an id',
        { period: '2025-03-01', count: 1 },
        '/api/habits/h1/checkins/h1-2025-03-01',
      ],
      [
        'by habit and period when the id is empty',
        { id: '', period: '2025-03', count: 1 },
        '/api/habits/h1/checkins/h1-2025-03',
      ],
      [
        'with colon, slash and space escaped',
        { period: '2025-03-01 10:00/x', count: 1 },
        '/api/habits/h1/checkins/h1-2025-03-01%2010%3A00%2Fx',
      ],
    ])('deletes a last check-in %s', async (_name, checkIn, path) => {
      const { calls, service } = recordingPipeline();
      await service.undoCheckIn('h1', checkIn);
      expect(calls).toEqual([{ path, options: { method: 'DELETE' }, extra: 0 }]);
    });
  });

  it('hands a pipeline failure to the caller unchanged', async () => {
    const failure = new Error('The server took too long to respond.');
    const service = new WorkspaceService({ request: () => Promise.reject(failure) });
    await expect(service.toggleTask('a1')).rejects.toBe(failure);
  });
});
