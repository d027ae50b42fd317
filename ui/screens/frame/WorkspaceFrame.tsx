import { useMemo } from 'react';
import { useServices } from '../../core/services';
import { WorkspaceService } from '../../core/workspace';
import { WorkspaceProvider } from '../../core/workspaceStore';
import { AppFrame } from './AppFrame';

/** The signed-in frame with a workspace store of its own: made with the frame, dropped with it at sign-out. */
export function WorkspaceFrame() {
  const { session } = useServices();
  const service = useMemo(() => new WorkspaceService(session), [session]);
  return (
    <WorkspaceProvider service={service}>
      <AppFrame />
    </WorkspaceProvider>
  );
}
