import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import type { User } from '../../core/session';
import { currentRoute, startApp, stopApps } from './appHarness';

const ada: User = { name: 'Ada Lovelace', email: 'ada@example.com' };

afterEach(stopApps);

async function startFrame(options: Parameters<typeof startApp>[0] = {}) {
  const app = startApp({ user: ada, ...options });
  await screen.findByRole('complementary');
  return app;
}

const dialog = (name: string) => screen.queryByRole('dialog', { name });

describe('sidebar', () => {
  it('holds the brand, quick add, the six links in order, refresh, search and the user card', async () => {
    await startFrame();
    const sidebar = within(screen.getByRole('complementary'));

    expect(sidebar.getByText('Veltra')).toBeInTheDocument();
    expect(sidebar.getByRole('button', { name: 'Quick add' })).toHaveClass('button-primary', 'quick-button');
    expect(
      within(sidebar.getByRole('navigation'))
        .getAllByRole('link')
        .map((link) => [link.textContent, link.getAttribute('href')]),
    ).toEqual([
      ['Today', '#/'],
      ['Tasks', '#/tasks'],
      ['Goals', '#/goals'],
      ['Habits', '#/habits'],
      ['Review', '#/review'],
      ['Profile', '#/profile'],
    ]);
    expect(sidebar.getByRole('button', { name: 'Refresh workspace data' })).toHaveTextContent('Refresh data');
    expect(sidebar.getByRole('button', { name: 'Search' })).toHaveTextContent('Ctrl K');
    expect(sidebar.getByText('Ada Lovelace').tagName).toBe('STRONG');
    expect(sidebar.getByText('ada@example.com')).toBeInTheDocument();
    expect(screen.getByRole('main')).toHaveClass('workspace');
  });

  it.each([
    ['a named user', ada, 'Ada Lovelace', 'ada@example.com', 'User profile'],
    [
      'a user without a name',
      { email: 'ada@example.com' },
      'Your workspace',
      'ada@example.com',
      'User profile',
    ],
    [
      'a user without a name but with a picture',
      { name: '', email: 'ada@example.com', avatarUrl: 'https://pictures.test/ada.png' },
      'Your workspace',
      'ada@example.com',
      'ada@example.com\u0027s profile',
    ],
    [
      'a named user with a picture',
      { ...ada, avatarUrl: 'https://pictures.test/ada.png' },
      'Ada Lovelace',
      'ada@example.com',
      'Ada Lovelace\u0027s profile',
    ],
  ])('shows %s in the user card', async (_case, user, name, email, avatar) => {
    await startFrame({ user });
    const card = within(screen.getByText(name).closest('.user-mini') as HTMLElement);
    expect(card.getByText(email)).toBeInTheDocument();
    expect(card.getByRole('img', { name: avatar })).toHaveClass('avatar');
  });
});

