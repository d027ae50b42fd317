// The inner route table: which screen the frame's main area shows.
import { Route, Routes } from 'react-router';
import { CollectionScreen } from '../collection/CollectionScreen';
import type { EditorKind } from '../itemEditor/ItemEditor';
import { ProfileScreen } from '../profile/ProfileScreen';
import { WeeklyReview } from '../review/WeeklyReview';
import { TodayScreen } from '../today/TodayScreen';
import { Redirect } from './Redirect';

export interface FrameRoutesProps {
  /** Opens the frame's editor for a new record of the kind. */
  onAdd: (kind: EditorKind) => void;
}

export function FrameRoutes({ onAdd }: FrameRoutesProps) {
  // The collection routes share one component; the key makes a move between them start the screen afresh.
  return (
    <Routes>
      <Route index element={<TodayScreen onAdd={() => onAdd('task')} />} />
      <Route path="tasks" element={<CollectionScreen key="task" kind="task" onAdd={() => onAdd('task')} />} />
      <Route path="goals" element={<CollectionScreen key="goal" kind="goal" onAdd={() => onAdd('goal')} />} />
      <Route
        path="habits"
        element={<CollectionScreen key="habit" kind="habit" onAdd={() => onAdd('habit')} />}
      />
      <Route path="review" element={<WeeklyReview />} />
      <Route path="profile" element={<ProfileScreen />} />
      <Route path="*" element={<Redirect to="/" />} />
    </Routes>
  );
}
