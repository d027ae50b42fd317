// The signed-in frame: sidebar, the routed screen, and the item editor and search dialog it hosts for every screen.
import { useState } from 'react';
import { ItemEditor, type EditorKind } from '../itemEditor/ItemEditor';
import { SearchDialog } from '../search/SearchDialog';
import { FrameRoutes } from './FrameRoutes';
import { Sidebar } from './Sidebar';
import { useShortcuts } from './useShortcuts';

export function AppFrame() {
  const [editorKind, setEditorKind] = useState<EditorKind | null>(null);
  const [searchOpen, setSearchOpen] = useState(false);
  const newTask = () => setEditorKind('task');
  const openSearch = () => setSearchOpen(true);

  useShortcuts({ 'new-task': newTask, 'open-search': openSearch });

  return (
    <div className="app-shell">
      <Sidebar onQuickAdd={newTask} onSearch={openSearch} />
      <main className="workspace">
        <FrameRoutes onAdd={setEditorKind} />
      </main>
      <ItemEditor kind={editorKind} onClose={() => setEditorKind(null)} />
      <SearchDialog open={searchOpen} onClose={() => setSearchOpen(false)} />
    </div>
  );
}
