// The frame's keyboard shortcuts as a pure rule, so that which key does what can be read and tested in one place.

export type ShortcutAction = 'open-search' | 'new-task';

/** The parts of a key press the rule looks at. */
export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  target: EventTarget | null;
}

/**
 * Inputs of every type count, checkboxes and colour wells included, so that a bare letter never acts on a
 * form control; select boxes and buttons do not count.
 */
export function isTypingTarget(target: EventTarget | null): boolean {
  const name = (target as Element | null)?.nodeName;
  return name === 'INPUT' || name === 'TEXTAREA';
}

/** The action a key press asks for, or null; the first matching rule wins. */
export function shortcutFor({ key, ctrlKey, metaKey, target }: ShortcutKey): ShortcutAction | null {
  const letter = key.toLowerCase();
  if ((ctrlKey || metaKey) && letter === 'k') return 'open-search';
  if (isTypingTarget(target)) return null;
  // Any modifier is accepted, so Ctrl+N opens the editor instead of a new browser window.
  if (letter === 'n') return 'new-task';
  if (key === '/') return 'open-search';
  return null;
}
