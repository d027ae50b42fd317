import { render, screen } from '@testing-library/react';
import type { FormEvent } from 'react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { Button } from './Button';

describe('Button', () => {
  it.each([
    [undefined, 'button button-primary'],
    ['secondary', 'button button-secondary'],
    ['ghost', 'button button-ghost'],
    ['danger', 'button button-danger extra'],
  ] as const)('of variant %s carries the classes "%s"', (variant, classes) => {
    render(
      <Button variant={variant} className={variant === 'danger' ? 'extra' : undefined}>
        Go
      </Button>,
    );

    expect(screen.getByRole('button', { name: 'Go' }).className).toBe(classes);
  });

  it('without a type submits the form it is in', async () => {
    const user = userEvent.setup();
    const onSubmit = vi.fn((event: FormEvent) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button>Add</Button>
      </form>,
    );

    await user.click(screen.getByRole('button', { name: 'Add' }));

    expect(onSubmit).toHaveBeenCalledTimes(1);
  });
});
