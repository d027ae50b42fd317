import { PageHeader } from '../../kit';

// Holds the place of the profile screen: its header only.
export function ProfileScreen() {
  return <PageHeader title="Profile" />;
}
