import type { CSSProperties, ReactNode } from 'react';

export interface PillProps {
  color?: string;
  children?: ReactNode;
}

export function Pill({ color, children }: PillProps) {
  // The colour reaches the style sheet as a custom property, so the mixes there follow the palette.
  const style = color ? ({ '--pill-color': color } as CSSProperties) : undefined;
  return (
    <span className="pill" style={style}>
      {children}
    </span>
  );
}
