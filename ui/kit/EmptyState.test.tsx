import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { EmptyState } from './EmptyState';

describe('EmptyState', () => {
  it('shows its title, body and action', () => {
    render(
      <EmptyState
        title="No tasks yet"
        body="Add one to get started."
        action={<button type="button">New task</button>}
      />,
    );

    expect(screen.getByRole('heading', { level: 3, name: 'No tasks yet' })).toBeInTheDocument();
    expect(screen.getByText('Add one to get started.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'New task' })).toBeInTheDocument();
  });
});
