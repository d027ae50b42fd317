import type { Priority } from '../core/workspace';
import { Icon } from './Icon';
import { Pill } from './Pill';

export interface PriorityPillProps {
  value: Priority;
}

// The value is written in lower case; the pill's style capitalises it.
export function PriorityPill({ value }: PriorityPillProps) {
  if (value === 'none') return null;
  return (
    <Pill>
      <Icon name="flag" size={12} /> {value}
    </Pill>
  );
}
