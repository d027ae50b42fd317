import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { Toast } from './Toast';

describe('Toast', () => {
  it('announces its text and runs its action', async () => {
    const user = userEvent.setup();
    const onAction = vi.fn();
    render(<Toast text="Completed “Write report”" action="Undo" onAction={onAction} />);

    expect(screen.getByRole('status')).toHaveTextContent('Completed “Write report”');
    await user.click(screen.getByRole('button', { name: 'Undo' }));

    expect(onAction).toHaveBeenCalledTimes(1);
  });

  it('has no button of its own when it carries no action', () => {
    render(<Toast text="Tag created" />);

    expect(screen.getByRole('status')).toHaveTextContent('Tag created');
    expect(screen.queryByRole('button')).not.toBeInTheDocument();
  });
});
