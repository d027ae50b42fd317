import type { ReactNode } from 'react';
import { Icon } from './Icon';

export interface EmptyStateProps {
  title: string;
  body: ReactNode;
  action?: ReactNode;
}

export function EmptyState({ title, body, action }: EmptyStateProps) {
  return (
    <div className="empty">
      <Icon name="inbox" size={28} />
      <h3>{title}</h3>
      <p>{body}</p>
      {action}
    </div>
  );
}
