import type { ComponentProps } from 'react';
import { classNames } from './classNames';

export type TextAreaProps = ComponentProps<'textarea'>;

export function TextArea({ className, ...rest }: TextAreaProps) {
  return <textarea className={classNames('input textarea', className)} {...rest} />;
}
