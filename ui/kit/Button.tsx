import type { ComponentProps } from 'react';
import { classNames } from './classNames';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';

export interface ButtonProps extends ComponentProps<'button'> {
  variant?: ButtonVariant;
}

// No default `type`: a Button inside a form submits it, as a native button does.
export function Button({ variant = 'primary', className, ...rest }: ButtonProps) {
  return <button className={classNames('button', `button-${variant}`, className)} {...rest} />;
}
