import { useSelector } from 'react-redux';
import { selectApp } from '../../core/appState';
import { Avatar } from '../../kit';

/** Who is signed in, at the foot of the sidebar. */
export function UserCard() {
  const { user } = useSelector(selectApp);
  return (
    <div className="user-mini">
      <Avatar name={user?.name || user?.email || 'U'} src={user?.avatarUrl} />
      <div>
        <strong>{user?.name || 'Your workspace'}</strong>
        {user?.email && <small>{user.email}</small>}
      </div>
    </div>
  );
}
