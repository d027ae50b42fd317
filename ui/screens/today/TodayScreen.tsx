import { Button, Icon, PageHeader } from '../../kit';

export interface TodayScreenProps {
  /** Opens the frame's editor for a new task. */
  onAdd: () => void;
}

// Holds the place of the Today dashboard: its header and its add action only.
export function TodayScreen({ onAdd }: TodayScreenProps) {
  return (
    <PageHeader
      title="Today"
      actions={
        <Button type="button" onClick={onAdd}>
          <Icon name="plus" size={17} />
          Add something
        </Button>
      }
    />
  );
}
