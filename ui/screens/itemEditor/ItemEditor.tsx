import { Modal } from '../../kit';

export type EditorKind = 'task' | 'goal' | 'habit';

export interface ItemEditorProps {
  /** The kind of the new record; null keeps the dialog closed. */
  kind: EditorKind | null;
  onClose: () => void;
}

// Holds the place of the item editor: the dialog with its title, opened and closed by its host.
export function ItemEditor({ kind, onClose }: ItemEditorProps) {
  return <Modal open={kind !== null} title={`New ${kind ?? ''}`} onClose={onClose} />;
}
