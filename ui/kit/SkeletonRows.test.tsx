import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { SkeletonRows } from './SkeletonRows';

describe('SkeletonRows', () => {
  it.each([
    [undefined, 4],
    [2, 2],
  ])('with rows=%s shows %i placeholder bars', (rows, bars) => {
    const { container } = render(<SkeletonRows rows={rows} />);

    expect(container.querySelectorAll('.skeletons > .skeleton')).toHaveLength(bars);
  });
});
