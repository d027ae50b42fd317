import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

const themeCss = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'theme.css'), 'utf8');

const palette = [
  ['--bg', '#f5f7fb', '#0d111a'],
  ['--surface', '#fff', '#151b26'],
  ['--surface-2', '#f8fafc', '#1b2330'],
  ['--text', '#172033', '#edf2f8'],
  ['--muted', '#687287', '#99a6b9'],
  ['--border', '#e3e8f0', '#293345'],
  ['--accent', '#2563eb', '#60a5fa'],
  ['--accent-hover', '#1d4ed8', '#93c5fd'],
  ['--accent-soft', '#dbeafe', '#183967'],
  ['--danger', '#dc2626', '#f87171'],
  ['--shadow', '0 14px 38px #22304a17', '0 18px 45px #00000047'],
  ['--radius', '14px', '14px'],
] as const;

function token(name: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
}

describe('theme.css', () => {
  beforeAll(() => {
    const style = document.createElement('style');
    style.textContent = themeCss;
    document.head.append(style);
  });

  afterEach(() => document.documentElement.removeAttribute('data-theme'));

  it.each(palette)('gives %s its light value without data-theme and with "light"', (name, light) => {
    expect(token(name)).toBe(light);
    document.documentElement.setAttribute('data-theme', 'light');
    expect(token(name)).toBe(light);
  });

  it.each(palette)('switches %s to its dark value when data-theme becomes "dark"', (name, _light, dark) => {
    document.documentElement.setAttribute('data-theme', 'dark');
    expect(token(name)).toBe(dark);
  });

  it('asks for the dark colour scheme only in the dark palette', () => {
    expect(getComputedStyle(document.documentElement).colorScheme).not.toBe('dark');
    document.documentElement.setAttribute('data-theme', 'dark');
    expect(getComputedStyle(document.documentElement).colorScheme).toBe('dark');
  });

  it('names no colour outside the palettes but the few fixed ones', () => {
    const fixed = ['#fff', '#172033', '#93c5fd', '#080d1787', '#aeb8c8', '#809fc8', '#dbeafe'];
    const outsidePalettes = themeCss.replace(/:root(\[data-theme='dark'\])? \{[^}]*\}/g, '');
    const colours = new Set(outsidePalettes.match(/#[0-9a-f]{3,8}\b/gi));

    expect([...colours].filter((colour) => !fixed.includes(colour))).toEqual([]);
  });
});
