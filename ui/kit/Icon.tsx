import { icons, type IconName } from './icons';

export interface IconProps {
  name: IconName;
  size?: number;
  className?: string;
  /** Gives the icon a name of its own; without one it stays hidden from assistive technology. */
  label?: string;
}

export function Icon({ name, size = 24, className, label }: IconProps) {
  const Drawing = icons[name];
  return label === undefined ? (
    <Drawing size={size} strokeWidth={2} className={className} aria-hidden="true" />
  ) : (
    <Drawing size={size} strokeWidth={2} className={className} role="img" aria-label={label} />
  );
}
