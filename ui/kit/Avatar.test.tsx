import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { Avatar } from './Avatar';

describe('Avatar', () => {
  it('shows the picture, named after the person and requested without a referrer', () => {
    render(<Avatar name="Ada" src="https://pictures.example/ada.png" />);

    const picture = screen.getByRole('img', { name: "Ada's profile" });
    expect(picture).toHaveAttribute('src', 'https://pictures.example/ada.png');
    expect(picture).toHaveAttribute('referrerpolicy', 'no-referrer');
    expect(picture).toHaveClass('avatar');
  });

  it.each([
    ['no address', undefined],
    ['an empty address', ''],
    ['a missing address', null],
  ])('shows the person badge for %s', (_case, src) => {
    render(<Avatar name="Ada" src={src} />);

    const badge = screen.getByRole('img', { name: 'User profile' });
    expect(badge).toHaveClass('avatar', 'avatar-fallback');
    expect(screen.queryByRole('img', { name: "Ada's profile" })).not.toBeInTheDocument();
  });

  it('falls back to the badge when the picture fails and tries a new address again', () => {
    const { rerender } = render(<Avatar name="Ada" src="https://pictures.example/broken.png" />);

    fireEvent.error(screen.getByRole('img', { name: "Ada's profile" }));
    expect(screen.getByRole('img', { name: 'User profile' })).toBeInTheDocument();

    rerender(<Avatar name="Ada" src="https://pictures.example/ada.png" />);
    expect(screen.getByRole('img', { name: "Ada's profile" })).toHaveAttribute(
      'src',
      'https://pictures.example/ada.png',
    );
    expect(screen.queryByRole('img', { name: 'User profile' })).not.toBeInTheDocument();
  });
});
