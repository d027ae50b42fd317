// Runs under several TZ values. The window and daily keys are stated in UTC, the other keys and the
// steps in local time, so each expectation holds in every zone and a mixed-up calendar fails somewhere.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { todayKey } from './calendar';
import { habitConsistency, habitMetrics, periodKey, stepPeriod } from './habitMetrics';
import type { Frequency, HabitCheckIn } from './workspace';

const local = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) =>
  new Date(y, m - 1, d, h, min, s, ms);

/** The UTC date `back` days before 3 May 2024, as YYYY-MM-DD. */
const utcDay = (back: number) => new Date(Date.UTC(2024, 4, 3 - back)).toISOString().slice(0, 10);
const NOW = Date.UTC(2024, 4, 3, 12);

/** Check-ins that meet a target of 1 on the window points with the given indices (83 = today). */
const onPoints = (...indices: number[]): HabitCheckIn[] =>
  indices.map((i) => ({ period: utcDay(83 - i), count: 1 }));
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, k) => from + k);

afterEach(() => {
  vi.useRealTimers();
});

describe('habitMetrics', () => {
  it.each([
    ['shortly after UTC midnight', Date.UTC(2024, 4, 3, 0, 30)],
    ['late in the UTC day', Date.UTC(2024, 4, 3, 23, 30)],
  ])('spans the 84 UTC dates ending today’s UTC date, %s', (_name, now) => {
    const { points, chart } = habitMetrics({ times: 1, checkIns: [] }, now);
    expect(points).toHaveLength(84);
    expect(points[0].day).toBe('2024-02-10');
    expect(points[83].day).toBe('2024-05-03');
    expect(points.map((p) => p.day)).toEqual(range(0, 83).map((i) => utcDay(83 - i)));
    expect(chart.map((c) => c.day)).toEqual(points.map((p) => p.day.slice(5)));
    expect(chart[28].day).toBe('03-09');
  });

  it.each([
    ['no check-ins', { times: 1, checkIns: [] }],
    ['no check-in list', { times: 1 }],
  ])('with %s everything is zero', (_name, habit) => {
    const metrics = habitMetrics(habit, NOW);
    expect(metrics.points.every((p) => p.complete === 0)).toBe(true);
    expect([metrics.current, metrics.longest]).toEqual([0, 0]);
    expect(metrics.chart.every((c) => c.rate === 0)).toBe(true);
  });

  it('counts only today’s UTC date: streaks of 1 and a last momentum of 14', () => {
    const metrics = habitMetrics({ times: 1, checkIns: onPoints(83) }, NOW);
    expect([metrics.current, metrics.longest]).toEqual([1, 1]);
    expect(metrics.points[83].complete).toBe(1);
    expect(metrics.chart[83].rate).toBe(14);
    expect(metrics.chart[82].rate).toBe(0);
  });

  it('is complete on all 84 days: streaks of 84 and every rate 100', () => {
    const metrics = habitMetrics({ times: 1, checkIns: onPoints(...range(0, 83)) }, NOW);
    expect([metrics.current, metrics.longest]).toEqual([84, 84]);
    expect(metrics.chart.every((c) => c.rate === 100)).toBe(true);
  });

  it('averages the first points over the days the window holds', () => {
    const { chart, current, longest } = habitMetrics({ times: 1, checkIns: onPoints(0) }, NOW);
    expect(chart.slice(0, 8).map((c) => c.rate)).toEqual([100, 50, 33, 25, 20, 17, 14, 0]);
    expect(chart.slice(7).every((c) => c.rate === 0)).toBe(true);
    expect([current, longest]).toEqual([0, 1]);
  });

  it('tells the current streak from the longest and rounds the momentum', () => {
    const metrics = habitMetrics({ times: 1, checkIns: onPoints(...range(70, 75), ...range(80, 83)) }, NOW);
    expect([metrics.current, metrics.longest]).toEqual([4, 6]);
    // Points 69–75 hold six complete days of seven: 85.7 %.
    expect(metrics.chart[75].rate).toBe(86);
    // Points 77–83 hold four: 57.1 %.
    expect(metrics.chart[83].rate).toBe(57);
  });

  it('needs the count to reach the target', () => {
    const checkIns = [
      { period: utcDay(0), count: 2 },
      { period: utcDay(1), count: 3 },
    ];
    const { points } = habitMetrics({ times: 3, checkIns }, NOW);
    expect([points[82].complete, points[83].complete]).toEqual([1, 0]);
  });

  it('lets the later of two check-ins with the same period decide', () => {
    const day = utcDay(0);
    const meetsLast = [
      { period: day, count: 0 },
      { period: day, count: 1 },
    ];
    expect(habitMetrics({ times: 1, checkIns: meetsLast }, NOW).points[83].complete).toBe(1);
    expect(habitMetrics({ times: 1, checkIns: [...meetsLast].reverse() }, NOW).points[83].complete).toBe(0);
  });

  it('counts a period with text after the date for that date’s point', () => {
    const checkIns = [{ period: `${utcDay(0)}T08:00`, count: 1 }];
    expect(habitMetrics({ times: 1, checkIns }, NOW).current).toBe(1);
  });

  it('finds every day complete when the target is 0', () => {
    const metrics = habitMetrics({ times: 0, checkIns: [] }, NOW);
    expect([metrics.current, metrics.longest]).toEqual([84, 84]);
  });

  it('reads the clock when no time is given', () => {
    vi.useFakeTimers({ now: NOW });
    expect(habitMetrics({ times: 1, checkIns: onPoints(83) }).current).toBe(1);
  });

  const lateEvening = local(2024, 5, 3, 23);
  describe.runIf(lateEvening.getTimezoneOffset() > 60)('behind UTC', () => {
    it('late in the evening ends the window on the next UTC date, with today’s check-in one point back', () => {
      const checkIns = [{ period: todayKey(lateEvening), count: 1 }];
      const { points, current } = habitMetrics({ times: 1, checkIns }, lateEvening);
      expect(points[83].day).toBe('2024-05-04');
      expect(points[82]).toEqual({ day: '2024-05-03', complete: 1 });
      expect(current).toBe(0);
    });
  });

  const afterMidnight = local(2024, 5, 4, 0, 30);
  describe.runIf(afterMidnight.getTimezoneOffset() < -30)('ahead of UTC', () => {
    it('just after local midnight still ends the window on the previous UTC date', () => {
      const checkIns = [{ period: todayKey(afterMidnight), count: 1 }];
      const { points, current, longest } = habitMetrics({ times: 1, checkIns }, afterMidnight);
      expect(points[83].day).toBe('2024-05-03');
      expect([current, longest]).toEqual([0, 0]);
    });
  });
});

