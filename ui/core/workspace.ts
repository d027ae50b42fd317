// The planning records as the API server delivers them, and the one-call-per-endpoint data service.

export type Priority = 'high' | 'medium' | 'low' | 'none';
export type Frequency = 'hour' | 'day' | 'week' | 'month' | 'year';

export interface Tag {
  id: string;
  name: string;
  color: string;
}

export interface Task {
  id: string;
  title: string;
  description?: string;
  deadline?: string | null;
  priority: Priority;
  completed: boolean;
  completedAt?: number;
  updatedAt?: number;
  createdAt?: number;
  tags: Tag[];
  goalId?: string | null;
  goalStepId?: string | null;
}

export interface GoalStep {
  id: string;
  step: number;
  description: string;
  completed: boolean;
  deadline?: string;
  linkedTaskId?: string | null;
  completedAt?: number;
}

export interface Goal {
  id: string;
  title: string;
  description?: string;
  deadline?: string | null;
  priority: Priority;
  completed: boolean;
  createdAt?: number;
  tags: Tag[];
  steps: GoalStep[];
}

export interface HabitCheckIn {
  id?: string;
  period: string;
  count: number;
}

export interface Habit {
  id: string;
  name: string;
  frequency: Frequency;
  times: number;
  checkIns?: HabitCheckIn[];
  createdAt?: number;
  tags: Tag[];
}

/** One hit of the search endpoint: its display text is in `title` or in `name`. */
export interface SearchItem {
  id: string;
  title?: string;
  name?: string;
}

export interface SearchResult {
  tasks: SearchItem[];
  goals: SearchItem[];
  habits: SearchItem[];
}

export interface TaskBody {
  title: string;
  description?: string;
  deadline?: string | null;
  priority: Priority;
  completed: boolean;
  tagIds: string[];
  goalId?: string | null;
  goalStepId?: string | null;
}

export interface GoalBody {
  title: string;
  description?: string;
  deadline?: string | null;
  priority: Priority;
  completed: boolean;
  tagIds: string[];
  steps: GoalStep[];
}

export interface HabitBody {
  name: string;
  frequency: Frequency;
  times: number;
  tagIds: string[];
  /** The check-ins as last read; left out when the habit is created. */
  checkIns?: HabitCheckIn[];
}

/** A deleted record sent back whole (without its id) to undo the delete. */
export type RecreateBody<T extends { id: string; tags: Tag[] }> = Omit<T, 'id'> & { tagIds: string[] };

export interface StepChanges {
  completed?: boolean;
  linkedTaskId?: string | null;
}

export type QueryValue = string | number | boolean | null | undefined;
export type QueryParams = Record<string, QueryValue>;

/** The part of the session's request pipeline the service needs; tests hand in a fake. */
export interface RequestPipeline {
  request<T = unknown>(
    path: string,
    options?: { method?: string; body?: string },
    allowRefresh?: boolean,
  ): Promise<T>;
}

function isEmptyQueryValue(value: QueryValue): boolean {
  return value === undefined || value === null || value === '' || value === 0 || value === false;
}

/** "?name=value&…" in form encoding (a space becomes "+"), or "" when nothing is left to send. */
export function queryString(params: QueryParams = {}): string {
  const search = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (!isEmptyQueryValue(value)) search.append(name, String(value));
  }
  const text = search.toString();
  return text ? `?${text}` : '';
}

// encodeURIComponent throws on a lone surrogate; such a code unit is sent as U+FFFD, which is what
// any UTF-8 encoder makes of it, so a stray half of an emoji cannot break a search.
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** Percent-encodes everything except ASCII letters, digits and - _ . ! ~ * ' ( ). */
export function encodeComponent(text: string): string {
  return encodeURIComponent(text.replace(loneSurrogate, '\uFFFD'));
}

const json = (body: unknown) => JSON.stringify(body);
// The toggles and the step conversion carry an empty object on purpose; the server expects a JSON body.
const emptyObject = '{}';

export class WorkspaceService {
  constructor(private readonly pipeline: RequestPipeline) {}

  tasks(params?: QueryParams): Promise<Task[]> {
    return this.pipeline.request<Task[]>(`/api/tasks${queryString(params)}`);
  }

  goals(params?: QueryParams): Promise<Goal[]> {
    return this.pipeline.request<Goal[]>(`/api/goals${queryString(params)}`);
  }

