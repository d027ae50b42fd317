import icon from '../../assets/icon.png';
import { Button, Icon } from '../../kit';
import { RefreshControl } from './RefreshControl';
import { SidebarNav } from './SidebarNav';
import { UserCard } from './UserCard';

export interface SidebarProps {
  onQuickAdd: () => void;
  onSearch: () => void;
}

// The key caps are drawn for the eye; assistive technology hears the shortcut through aria-keyshortcuts.
export function Sidebar({ onQuickAdd, onSearch }: SidebarProps) {
  return (
    <aside className="sidebar">
      <div className="brand">
        <img className="brand-mark" src={icon} alt="" />
        <span>Veltra</span>
      </div>
      <Button type="button" className="quick-button" aria-keyshortcuts="N" onClick={onQuickAdd}>
        <Icon name="plus" size={17} />
        <span>Quick add</span>
        <kbd aria-hidden="true">N</kbd>
      </Button>
      <SidebarNav />
      <div className="sidebar-bottom">
        <RefreshControl />
        <button type="button" className="search-shortcut" aria-keyshortcuts="Control+K" onClick={onSearch}>
          <Icon name="search" size={17} />
          <span>Search</span>
          <kbd aria-hidden="true">Ctrl K</kbd>
        </button>
        <UserCard />
      </div>
    </aside>
  );
}
