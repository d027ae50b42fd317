import { PageHeader } from '../../kit';

// Holds the place of the weekly review: its header only.
export function WeeklyReview() {
  return <PageHeader title="Weekly review" />;
}
