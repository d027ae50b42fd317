import { Modal } from '../../kit';

export interface SearchDialogProps {
  open: boolean;
  onClose: () => void;
}

// Holds the place of the search dialog: the wide dialog with its title, opened and closed by its host.
export function SearchDialog({ open, onClose }: SearchDialogProps) {
  return <Modal open={open} wide title="Search everything" onClose={onClose} />;
}
