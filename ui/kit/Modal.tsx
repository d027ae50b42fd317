import { useId, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Button } from './Button';
import { Icon } from './Icon';
import { classNames } from './classNames';

export interface ModalProps {
  open: boolean;
  title: string;
  onClose: () => void;
  wide?: boolean;
  children?: ReactNode;
}

/**
 * Nothing of the dialog exists while it is closed, so its contents start afresh (and take their initial
 * focus again) at every opening. It is drawn into the body so no ancestor's layout or form can capture it.
 */
export function Modal({ open, title, onClose, wide = false, children }: ModalProps) {
  const titleId = useId();
  if (!open) return null;

  // Judged on the press, not the click: a drag that starts in the panel and ends on the backdrop
  // produces a click on the backdrop, and must not close the dialog.
  function closeOnBackdropPress(event: MouseEvent<HTMLDivElement>) {
    if (event.target === event.currentTarget) onClose();
  }

  return createPortal(
    <div className="modal-backdrop" role="presentation" onMouseDown={closeOnBackdropPress}>
      <section
        className={classNames('modal', wide && 'modal-wide')}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        {/* A plain block: a header element here would be exposed as a banner landmark of the whole page. */}
        <div className="modal-header">
          <h2 id={titleId}>{title}</h2>
          <Button type="button" variant="ghost" aria-label="Close" onClick={onClose}>
            <Icon name="close" size={18} />
          </Button>
        </div>
        {children}
      </section>
    </div>,
    document.body,
  );
}
