import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { shortcutFor, type ShortcutKey } from './shortcuts';
import { useShortcuts } from './useShortcuts';

function element(html: string): Element {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  return holder.firstElementChild!;
}

const fields = [
  '<input type="text">',
  '<input type="email">',
  '<input type="password">',
  '<input type="date">',
  '<input type="number">',
  '<input type="checkbox">',
  '<input type="color">',
  '<textarea></textarea>',
];
const nonFields = ['<button></button>', '<select></select>', '<a href="#/">x</a>', '<div></div>'];

const press = (key: string, target: Element | null, mods: Partial<ShortcutKey> = {}): ShortcutKey => ({
  key,
  target,
  ctrlKey: false,
  metaKey: false,
  ...mods,
});

describe('shortcutFor', () => {
  it.each(fields)('lets N and "/" through in %s but opens search on Ctrl+K and Meta+K', (html) => {
    const field = element(html);
    expect(shortcutFor(press('n', field))).toBeNull();
    expect(shortcutFor(press('N', field, { ctrlKey: true }))).toBeNull();
    expect(shortcutFor(press('/', field))).toBeNull();
    expect(shortcutFor(press('k', field, { ctrlKey: true }))).toBe('open-search');
    expect(shortcutFor(press('K', field, { metaKey: true }))).toBe('open-search');
  });

  it.each(nonFields)('reads N with any modifier, "/" and Ctrl+K outside a field (%s)', (html) => {
    const target = element(html);
    expect(shortcutFor(press('n', target))).toBe('new-task');
    expect(shortcutFor(press('N', target))).toBe('new-task');
    expect(shortcutFor(press('n', target, { ctrlKey: true }))).toBe('new-task');
    expect(shortcutFor(press('n', target, { metaKey: true }))).toBe('new-task');
    expect(shortcutFor(press('/', target))).toBe('open-search');
    expect(shortcutFor(press('k', target, { ctrlKey: true }))).toBe('open-search');
  });

  it.each([
    ['k without Ctrl or Meta', press('k', null)],
    ['another letter', press('m', null)],
    ['a named key starting with n', press('NumLock', null)],
    ['Ctrl with another letter', press('j', null, { ctrlKey: true })],
  ])('ignores %s', (_case, key) => {
    expect(shortcutFor(key)).toBeNull();
  });
});

describe('useShortcuts', () => {
  it('runs the matching handler, suppresses the default, and stops listening when unmounted', () => {
    const handlers = { 'new-task': vi.fn(), 'open-search': vi.fn() };
    const { unmount } = renderHook(() => useShortcuts(handlers));

    const first = new KeyboardEvent('keydown', { key: 'n', cancelable: true, bubbles: true });
    act(() => void document.body.dispatchEvent(first));
    expect(handlers['new-task']).toHaveBeenCalledTimes(1);
    expect(first.defaultPrevented).toBe(true);

    const other = new KeyboardEvent('keydown', { key: 'x', cancelable: true, bubbles: true });
    document.body.dispatchEvent(other);
    expect(other.defaultPrevented).toBe(false);

    unmount();
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: '/', bubbles: true }));
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'n', bubbles: true }));
    expect(handlers['open-search']).not.toHaveBeenCalled();
    expect(handlers['new-task']).toHaveBeenCalledTimes(1);
  });
});
