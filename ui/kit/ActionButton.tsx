import { useRef, useState } from 'react';
import { Button, type ButtonProps } from './Button';
import { Spinner } from './Spinner';

export interface ActionButtonProps extends Omit<ButtonProps, 'onClick'> {
  action: () => Promise<unknown>;
  loadingLabel?: string;
  onActionError?: (failure: unknown) => void;
}

export function ActionButton({
  action,
  loadingLabel = 'Please wait…',
  onActionError,
  disabled,
  children,
  ...rest
}: ActionButtonProps) {
  const [busy, setBusy] = useState(false);
  // The state update reaches the DOM only after the event; the ref refuses a second press before that.
  const running = useRef(false);

  async function run() {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } catch (failure) {
      onActionError?.(failure);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  return (
    <Button {...rest} disabled={disabled || busy} aria-busy={busy || undefined} onClick={() => void run()}>
      {busy ? (
        <>
          <Spinner size={16} />
          {loadingLabel}
        </>
      ) : (
        children
      )}
    </Button>
  );
}
