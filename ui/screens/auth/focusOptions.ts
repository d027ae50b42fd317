// The first-focus choices offered at onboarding, in the order they are shown.
import type { Focus } from '../../core/appState';

export interface FocusOption {
  focus: Focus;
  title: string;
  description: string;
}

export const FOCUS_OPTIONS: readonly FocusOption[] = [
  { focus: 'goals', title: 'Achieve goals', description: 'Turn outcomes into clear next steps.' },
  { focus: 'tasks', title: 'Finish tasks', description: 'Keep daily work visible and prioritized.' },
  { focus: 'habits', title: 'Build habits', description: 'Create consistency without guilt.' },
  { focus: 'all', title: 'Bring it together', description: 'Use one calm workspace for everything.' },
];