describe('frame dialogs', () => {
  it.each([
    ['/', 'Add something', 'New task'],
    ['/tasks', 'New', 'New task'],
    ['/goals', 'New', 'New goal'],
    ['/habits', 'New', 'New habit'],
  ])('opens the editor from the add action on %s and closes it again', async (path, button, title) => {
    const user = userEvent.setup();
    await startFrame({ path });
    await user.click(within(screen.getByRole('main')).getByRole('button', { name: button }));
    expect(dialog(title)).toBeInTheDocument();

    await user.click(within(dialog(title)!).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('opens a new-task editor from Quick add and the search dialog from Search', async () => {
    const user = userEvent.setup();
    await startFrame();
    await user.click(screen.getByRole('button', { name: 'Quick add' }));
    expect(dialog('New task')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Close' }));

    await user.click(screen.getByRole('button', { name: 'Search' }));
    expect(dialog('Search everything')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('keyboard shortcuts in the frame', () => {
  const fields = (
    <form aria-label="Fields">
      <input aria-label="Text" />
      <input aria-label="Email" type="email" />
      <input aria-label="Password" type="password" />
      <input aria-label="Date" type="date" />
      <input aria-label="Number" type="number" />
      <input aria-label="Done" type="checkbox" />
      <input aria-label="Colour" type="color" />
      <textarea aria-label="Notes" />
      <select aria-label="Priority">
        <option>none</option>
      </select>
    </form>
  );

  it('types N and "/" into a text field without opening anything', async () => {
    const user = userEvent.setup();
    await startFrame({ beside: fields });
    await user.type(screen.getByRole('textbox', { name: 'Text' }), 'n/N');
    expect(screen.getByRole('textbox', { name: 'Text' })).toHaveValue('n/N');
    await user.type(screen.getByRole('textbox', { name: 'Notes' }), 'n/');
    expect(screen.getByRole('textbox', { name: 'Notes' })).toHaveValue('n/');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it.each(['Email', 'Password', 'Date', 'Number', 'Done', 'Colour'])(
    'does nothing on N while the %s field has the focus',
    async (label) => {
      const user = userEvent.setup();
      await startFrame({ beside: fields });
      screen.getByLabelText(label).focus();
      await user.keyboard('n');
      await user.keyboard('/');
      expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
      expect(screen.getByRole('checkbox', { name: 'Done' })).not.toBeChecked();
    },
  );

  it.each([
    ['N on a button', () => screen.getByRole('button', { name: 'Search' }), 'n'],
    ['Shift+N on a select box', () => screen.getByRole('combobox', { name: 'Priority' }), 'N'],
    ['Ctrl+N', () => screen.getByRole('button', { name: 'Quick add' }), '{Control>}n{/Control}'],
    ['Meta+N', () => document.body, '{Meta>}n{/Meta}'],
  ])('opens a new-task editor on %s', async (_case, target, keys) => {
    const user = userEvent.setup();
    await startFrame({ beside: fields });
    target().focus();
    await user.keyboard(keys);
    expect(dialog('New task')).toBeInTheDocument();
  });

  it('turns an open new-goal editor into a new-task editor on N', async () => {
    const user = userEvent.setup();
    await startFrame({ path: '/goals' });
    await user.click(screen.getByRole('button', { name: 'New' }));
    within(dialog('New goal')!).getByRole('button', { name: 'Close' }).focus();
    await user.keyboard('n');
    expect(dialog('New task')).toBeInTheDocument();
    expect(dialog('New goal')).not.toBeInTheDocument();
  });

  it('opens search on Ctrl+K inside a field without typing into it, and on "/" outside fields', async () => {
    const user = userEvent.setup();
    await startFrame({ beside: fields });
    const text = screen.getByRole('textbox', { name: 'Text' });
    await user.click(text);
    await user.keyboard('{Control>}k{/Control}');
    expect(dialog('Search everything')).toBeInTheDocument();
    expect(text).toHaveValue('');

    await user.click(screen.getByRole('button', { name: 'Close' }));
    screen.getByRole('button', { name: 'Quick add' }).focus();
    await user.keyboard('/');
    expect(dialog('Search everything')).toBeInTheDocument();
  });
});

describe('refresh control', () => {
  it('reloads once for two quick presses, shows it is busy, and is ready again afterwards', async () => {
    const app = await startFrame();
    const refresh = screen.getByRole('button', { name: 'Refresh workspace data' });
    await screen.findByRole('heading', { name: 'Today' });
    const lists = ['/api/tasks', '/api/goals', '/api/habits', '/api/tags'];
    const before = lists.map(app.requestsFor);

    app.holdLists();
    fireEvent.click(refresh);
    fireEvent.click(refresh);
    expect(refresh).toHaveTextContent('Refreshing…');
    expect(refresh).toBeDisabled();
    expect(refresh.querySelector('svg')).toHaveClass('refreshing-icon');

    app.releaseLists();
    await within(refresh).findByText('Refresh data');
    expect(refresh).toBeEnabled();
    expect(refresh.querySelector('svg')).not.toHaveClass('refreshing-icon');
    expect(lists.map((list, index) => app.requestsFor(list) - before[index])).toEqual([1, 1, 1, 1]);
  });
});

describe('frame lifetime', () => {
  it('goes away at sign-out with its shortcuts, and loads a fresh workspace at the next sign-in', async () => {
    localStorage.setItem('veltra.onboarded', 'true');
    const user = userEvent.setup();
    const app = await startFrame();
    await screen.findByRole('heading', { name: 'Today' });
    const loadsWhileSignedIn = app.requestsFor('/api/tasks');

    app.setUser(null);
    await waitFor(() => expect(currentRoute()).toBe('/login'));
    expect(screen.queryByRole('complementary')).not.toBeInTheDocument();
    await user.keyboard('n');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    app.setUser(ada);
    await waitFor(() => expect(currentRoute()).toBe('/'));
    expect(await screen.findByRole('complementary')).toBeInTheDocument();
    await waitFor(() => expect(app.requestsFor('/api/tasks')).toBeGreaterThan(loadsWhileSignedIn));
  });
});