  habits(params?: QueryParams): Promise<Habit[]> {
    return this.pipeline.request<Habit[]>(`/api/habits${queryString(params)}`);
  }

  tags(): Promise<Tag[]> {
    return this.pipeline.request<Tag[]>('/api/tags');
  }

  createTask(body: TaskBody | RecreateBody<Task>): Promise<unknown> {
    return this.pipeline.request('/api/tasks', { method: 'POST', body: json(body) });
  }

  updateTask(id: string, body: TaskBody): Promise<unknown> {
    return this.pipeline.request(`/api/tasks/${id}`, { method: 'PUT', body: json(body) });
  }

  toggleTask(id: string): Promise<unknown> {
    return this.pipeline.request(`/api/tasks/${id}/complete`, { method: 'PATCH', body: emptyObject });
  }

  deleteTask(id: string): Promise<unknown> {
    return this.pipeline.request(`/api/tasks/${id}`, { method: 'DELETE' });
  }

  createGoal(body: GoalBody | RecreateBody<Goal>): Promise<unknown> {
    return this.pipeline.request('/api/goals', { method: 'POST', body: json(body) });
  }

  updateGoal(id: string, body: GoalBody): Promise<unknown> {
    return this.pipeline.request(`/api/goals/${id}`, { method: 'PUT', body: json(body) });
  }

  toggleGoal(id: string): Promise<unknown> {
    return this.pipeline.request(`/api/goals/${id}/complete`, { method: 'PATCH', body: emptyObject });
  }

  deleteGoal(id: string): Promise<unknown> {
    return this.pipeline.request(`/api/goals/${id}`, { method: 'DELETE' });
  }

  updateStep(goalId: string, stepId: string, changes: StepChanges): Promise<unknown> {
    return this.pipeline.request(`/api/goals/${goalId}/steps/${stepId}`, {
      method: 'PUT',
      body: json(changes),
    });
  }

  reorderSteps(goalId: string, stepIds: string[]): Promise<unknown> {
    return this.pipeline.request(`/api/goals/${goalId}/steps`, { method: 'PUT', body: json({ stepIds }) });
  }

  convertStep(goalId: string, stepId: string): Promise<unknown> {
    return this.pipeline.request(`/api/goals/${goalId}/steps/${stepId}/convert`, {
      method: 'POST',
      body: emptyObject,
    });
  }

  createHabit(body: HabitBody | RecreateBody<Habit>): Promise<unknown> {
    return this.pipeline.request('/api/habits', { method: 'POST', body: json(body) });
  }

  updateHabit(id: string, body: HabitBody): Promise<unknown> {
    return this.pipeline.request(`/api/habits/${id}`, { method: 'PUT', body: json(body) });
  }

  deleteHabit(id: string): Promise<unknown> {
    return this.pipeline.request(`/api/habits/${id}`, { method: 'DELETE' });
  }

  /** Sets the habit's check-in for `period` to exactly `count`, creating or replacing it. */
  checkIn(habitId: string, period: string, count: number): Promise<unknown> {
    return this.pipeline.request(`/api/habits/${habitId}/checkins`, {
      method: 'POST',
      body: json({ period, count }),
    });
  }

  /** Takes one off a check-in, or removes it when it held only one. */
  undoCheckIn(habitId: string, checkIn: HabitCheckIn): Promise<unknown> {
    if (checkIn.count > 1) return this.checkIn(habitId, checkIn.period, checkIn.count - 1);
    // A check-in the server sent without an id is addressed by habit and period instead.
    const key = checkIn.id ? checkIn.id : `${habitId}-${checkIn.period}`;
    return this.pipeline.request(`/api/habits/${habitId}/checkins/${encodeComponent(key)}`, {
      method: 'DELETE',
    });
  }

  createTag(name: string, color: string): Promise<unknown> {
    return this.pipeline.request('/api/tags', { method: 'POST', body: json({ name, color }) });
  }

  deleteTag(id: string): Promise<unknown> {
    return this.pipeline.request(`/api/tags/${id}`, { method: 'DELETE' });
  }

  search(text: string): Promise<SearchResult> {
    return this.pipeline.request<SearchResult>(`/api/search?q=${encodeComponent(text)}`);
  }
}
