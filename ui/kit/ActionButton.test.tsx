import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ActionButton } from './ActionButton';

function deferred() {
  let resolve!: () => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('ActionButton', () => {
  it('pressed twice runs its action once and shows itself busy until the action ends', async () => {
    const user = userEvent.setup();
    const pending = deferred();
    const action = vi.fn(() => pending.promise);
    render(<ActionButton action={action}>Complete task</ActionButton>);

    await user.dblClick(screen.getByRole('button', { name: 'Complete task' }));

    expect(action).toHaveBeenCalledTimes(1);
    const busy = screen.getByRole('button', { name: 'Please wait…' });
    expect(busy).toBeDisabled();
    expect(busy).toHaveAttribute('aria-busy', 'true');

    pending.resolve();
    expect(await screen.findByRole('button', { name: 'Complete task' })).toBeEnabled();
    expect(screen.getByRole('button')).not.toHaveAttribute('aria-busy');
  });

  it('shows its own busy label while busy', async () => {
    const user = userEvent.setup();
    const pending = deferred();
    render(
      <ActionButton action={() => pending.promise} loadingLabel="Completing…">
        Complete task
      </ActionButton>,
    );

    await user.click(screen.getByRole('button', { name: 'Complete task' }));

    expect(screen.getByRole('button', { name: 'Completing…' })).toBeDisabled();
    pending.resolve();
    await screen.findByRole('button', { name: 'Complete task' });
  });

  it('returns to idle after a failure and hands the failure to onActionError', async () => {
    const user = userEvent.setup();
    const failure = new Error('Server is down');
    const action = vi.fn().mockRejectedValue(failure);
    const onActionError = vi.fn();
    render(
      <ActionButton action={action} onActionError={onActionError}>
        Complete task
      </ActionButton>,
    );

    await user.click(screen.getByRole('button', { name: 'Complete task' }));

    expect(await screen.findByRole('button', { name: 'Complete task' })).toBeEnabled();
    expect(onActionError).toHaveBeenCalledExactlyOnceWith(failure);

    await user.click(screen.getByRole('button', { name: 'Complete task' }));
    expect(action).toHaveBeenCalledTimes(2);
  });

  it('drops a failure silently when no onActionError is given', async () => {
    const user = userEvent.setup();
    render(<ActionButton action={() => Promise.reject('bridge failure')}>Save</ActionButton>);

    await user.click(screen.getByRole('button', { name: 'Save' }));

    expect(await screen.findByRole('button', { name: 'Save' })).toBeEnabled();
  });

  it('stays disabled when its owner disables it', async () => {
    const user = userEvent.setup();
    const action = vi.fn(() => Promise.resolve());
    render(
      <ActionButton action={action} disabled>
        Save
      </ActionButton>,
    );

    await user.click(screen.getByRole('button', { name: 'Save' }));

    expect(screen.getByRole('button', { name: 'Save' })).toBeDisabled();
    expect(action).not.toHaveBeenCalled();
  });
});
