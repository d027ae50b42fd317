export interface SkeletonRowsProps {
  rows?: number;
}

export function SkeletonRows({ rows = 4 }: SkeletonRowsProps) {
  return (
    <div className="skeletons">
      {Array.from({ length: rows }, (_, index) => (
        <div key={index} className="skeleton" />
      ))}
    </div>
  );
}
