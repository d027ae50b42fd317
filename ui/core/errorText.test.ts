import { describe, expect, it } from 'vitest';
import { errorText } from './errorText';

describe('errorText', () => {
  it.each([
    ['an error with a message', new Error('Title is required'), 'Title is required'],
    ['a TypeError from the transport', new TypeError('Load failed'), 'Load failed'],
    ['an error with an empty message', new Error(''), 'Something went wrong'],
    ['a bare string from the bridge', 'listener failed', 'Something went wrong'],
    ['an object that only looks like an error', { message: 'not an Error' }, 'Something went wrong'],
    ['nothing at all', undefined, 'Something went wrong'],
  ])('shows %s as its display text', (_case, failure, expected) => {
    expect(errorText(failure)).toBe(expected);
  });
});
