import type { Tag } from '../core/workspace';
import { Pill } from './Pill';

export interface TagPillsProps {
  tags: readonly Tag[];
}

export function TagPills({ tags }: TagPillsProps) {
  return (
    <>
      {tags.map((tag) => (
        <Pill key={tag.id} color={tag.color}>
          {tag.name}
        </Pill>
      ))}
    </>
  );
}
