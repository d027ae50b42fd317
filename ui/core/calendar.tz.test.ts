// Runs under several TZ values; every expectation is stated in local or explicit-UTC terms so that it
// holds in each zone, and a rule that mixed up the two calendars fails in the zones away from UTC.
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  deadlineKey,
  deadlineTime,
  isGoalOverdue,
  isTaskOverdue,
  priorityRank,
  shortDateLabel,
  todayCheckIn,
  todayKey,
} from './calendar';

const local = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) =>
  new Date(y, m - 1, d, h, min, s, ms);

afterEach(() => {
  vi.useRealTimers();
});

describe('todayKey', () => {
  it.each([
    ['just after local midnight', local(2025, 3, 2, 0, 30), '2025-03-02'],
    ['just before local midnight', local(2025, 3, 1, 23, 59, 59, 999), '2025-03-01'],
    ['single-digit month and day padded', local(2024, 1, 5, 12), '2024-01-05'],
    ['new year’s eve, late', local(2024, 12, 31, 23, 30), '2024-12-31'],
  ])('%s gives the local date', (_name, moment, key) => {
    expect(todayKey(moment)).toBe(key);
    expect(todayKey(moment.getTime())).toBe(key);
  });

  it('reads the clock when no moment is given', () => {
    vi.useFakeTimers({ now: local(2025, 3, 2, 0, 30) });
    expect(todayKey()).toBe('2025-03-02');
  });
});

describe('deadlineKey', () => {
  it.each([
    ['a date', '2025-03-01', '2025-03-01'],
    ['a UTC date-time late in the day, as written', '2025-03-01T23:30:00Z', '2025-03-01'],
    ['a date-time with an offset, as written', '2025-03-01T01:00:00+14:00', '2025-03-01'],
    ['text shorter than a date, whole', '2025-3', '2025-3'],
  ])('of %s', (_name, deadline, key) => {
    expect(deadlineKey(deadline)).toBe(key);
  });

  it.each([null, undefined, ''])('of a missing deadline (%s) is today’s key', (deadline) => {
    vi.useFakeTimers({ now: local(2025, 3, 2, 0, 30) });
    expect(deadlineKey(deadline)).toBe('2025-03-02');
    expect(deadlineKey(deadline, local(2024, 7, 9, 23))).toBe('2024-07-09');
  });
});

describe('deadlineTime', () => {
  it.each<[string, string | null | undefined, number | null]>([
    [
      'a date: the last millisecond of that local day',
      '2025-03-01',
      local(2025, 3, 1, 23, 59, 59, 999).getTime(),
    ],
    ['a UTC date-time: that instant', '2025-03-01T10:00:00Z', Date.UTC(2025, 2, 1, 10)],
    ['a date-time with an offset: that instant', '2025-03-01T10:00:00+05:30', Date.UTC(2025, 2, 1, 4, 30)],
    ['a negative offset without colon', '2025-03-01T10:00-0330', Date.UTC(2025, 2, 1, 13, 30)],
    ['fractional seconds', '2025-03-01T10:00:00.250Z', Date.UTC(2025, 2, 1, 10, 0, 0, 250)],
    ['a date-time without zone: local time', '2025-03-01T10:00', local(2025, 3, 1, 10).getTime()],
    ['with seconds, without zone: local time', '2025-03-01T10:00:30', local(2025, 3, 1, 10, 0, 30).getTime()],
    ['null', null, null],
    ['absent', undefined, null],
    ['empty', '', null],
    ['text that is not a date', 'soon', null],
    ['a bare number', '1', null],
    ['a date with trailing text that is no time', '2025-03-01 noon', null],
    ['a date-time on a day that does not exist', '2025-02-30T10:00:00Z', null],
    ['a time out of range', '2025-03-01T24:00:00Z', null],
  ])('of %s', (_name, deadline, expected) => {
    expect(deadlineTime(deadline)).toBe(expected);
  });
});

describe('isTaskOverdue', () => {
  const task = (deadline: string | null, completed = false) => ({ deadline, completed });
  it.each<[string, { deadline: string | null; completed: boolean }, Date, boolean]>([
    ['due today by date, late evening', task('2025-03-01'), local(2025, 3, 1, 23, 59, 59, 999), false],
    ['due yesterday by date, just after midnight', task('2025-03-01'), local(2025, 3, 2, 0, 0), true],
    ['a date-time earlier today', task('2025-03-01T09:00'), local(2025, 3, 1, 9, 0, 0, 1), true],
    ['a date-time exactly now', task('2025-03-01T09:00'), local(2025, 3, 1, 9), false],
    ['a date-time later today', task('2025-03-01T18:00'), local(2025, 3, 1, 9), false],
    ['completed, long past', task('2020-01-01', true), local(2025, 3, 1), false],
    ['without a deadline', task(null), local(2025, 3, 1), false],
    ['with an unreadable deadline', task('someday'), local(2025, 3, 1), false],
  ])('%s', (_name, t, now, overdue) => {
    expect(isTaskOverdue(t, now)).toBe(overdue);
    expect(isTaskOverdue(t, now.getTime())).toBe(overdue);
  });

  it('is judged against the clock when no time is given', () => {
    vi.useFakeTimers({ now: local(2025, 3, 2, 0, 0) });
    expect(isTaskOverdue(task('2025-03-01'))).toBe(true);
    vi.setSystemTime(local(2025, 3, 1, 23));
    expect(isTaskOverdue(task('2025-03-01'))).toBe(false);
  });

  it('counts a date-time that has passed even though its date key is still today', () => {
    const now = local(2025, 3, 1, 15);
    const deadline = '2025-03-01T09:00';
    expect(deadlineKey(deadline)).toBe(todayKey(now));
    expect(isTaskOverdue({ deadline, completed: false }, now)).toBe(true);
  });
});

