import { NavLink } from 'react-router';
import { Icon, type IconName } from '../../kit';

interface NavEntry {
  to: string;
  label: string;
  icon: IconName;
}

const entries: NavEntry[] = [
  { to: '/', label: 'Today', icon: 'dashboard' },
  { to: '/tasks', label: 'Tasks', icon: 'list-with-checks' },
  { to: '/goals', label: 'Goals', icon: 'target' },
  { to: '/habits', label: 'Habits', icon: 'refresh' },
  { to: '/review', label: 'Review', icon: 'clipboard-with-check' },
  { to: '/profile', label: 'Profile', icon: 'person' },
];

// NavLink marks the current entry with the class `active` and aria-current "page", ignoring letter case
// and a trailing "/"; an entry is current on the paths beneath it too, and Today on "/" alone.
export function SidebarNav() {
  return (
    <nav>
      {entries.map((entry) => (
        <NavLink key={entry.to} to={entry.to} end={entry.to === '/'}>
          <Icon name={entry.icon} size={18} />
          <span>{entry.label}</span>
        </NavLink>
      ))}
    </nav>
  );
}
