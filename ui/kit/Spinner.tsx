import { Icon } from './Icon';
import { classNames } from './classNames';

export interface SpinnerProps {
  size?: number;
  className?: string;
}

export function Spinner({ size = 16, className }: SpinnerProps) {
  return <Icon name="spinner" size={size} className={classNames('refreshing-icon', className)} />;
}