describe('periodKey', () => {
  it.each<[string, Frequency | string, Date | number, string]>([
    ['hour, no zero padding', 'hour', local(2024, 5, 3, 9, 5), '2024-5-3-9'],
    ['hour, last of the year', 'hour', local(2024, 12, 31, 23, 59), '2024-12-31-23'],
    ['hour, midnight', 'hour', local(2025, 1, 1, 0, 0), '2025-1-1-0'],
    ['day at noon UTC', 'day', Date.UTC(2024, 4, 3, 12), '2024-05-03'],
    ['day just after UTC midnight', 'day', Date.UTC(2024, 4, 3, 0, 30), '2024-05-03'],
    ['day late in the UTC day', 'day', Date.UTC(2024, 4, 3, 23, 30), '2024-05-03'],
    ['an unknown frequency, as day', 'fortnight', Date.UTC(2024, 0, 9, 23, 30), '2024-01-09'],
    ['month, last moment', 'month', local(2024, 5, 31, 23, 59, 59, 999), '2024-5'],
    ['month, first moment', 'month', local(2024, 12, 1), '2024-12'],
    ['year, last moment', 'year', local(2024, 12, 31, 23, 59, 59, 999), '2024'],
    ['year, first moment', 'year', local(2025, 1, 1), '2025'],
  ])('%s', (_name, frequency, instant, key) => {
    expect(periodKey(frequency, instant)).toBe(key);
  });

  it.each([
    ['Monday 27 May 2024, first moment', local(2024, 5, 27), '2024-W4-5'],
    ['Friday 31 May 2024', local(2024, 5, 31, 12), '2024-W4-5'],
    ['Saturday 1 June 2024', local(2024, 6, 1, 8), '2024-W4-5'],
    ['Sunday 2 June 2024, last moment', local(2024, 6, 2, 23, 59, 59, 999), '2024-W4-5'],
    ['Monday 3 June 2024', local(2024, 6, 3), '2024-W1-6'],
    ['Sunday 26 May 2024, last moment', local(2024, 5, 26, 23, 59, 59, 999), '2024-W3-5'],
    ['Sunday 7 July 2024, in the week of Monday 1 July', local(2024, 7, 7, 12), '2024-W1-7'],
    ['Monday 7 October 2024 (day 7 gives week 1)', local(2024, 10, 7), '2024-W1-10'],
    ['Monday 8 January 2024 (day 8 gives week 2)', local(2024, 1, 8), '2024-W2-1'],
    ['Thursday 1 February 2024, in January’s last week', local(2024, 2, 1), '2024-W5-1'],
    ['Monday 30 December 2024', local(2024, 12, 30), '2024-W5-12'],
    ['Wednesday 1 January 2025, in the last week of 2024', local(2025, 1, 1, 10), '2024-W5-12'],
    ['Sunday 5 January 2025', local(2025, 1, 5, 23, 59), '2024-W5-12'],
    ['Monday 6 January 2025', local(2025, 1, 6), '2025-W1-1'],
  ])('week of %s', (_name, instant, key) => {
    expect(periodKey('week', instant)).toBe(key);
  });

  it('gives every hour from Monday 27 May to Sunday 2 June 2024 the same week key', () => {
    const start = local(2024, 5, 27).getTime();
    const end = local(2024, 6, 3).getTime();
    const keys = new Set<string>();
    for (let t = start; t < end; t += 3_600_000) keys.add(periodKey('week', t));
    expect([...keys]).toEqual(['2024-W4-5']);
  });
});

