import { Icon, TextInput, type TextInputProps } from '../../kit';

export interface PasswordFieldProps extends Omit<TextInputProps, 'type'> {
  shown: boolean;
  onShownChange: (shown: boolean) => void;
}

/** A password input with the toggle that shows it as plain text. */
export function PasswordField({ shown, onShownChange, ...input }: PasswordFieldProps) {
  return (
    <div className="password-field">
      <TextInput {...input} type={shown ? 'text' : 'password'} />
      <button
        type="button"
        className="password-toggle"
        aria-label={shown ? 'Hide password' : 'Show password'}
        aria-pressed={shown}
        onClick={() => onShownChange(!shown)}
      >
        <Icon name={shown ? 'crossed-eye' : 'eye'} size={18} />
      </button>
    </div>
  );
}
