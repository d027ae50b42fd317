export interface ToastProps {
  text: string;
  action?: string;
  onAction?: () => void;
}

// No timer and no close control: the owner shows it until it has the next message or is left.
export function Toast({ text, action, onAction }: ToastProps) {
  return (
    <div className="toast" role="status">
      <span>{text}</span>
      {action && (
        <button type="button" onClick={onAction}>
          {action}
        </button>
      )}
    </div>
  );
}