describe('stepPeriod', () => {
  it.each<[string, Date, Frequency | string, number, Date]>([
    [
      'a month back from 31 March lands in February',
      local(2025, 3, 31, 10, 15),
      'month',
      -1,
      local(2025, 2, 28, 10, 15),
    ],
    [
      'a month back from 31 March in a leap year',
      local(2024, 3, 31, 10, 15),
      'month',
      -1,
      local(2024, 2, 29, 10, 15),
    ],
    ['three months back from 31 May', local(2024, 5, 31, 7), 'month', -3, local(2024, 2, 29, 7)],
    ['a month on from 31 January', local(2025, 1, 31, 22, 45), 'month', 1, local(2025, 2, 28, 22, 45)],
    [
      'a month on from 31 December crosses the year',
      local(2024, 12, 31, 9),
      'month',
      1,
      local(2025, 1, 31, 9),
    ],
    ['thirteen months back', local(2025, 1, 15, 6, 30), 'month', -13, local(2023, 12, 15, 6, 30)],
    ['a year back from 29 February', local(2024, 2, 29, 18), 'year', -1, local(2023, 2, 28, 18)],
    ['a year on from 29 February', local(2024, 2, 29, 18), 'year', 1, local(2025, 2, 28, 18)],
    ['four years on from 29 February', local(2024, 2, 29, 18), 'year', 4, local(2028, 2, 29, 18)],
    ['a week back across the year', local(2025, 1, 1, 0, 15), 'week', -1, local(2024, 12, 25, 0, 15)],
    ['a day back into a leap day', local(2024, 3, 1, 8), 'day', -1, local(2024, 2, 29, 8)],
    ['a day on across the year', local(2024, 12, 31, 23, 30), 'day', 1, local(2025, 1, 1, 23, 30)],
    ['an unknown frequency steps days', local(2024, 6, 10, 12), 'fortnight', -2, local(2024, 6, 8, 12)],
    ['a day back across a change to summer time', local(2024, 3, 11, 10), 'day', -1, local(2024, 3, 10, 10)],
    ['a week on across a change to winter time', local(2024, 10, 30, 10), 'week', 1, local(2024, 11, 6, 10)],
    ['an hour back across midnight', local(2024, 5, 3, 0, 30), 'hour', -1, local(2024, 5, 2, 23, 30)],
    ['a day and an hour on', local(2024, 5, 3, 0, 30), 'hour', 25, local(2024, 5, 4, 1, 30)],
  ])('%s', (_name, from, frequency, n, expected) => {
    const before = from.getTime();
    const result = stepPeriod(from, frequency, n);
    expect(result).toBeInstanceOf(Date);
    expect(result).not.toBe(from);
    expect(result.getTime()).toBe(expected.getTime());
    expect(from.getTime()).toBe(before);
    expect(stepPeriod(before, frequency, n).getTime()).toBe(expected.getTime());
  });

  it.each([
    ['spring', local(2024, 3, 10, 12)],
    ['autumn', local(2024, 11, 3, 12)],
  ])('steps back through 24 distinct hours on a day clocks change in %s', (_name, start) => {
    const keys: string[] = [];
    let instant: Date = start;
    for (let i = 0; i < 24; i++) {
      keys.push(periodKey('hour', instant));
      instant = stepPeriod(instant, 'hour', -1);
    }
    expect(new Set(keys).size).toBe(24);
  });
});

