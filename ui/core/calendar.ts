// How screens read dates: today's key, deadlines, overdue state, today's check-in, labels and priorities.
// Everything here works in the user's local calendar.
import type { Goal, Habit, HabitCheckIn, Priority, Task } from './workspace';

/** A local calendar date as YYYY-MM-DD; keys compare as text in calendar order. */
export type DateKey = string;
/** A point in time given as a Date or as milliseconds since the Unix epoch. */
export type Moment = Date | number;

export const toMillis = (moment: Moment): number => (typeof moment === 'number' ? moment : moment.getTime());

const pad2 = (value: number) => String(value).padStart(2, '0');

/** A local date and time built in one step, so that years 0–99 are not read as 1900–1999. */
export function localInstant(
  year: number,
  monthIndex: number,
  day: number,
  hours = 0,
  minutes = 0,
  seconds = 0,
  ms = 0,
): Date {
  const date = new Date(year, monthIndex, day, hours, minutes, seconds, ms);
  if (year >= 0 && year < 100) date.setFullYear(date.getFullYear() - 1900);
  return date;
}

export function todayKey(moment: Moment = Date.now()): DateKey {
  const date = new Date(toMillis(moment));
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

const isMissing = (deadline: string | null | undefined): deadline is null | undefined | '' => !deadline;

/** The date as written in the deadline, with no zone conversion; today's key when there is none. */
export function deadlineKey(deadline: string | null | undefined, now: Moment = Date.now()): DateKey {
  return isMissing(deadline) ? todayKey(now) : deadline.slice(0, 10);
}

const dateOnly = /^(\d{4})-(\d{2})-(\d{2})$/;
// ISO 8601 date-time. Parsed by hand rather than by Date.parse, whose treatment of anything off the
// strict format differs between engines (the app runs in WebKit, the tests in V8) and which reads
// bare numbers such as "1" as dates.
const dateTime =
  /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?$/;

function daysInMonth(year: number, monthIndex: number): number {
  return localInstant(year, monthIndex + 1, 0).getDate();
}

function readDateTime(text: string): number | null {
  const match = dateTime.exec(text);
  if (!match) return null;
  const [, y, mo, d, h, mi, s = '0', fraction = '', zulu, sign, oh, om = '0'] = match;
  const year = Number(y);
  const month = Number(mo) - 1;
  const day = Number(d);
  const hours = Number(h);
  const minutes = Number(mi);
  const seconds = Number(s);
  const ms = Number(fraction.slice(0, 3).padEnd(3, '0'));
  if (month > 11 || day < 1 || day > daysInMonth(year, month)) return null;
  if (hours > 23 || minutes > 59 || seconds > 59 || Number(oh) > 23 || Number(om) > 59) return null;
  if (!zulu && !sign) return localInstant(year, month, day, hours, minutes, seconds, ms).getTime();
  const utc = new Date(0);
  utc.setUTCFullYear(year, month, day);
  utc.setUTCHours(hours, minutes, seconds, ms);
  const offsetMinutes = sign ? (sign === '-' ? -1 : 1) * (Number(oh) * 60 + Number(om)) : 0;
  return utc.getTime() - offsetMinutes * 60_000;
}

/**
 * The instant a deadline falls due, in milliseconds: a date alone is due at the last millisecond of
 * that local day, a date-time at its own instant (local when it carries no zone); null for none.
 */
export function deadlineTime(deadline: string | null | undefined): number | null {
  if (isMissing(deadline)) return null;
  const date = dateOnly.exec(deadline);
  if (date) {
    const [, y, m, d] = date;
    return localInstant(Number(y), Number(m) - 1, Number(d), 23, 59, 59, 999).getTime();
  }
  return readDateTime(deadline);
}

export function isTaskOverdue(task: Pick<Task, 'completed' | 'deadline'>, now: Moment = Date.now()): boolean {
  if (task.completed) return false;
  const due = deadlineTime(task.deadline);
  return due !== null && due < toMillis(now);
}

/** A goal falls due at the end of the local day of its date, whatever time of day its deadline names. */
export function isGoalOverdue(goal: Pick<Goal, 'completed' | 'deadline'>, now: Moment = Date.now()): boolean {
  if (goal.completed) return false;
  const due = deadlineTime(deadlineKey(goal.deadline, now));
  return due !== null && due < toMillis(now);
}

export interface TodayCheckIn {
  checkIn: HabitCheckIn | null;
  count: number;
}

export function todayCheckIn(habit: Pick<Habit, 'checkIns'>, now: Moment = Date.now()): TodayCheckIn {
  const key = todayKey(now);
  const checkIn = habit.checkIns?.find((entry) => entry.period.startsWith(key)) ?? null;
  return { checkIn, count: checkIn ? checkIn.count : 0 };
}

/**
 * Abbreviated month and day of the deadline's date ("Mar 1" in US English), or "No date". The date is
 * read at local noon so that no zone offset can move it to a neighbouring day.
 */
export function shortDateLabel(deadline: string | null | undefined, locales?: string | string[]): string {
  if (isMissing(deadline)) return 'No date';
  const key = deadlineKey(deadline);
  const noon = readDateTime(`${key}T12:00:00`);
  // A deadline whose first ten characters are no calendar date is shown as written.
  if (noon === null) return key;
  return new Date(noon).toLocaleDateString(locales, { month: 'short', day: 'numeric' });
}

const priorityRanks: Record<Priority, number> = { high: 0, medium: 1, low: 2, none: 3 };

export function priorityRank(priority: Priority): number {
  // A priority this client does not know sorts with "none" rather than breaking the sort order.
  return priorityRanks[priority] ?? priorityRanks.none;
}
