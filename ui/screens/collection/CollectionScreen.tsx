import { Button, Icon, PageHeader } from '../../kit';

export type CollectionKind = 'task' | 'goal' | 'habit';

export interface CollectionScreenProps {
  kind: CollectionKind;
  /** Opens the frame's editor for a new record of this kind. */
  onAdd: () => void;
}

export function collectionTitle(kind: CollectionKind): string {
  return `${kind.charAt(0).toUpperCase()}${kind.slice(1)}s`;
}

// Holds the place of the collection screen: its header and its add action only.
export function CollectionScreen({ kind, onAdd }: CollectionScreenProps) {
  return (
    <PageHeader
      title={collectionTitle(kind)}
      actions={
        <Button type="button" onClick={onAdd}>
          <Icon name="plus" size={17} />
          New
        </Button>
      }
    />
  );
}
