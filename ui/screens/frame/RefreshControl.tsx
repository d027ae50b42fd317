import { useRef, useState } from 'react';
import { useWorkspace } from '../../core/workspaceStore';
import { Icon } from '../../kit';

/** Reloads the whole workspace; a failure reaches the screens through the store's error, not here. */
export function RefreshControl() {
  const { reload } = useWorkspace();
  const [refreshing, setRefreshing] = useState(false);
  // Two presses inside one frame both see the button enabled; the ref lets only the first through.
  const running = useRef(false);

  async function refresh() {
    if (running.current) return;
    running.current = true;
    setRefreshing(true);
    try {
      await reload();
    } finally {
      running.current = false;
      setRefreshing(false);
    }
  }

  return (
    <button
      type="button"
      className="search-shortcut"
      aria-label="Refresh workspace data"
      aria-busy={refreshing}
      disabled={refreshing}
      onClick={() => void refresh()}
    >
      <Icon name="refresh" size={17} className={refreshing ? 'refreshing-icon' : undefined} />
      <span>{refreshing ? 'Refreshing…' : 'Refresh data'}</span>
    </button>
  );
}
