import { useState } from 'react';
import { Icon } from './Icon';

export interface AvatarProps {
  name: string;
  src?: string | null;
}

export function Avatar({ name, src }: AvatarProps) {
  const [failed, setFailed] = useState(false);
  // A new address deserves its own attempt, even after the previous picture failed.
  const [triedSrc, setTriedSrc] = useState(src);
  if (src !== triedSrc) {
    setTriedSrc(src);
    setFailed(false);
  }

  if (src && !failed) {
    return (
      <img
        className="avatar"
        src={src}
        alt={`${name}'s profile`}
        referrerPolicy="no-referrer"
        onError={() => setFailed(true)}
      />
    );
  }
  return (
    <span className="avatar avatar-fallback" role="img" aria-label="User profile">
      <Icon name="person" size={22} />
    </span>
  );
}
