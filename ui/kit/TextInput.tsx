import type { ComponentProps } from 'react';
import { classNames } from './classNames';

export type TextInputProps = ComponentProps<'input'>;

export function TextInput({ className, ...rest }: TextInputProps) {
  return <input className={classNames('input', className)} {...rest} />;
}
