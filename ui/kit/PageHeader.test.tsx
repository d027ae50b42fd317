import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PageHeader } from './PageHeader';

describe('PageHeader', () => {
  it('shows the title as the level-1 heading with its subtitle and actions', () => {
    render(<PageHeader title="Tasks" subtitle="3 open" actions={<button type="button">New task</button>} />);

    expect(screen.getByRole('heading', { level: 1, name: 'Tasks' })).toBeInTheDocument();
    expect(screen.getByText('3 open')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'New task' }).parentElement).toHaveClass('header-actions');
  });

  it('keeps an empty actions area and no subtitle paragraph when given neither', () => {
    const { container } = render(<PageHeader title="Review" />);

    expect(container.querySelector('.page-header > .header-actions')).toBeEmptyDOMElement();
    expect(container.querySelector('p')).not.toBeInTheDocument();
  });
});
