// The figures a habit is judged by: the 84-day window with streaks and momentum, and the consistency.
// The window and the daily period key use UTC dates; the other keys and all stepping use local time.
import { localInstant, toMillis, type Moment } from './calendar';
import type { Habit } from './workspace';

export interface HabitPoint {
  /** UTC date, YYYY-MM-DD. */
  day: string;
  complete: 0 | 1;
}

export interface HabitChartPoint {
  /** The point's date without its year, MM-DD. */
  day: string;
  /** 7-day momentum, 0–100. */
  rate: number;
}

export interface HabitMetrics {
  points: HabitPoint[];
  current: number;
  longest: number;
  chart: HabitChartPoint[];
}

const windowDays = 84;
const momentumDays = 7;
const dayMs = 86_400_000;
const hourMs = 3_600_000;

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

function utcDateKey(ms: number): string {
  const date = new Date(ms);
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

/** part ÷ whole × 100 rounded to the nearest integer, halves up, in integers so no float error creeps in. */
function percent(part: number, whole: number): number {
  return Math.floor((200 * part + whole) / (2 * whole));
}

export function habitMetrics(
  habit: Pick<Habit, 'times' | 'checkIns'>,
  now: Moment = Date.now(),
): HabitMetrics {
  const counts = new Map<string, number>();
  for (const checkIn of habit.checkIns ?? []) counts.set(checkIn.period.slice(0, 10), checkIn.count);

  const nowMs = toMillis(now);
  const points: HabitPoint[] = [];
  for (let i = 0; i < windowDays; i++) {
    const day = utcDateKey(nowMs - (windowDays - 1 - i) * dayMs);
    points.push({ day, complete: (counts.get(day) ?? 0) >= habit.times ? 1 : 0 });
  }

  let current = 0;
  while (current < windowDays && points[windowDays - 1 - current].complete) current++;

  let longest = 0;
  let run = 0;
  for (const point of points) {
    run = point.complete ? run + 1 : 0;
    longest = Math.max(longest, run);
  }

  const chart = points.map((point, i) => {
    const first = Math.max(0, i - (momentumDays - 1));
    let complete = 0;
    for (let j = first; j <= i; j++) complete += points[j].complete;
    return {
      day: point.day.slice(point.day.indexOf('-') + 1),
      rate: percent(complete, Math.min(momentumDays, i + 1)),
    };
  });

  return { points, current, longest, chart };
}

/** The key of the period of `frequency` that contains `instant`, as check-ins are filed under. */
export function periodKey(frequency: string, instant: Moment): string {
  const date = new Date(toMillis(instant));
  const year = date.getFullYear();
  const month = date.getMonth() + 1;
  switch (frequency) {
    case 'hour':
      return `${year}-${month}-${date.getDate()}-${date.getHours()}`;
    case 'week': {
      // Weeks run Monday to Sunday and are named after their Monday.
      const monday = localInstant(year, date.getMonth(), date.getDate() - ((date.getDay() + 6) % 7));
      return `${monday.getFullYear()}-W${Math.ceil(monday.getDate() / 7)}-${monday.getMonth() + 1}`;
    }
    case 'month':
      return `${year}-${month}`;
    case 'year':
      return pad(year, 4);
    default:
      return utcDateKey(date.getTime());
  }
}

// Hours are stepped on the clock rather than by setting the wall-clock hour, which stands still at
// the hour a change to summer time skips; the hour a change back repeats is one period, so it is
// stepped over as one.
function stepHours(ms: number, n: number): Date {
  const direction = Math.sign(n);
  let instant = ms;
  for (let i = 0; i < Math.abs(n); i++) {
    const from = periodKey('hour', instant);
    instant += direction * hourMs;
    if (periodKey('hour', instant) === from) instant += direction * hourMs;
  }
  return new Date(instant);
}

/**
 * The instant `n` periods of `frequency` away (back when negative), in the local calendar. Month and
 * year steps clamp the day to the target month's length so that they never spill into the next
 * period; the time of day is kept wherever it exists on the new day.
 */
export function stepPeriod(instant: Moment, frequency: string, n: number): Date {
  const ms = toMillis(instant);
  if (frequency === 'hour') return stepHours(ms, n);
  const date = new Date(ms);
  const time = [date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds()] as const;
  if (frequency === 'month' || frequency === 'year') {
    const months = date.getFullYear() * 12 + date.getMonth() + (frequency === 'year' ? 12 * n : n);
    const year = Math.floor(months / 12);
    const monthIndex = months - year * 12;
    const lastDay = localInstant(year, monthIndex + 1, 0).getDate();
    return localInstant(year, monthIndex, Math.min(date.getDate(), lastDay), ...time);
  }
  const days = frequency === 'week' ? 7 * n : n;
  return localInstant(date.getFullYear(), date.getMonth(), date.getDate() + days, ...time);
}

function usesUtcDayKey(frequency: string): boolean {
  return !['hour', 'week', 'month', 'year'].includes(frequency);
}

function periodsLookedAt(frequency: string): number {
  switch (frequency) {
    case 'hour':
      return 24;
    case 'day':
      return 30;
    case 'year':
      return 5;
    default:
      return 12;
  }
}

/** Share of the habit's most recent periods (the current one included) in which it met its target. */
export function habitConsistency(
  habit: Pick<Habit, 'times' | 'frequency' | 'checkIns'>,
  now: Moment = Date.now(),
): number {
  const counts = new Map<string, number>();
  for (const checkIn of habit.checkIns ?? []) counts.set(checkIn.period, checkIn.count);
  const target = Math.max(habit.times, 1);
  const periods = periodsLookedAt(habit.frequency);
  // Daily keys are UTC dates while a local day step keeps the local time of day, so across a change of
  // clocks a local step can land on the same UTC date again or jump one; those keys go back by UTC days.
  const utcDays = usesUtcDayKey(habit.frequency);
  let met = 0;
  let instant: Moment = now;
  for (let i = 0; i < periods; i++) {
    if ((counts.get(periodKey(habit.frequency, instant)) ?? 0) >= target) met++;
    instant = utcDays ? toMillis(instant) - dayMs : stepPeriod(instant, habit.frequency, -1);
  }
  return percent(met, periods);
}