describe('isGoalOverdue', () => {
  const goal = (deadline: string | null, completed = false) => ({ deadline, completed });
  it.each<[string, { deadline: string | null; completed: boolean }, Date, boolean]>([
    [
      'a date-time earlier today is not yet overdue',
      goal('2025-03-01T09:00'),
      local(2025, 3, 1, 23, 59),
      false,
    ],
    [
      'a UTC date-time counts by its written date',
      goal('2025-03-01T23:30:00Z'),
      local(2025, 3, 1, 23, 59),
      false,
    ],
    ['overdue once the local day of its date ends', goal('2025-03-01T09:00'), local(2025, 3, 2, 0, 0), true],
    ['a date due yesterday', goal('2025-03-01'), local(2025, 3, 2, 0, 0), true],
    ['completed, long past', goal('2020-01-01', true), local(2025, 3, 1), false],
    ['without a deadline, late in the day', goal(null), local(2025, 3, 1, 23, 59, 59, 999), false],
    ['with an empty deadline', goal(''), local(2025, 3, 1, 12), false],
  ])('%s', (_name, g, now, overdue) => {
    expect(isGoalOverdue(g, now)).toBe(overdue);
  });

  it('never finds a goal without deadline overdue by the clock either', () => {
    vi.useFakeTimers({ now: local(2025, 3, 1, 23, 59, 59, 999) });
    expect(isGoalOverdue(goal(null))).toBe(false);
  });
});

describe('todayCheckIn', () => {
  const now = local(2025, 3, 2, 0, 30);
  it('takes the first check-in whose period begins with today’s key', () => {
    const first = { id: 'a', period: '2025-03-02', count: 2 };
    const second = { id: 'b', period: '2025-03-02T08:00', count: 5 };
    const habit = { checkIns: [{ id: 'x', period: '2025-03-01', count: 9 }, first, second] };
    expect(todayCheckIn(habit, now)).toEqual({ checkIn: first, count: 2 });
  });

  it.each([
    ['no check-in today', { checkIns: [{ period: '2025-03-01', count: 3 }] }],
    ['an empty list', { checkIns: [] }],
    ['no list at all', {}],
  ])('gives none and a count of 0 with %s', (_name, habit) => {
    expect(todayCheckIn(habit, now)).toEqual({ checkIn: null, count: 0 });
  });

  it('uses the local date, read from the clock by default', () => {
    vi.useFakeTimers({ now });
    const checkIn = { period: '2025-03-02', count: 1 };
    expect(todayCheckIn({ checkIns: [checkIn] })).toEqual({ checkIn, count: 1 });
  });
});

describe('shortDateLabel', () => {
  it.each([
    ['a date', '2025-03-01', 'Mar 1'],
    ['a UTC date-time late in the day', '2025-03-01T23:30:00Z', 'Mar 1'],
    ['a date-time with a far-east offset', '2025-12-31T00:30:00+14:00', 'Dec 31'],
  ])('shows month and day of %s, without year or weekday', (_name, deadline, label) => {
    expect(shortDateLabel(deadline, 'en-US')).toBe(label);
  });

  it('formats in the platform’s locale by default', () => {
    const expected = new Date(2025, 2, 1, 12).toLocaleDateString(undefined, {
      month: 'short',
      day: 'numeric',
    });
    expect(shortDateLabel('2025-03-01T23:30:00Z')).toBe(expected);
  });

  it('follows the given locale', () => {
    expect(shortDateLabel('2025-03-01', 'de-DE')).toBe('1. März');
  });

  it.each([null, undefined, ''])('shows “No date” for %s', (deadline) => {
    expect(shortDateLabel(deadline)).toBe('No date');
  });

  it('shows a deadline that is no calendar date as written', () => {
    expect(shortDateLabel('next week')).toBe('next week');
  });
});

describe('priorityRank', () => {
  it.each([
    ['high', 0],
    ['medium', 1],
    ['low', 2],
    ['none', 3],
  ] as const)('ranks %s as %i', (priority, rank) => {
    expect(priorityRank(priority)).toBe(rank);
  });
});
