import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PriorityPill } from './PriorityPill';

describe('PriorityPill', () => {
  it('with "none" renders nothing at all', () => {
    const { container } = render(<PriorityPill value="none" />);

    expect(container).toBeEmptyDOMElement();
  });

  it.each(['high', 'medium', 'low'] as const)('with "%s" shows the flag and the value in a pill', (value) => {
    render(<PriorityPill value={value} />);

    const pill = screen.getByText(value);
    expect(pill).toHaveClass('pill');
    expect(pill.style.getPropertyValue('--pill-color')).toBe('');
    expect(pill.querySelector('svg')).toHaveAttribute('aria-hidden', 'true');
  });
});
