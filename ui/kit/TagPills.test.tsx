import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Pill } from './Pill';
import { TagPills } from './TagPills';

describe('TagPills', () => {
  it('shows one pill per tag in list order, each in its own colour', () => {
    const { container } = render(
      <TagPills
        tags={[
          { id: 't2', name: 'work', color: '#16a34a' },
          { id: 't1', name: 'home', color: '#db2777' },
        ]}
      />,
    );

    expect([...container.querySelectorAll('.pill')].map((pill) => pill.textContent)).toEqual([
      'work',
      'home',
    ]);
    expect(screen.getByText('work').style.getPropertyValue('--pill-color')).toBe('#16a34a');
    expect(screen.getByText('home').style.getPropertyValue('--pill-color')).toBe('#db2777');
  });

  it('leaves a pill without a colour to the accent colour of the style sheet', () => {
    render(<Pill>plain</Pill>);

    expect(screen.getByText('plain')).not.toHaveAttribute('style');
  });
});
