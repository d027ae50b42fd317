import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';

function NameDialogOwner() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Rename
      </button>
      <Modal open={open} title="Rename task" onClose={() => setOpen(false)}>
        <input aria-label="Name" autoFocus />
      </Modal>
    </>
  );
}

function renderOpenModal(onClose = vi.fn()) {
  render(
    <Modal open title="Edit task" onClose={onClose}>
      <p>Dialog body</p>
    </Modal>,
  );
  const dialog = screen.getByRole('dialog', { name: 'Edit task' });
  const backdrop = dialog.parentElement!;
  return { onClose, dialog, backdrop };
}

describe('Modal', () => {
  it('renders nothing while closed', () => {
    render(
      <Modal open={false} title="Edit task" onClose={() => {}}>
        <p>Dialog body</p>
      </Modal>,
    );

    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.queryByText('Dialog body')).not.toBeInTheDocument();
  });

  it('shows a modal dialog named by its title over a presentation backdrop', () => {
    const { dialog, backdrop } = renderOpenModal();

    expect(dialog).toHaveAttribute('aria-modal', 'true');
    expect(screen.getByRole('heading', { level: 2, name: 'Edit task' })).toBeInTheDocument();
    expect(backdrop).toHaveAttribute('role', 'presentation');
    expect(backdrop).toHaveClass('modal-backdrop');
  });

  it('adds no banner landmark to the page with its header', () => {
    renderOpenModal();
    expect(screen.queryByRole('banner')).not.toBeInTheDocument();
  });

  it.each([
    [false, 'modal'],
    [true, 'modal modal-wide'],
  ])('with wide=%s has the panel classes "%s"', (wide, classes) => {
    render(
      <Modal open wide={wide} title="Edit task" onClose={() => {}}>
        body
      </Modal>,
    );

    expect(screen.getByRole('dialog').className).toBe(classes);
  });

  it('calls onClose from its Close button', async () => {
    const user = userEvent.setup();
    const { onClose } = renderOpenModal();

    await user.click(screen.getByRole('button', { name: 'Close' }));

    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('closes on a press that starts on the backdrop', async () => {
    const user = userEvent.setup();
    const { onClose, backdrop } = renderOpenModal();

    await user.pointer({ keys: '[MouseLeft>]', target: backdrop });

    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stays open after a drag from the panel released over the backdrop', async () => {
    const user = userEvent.setup();
    const { onClose, backdrop } = renderOpenModal();

    await user.pointer([
      { keys: '[MouseLeft>]', target: screen.getByText('Dialog body') },
      { target: backdrop },
      { keys: '[/MouseLeft]', target: backdrop },
    ]);

    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows fresh contents at each opening, its initial-focus field focused again', async () => {
    const user = userEvent.setup();
    render(<NameDialogOwner />);

    await user.click(screen.getByRole('button', { name: 'Rename' }));
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveFocus();
    await user.keyboard('Draft');
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveValue('Draft');

    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Rename' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    expect(field).toHaveValue('');
    expect(field).toHaveFocus();
  });
});
