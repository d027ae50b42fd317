import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ErrorBanner } from './ErrorBanner';

describe('ErrorBanner', () => {
  it('shows the failure and retries through "Try again"', async () => {
    const user = userEvent.setup();
    const retry = vi.fn();
    render(<ErrorBanner text="The server took too long to respond." retry={retry} />);

    expect(screen.getByText('The server took too long to respond.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Try again' }));

    expect(retry).toHaveBeenCalledTimes(1);
  });
});