describe('habitConsistency', () => {
  const met = (period: string, count = 2) => ({ period, count });

  it.each([
    [0, 0],
    [3, 13],
    [9, 38],
    [12, 50],
    [24, 100],
  ])('an hourly habit met in %i of its last 24 hours gives %i', (hours, expected) => {
    const now = local(2024, 5, 3, 9, 30);
    const checkIns = range(0, hours - 1).map((back) =>
      met(periodKey('hour', new Date(now.getTime() - back * 3_600_000))),
    );
    expect(habitConsistency({ frequency: 'hour', times: 2, checkIns }, now)).toBe(expected);
  });

  it('looks at the current hour and the 23 before it, nothing older and nothing short of the target', () => {
    const now = local(2024, 5, 3, 9, 30);
    const checkIns = [
      met('2024-5-3-9'),
      met('2024-5-3-0'),
      met('2024-5-2-10'),
      met('2024-5-2-9'),
      met('2024-5-3-8', 1),
    ];
    expect(habitConsistency({ frequency: 'hour', times: 2, checkIns }, now)).toBe(13);
  });

  it('matches daily check-ins by UTC date over 30 days, and needs the key exactly', () => {
    const now = Date.UTC(2024, 5, 15, 12);
    const checkIns = [met('2024-06-15'), met('2024-05-17'), met('2024-05-16'), met('2024-06-14T08:00')];
    // Two of 30: 6.67 %.
    expect(habitConsistency({ frequency: 'day', times: 2, checkIns }, now)).toBe(7);
  });

  it.each([
    ['after clocks go forward in March', 2025, 3, 10],
    ['after clocks go forward in late March', 2025, 3, 31],
    ['after clocks go back in late October', 2025, 10, 27],
    ['after clocks go back in November', 2025, 11, 3],
  ])('visits each of the last 30 UTC dates once at every hour of the day %s', (_name, y, m, d) => {
    for (let hour = 0; hour < 24; hour++) {
      const now = local(y, m, d, hour);
      const utcDaysBack = (back: number) =>
        new Date(now.getTime() - back * 86_400_000).toISOString().slice(0, 10);
      const lastThirty = range(0, 29).map((back) => met(utcDaysBack(back)));
      expect(habitConsistency({ frequency: 'day', times: 2, checkIns: lastThirty }, now)).toBe(100);
      const oldestOnly = [met(utcDaysBack(29))];
      expect(habitConsistency({ frequency: 'day', times: 2, checkIns: oldestOnly }, now)).toBe(3);
    }
  });

  it('counts a week met from any moment of it', () => {
    const checkIns = [met('2024-W4-5', 3), met('2024-W3-5', 3)];
    for (const now of [local(2024, 5, 27), local(2024, 6, 2, 23, 59)]) {
      expect(habitConsistency({ frequency: 'week', times: 3, checkIns }, now)).toBe(17);
    }
  });

  it('visits each of the last 12 months once when looked at on 31 March', () => {
    const now = local(2025, 3, 31, 20);
    const checkIns = [met('2025-2'), met('2024-4'), met('2024-3')];
    expect(habitConsistency({ frequency: 'month', times: 1, checkIns }, now)).toBe(17);
    const everyMonth = range(0, 11).map((back) => met(periodKey('month', local(2025, 3 - back, 1))));
    expect(habitConsistency({ frequency: 'month', times: 1, checkIns: everyMonth }, now)).toBe(100);
  });

  it('looks at five years, from 29 February back', () => {
    const checkIns = [met('2024'), met('2020'), met('2019')];
    expect(habitConsistency({ frequency: 'year', times: 1, checkIns }, local(2024, 2, 29, 12))).toBe(40);
  });

  it('treats an unknown frequency as daily keys over 12 periods', () => {
    const now = Date.UTC(2024, 5, 15, 12);
    const checkIns = [met('2024-06-15'), met('2024-06-04'), met('2024-06-03')];
    expect(habitConsistency({ frequency: 'fortnight' as Frequency, times: 1, checkIns }, now)).toBe(17);
  });

  it('lets the later of two check-ins with the same period decide', () => {
    const now = Date.UTC(2024, 5, 15, 12);
    const pair = [met('2024-06-15', 0), met('2024-06-15', 1)];
    expect(habitConsistency({ frequency: 'day', times: 1, checkIns: pair }, now)).toBe(3);
    expect(habitConsistency({ frequency: 'day', times: 1, checkIns: [...pair].reverse() }, now)).toBe(0);
  });

  it('still needs one check-in per period when the target is 0', () => {
    const now = Date.UTC(2024, 5, 15, 12);
    const checkIns = [met('2024-06-15', 0), met('2024-06-14', 1)];
    expect(habitConsistency({ frequency: 'day', times: 0, checkIns }, now)).toBe(3);
    expect(habitConsistency({ frequency: 'day', times: 0 }, now)).toBe(0);
  });

  it('reads the clock when no time is given', () => {
    vi.useFakeTimers({ now: local(2025, 3, 31, 20) });
    expect(habitConsistency({ frequency: 'month', times: 1, checkIns: [met('2025-3')] })).toBe(8);
  });
});
