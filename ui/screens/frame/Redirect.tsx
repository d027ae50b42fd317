import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';

export interface RedirectProps {
  to: string;
}

/**
 * Navigates to `to` as a new history entry. Unlike react-router's `Navigate`, it navigates only once per
 * mount, so React's doubled effects in development do not push the same entry twice.
 */
export function Redirect({ to }: RedirectProps) {
  const navigate = useNavigate();
  const sent = useRef(false);
  useEffect(() => {
    if (sent.current) return;
    sent.current = true;
    navigate(to);
  }, [navigate, to]);
  return null;
}
