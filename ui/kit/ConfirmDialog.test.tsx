import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';

function deferred() {
  let resolve!: () => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

interface OwnerProps {
  onConfirm: () => Promise<unknown>;
  onClose?: () => void;
}

// Owns the open flag the way a screen does: a button opens the dialog and onClose clears it.
function DeleteTaskOwner({ onConfirm, onClose }: OwnerProps) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Delete task
      </button>
      <ConfirmDialog
        open={open}
        title="Delete task?"
        description="This task will be removed."
        confirmLabel="Delete"
        destructive
        onConfirm={onConfirm}
        onClose={() => {
          onClose?.();
          setOpen(false);
        }}
      />
    </>
  );
}

async function openDialog(props: OwnerProps) {
  const user = userEvent.setup();
  render(<DeleteTaskOwner {...props} />);
  await user.click(screen.getByRole('button', { name: 'Delete task' }));
  return user;
}

describe('ConfirmDialog', () => {
  it('asks with its description and a focused, danger-styled confirm button beside Cancel', async () => {
    await openDialog({ onConfirm: () => Promise.resolve() });

    expect(screen.getByRole('dialog', { name: 'Delete task?' })).toBeInTheDocument();
    expect(screen.getByText('This task will be removed.')).toHaveClass('confirmation-copy');
    const confirm = screen.getByRole('button', { name: 'Delete' });
    expect(confirm).toHaveFocus();
    expect(confirm).toHaveClass('button', 'button-danger');
    expect(screen.getByRole('button', { name: 'Cancel' })).toHaveClass('button-secondary');
  });

  it('uses a primary "Confirm" button when not destructive and given no label', () => {
    render(
      <ConfirmDialog
        open
        title="Continue?"
        description="Go on."
        onConfirm={() => Promise.resolve()}
        onClose={() => {}}
      />,
    );

    expect(screen.getByRole('button', { name: 'Confirm' })).toHaveClass('button-primary');
  });

  it('closes after the action succeeds', async () => {
    const onConfirm = vi.fn(() => Promise.resolve());
    const onClose = vi.fn();
    const user = await openDialog({ onConfirm, onClose });

    await user.click(screen.getByRole('button', { name: 'Delete' }));

    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('cannot be dismissed while its action runs and reads "Please wait…"', async () => {
    const pending = deferred();
    const onClose = vi.fn();
    const user = await openDialog({ onConfirm: () => pending.promise, onClose });

    await user.click(screen.getByRole('button', { name: 'Delete' }));

    const busyConfirm = screen.getByRole('button', { name: 'Please wait…' });
    expect(busyConfirm).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeDisabled();

    const dialog = screen.getByRole('dialog');
    await user.click(screen.getByRole('button', { name: 'Close' }));
    await user.pointer({ keys: '[MouseLeft]', target: dialog.parentElement! });
    await user.click(screen.getByRole('button', { name: 'Cancel' }));

    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeInTheDocument();

    pending.resolve();
    await vi.waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an error', new Error('Task not found'), 'Task not found'],
    ['a bare value', 'bridge failure', 'Something went wrong'],
    ['an object without a message', { code: 7 }, 'Something went wrong'],
  ])('keeps the dialog open with the text of %s', async (_kind, failure, text) => {
    const onClose = vi.fn();
    const user = await openDialog({ onConfirm: () => Promise.reject(failure), onClose });

    await user.click(screen.getByRole('button', { name: 'Delete' }));

    expect(await screen.findByText(text)).toHaveClass('form-error');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Delete' })).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('clears the error of a failed attempt when it is tried again', async () => {
    const onConfirm = vi.fn().mockRejectedValueOnce(new Error('Task not found'));
    const pending = deferred();
    onConfirm.mockReturnValueOnce(pending.promise);
    const user = await openDialog({ onConfirm });

    await user.click(screen.getByRole('button', { name: 'Delete' }));
    await screen.findByText('Task not found');
    await user.click(screen.getByRole('button', { name: 'Delete' }));

    expect(screen.queryByText('Task not found')).not.toBeInTheDocument();
    pending.resolve();
    await vi.waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  });

  it('shows no old error after it failed, was cancelled and is opened again', async () => {
    const user = await openDialog({ onConfirm: () => Promise.reject(new Error('Task not found')) });

    await user.click(screen.getByRole('button', { name: 'Delete' }));
    await screen.findByText('Task not found');
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    await user.click(screen.getByRole('button', { name: 'Delete task' }));

    expect(screen.getByRole('dialog', { name: 'Delete task?' })).toBeInTheDocument();
    expect(screen.queryByText('Task not found')).not.toBeInTheDocument();
  });
});
