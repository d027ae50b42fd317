import { screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY } from '../../core/session';
import { renderSignedOut, signedInAnswer, stopStores } from './testHarness';

afterEach(stopStores);

const field = (label: string) => screen.getByLabelText(label, { selector: 'input' });
const button = (name: string) => screen.getByRole('button', { name });

describe('AuthScreen', () => {
  it.each([
    {
      path: '/login',
      heading: 'Welcome back',
      subtitle: 'Pick up where you left off.',
      submit: 'Sign in',
      question: 'New to Veltra?',
      link: 'Create account',
      nameField: false,
    },
    {
      path: '/signup',
      heading: 'Create your workspace',
      subtitle: 'Make progress feel clear and manageable.',
      submit: 'Create account',
      question: 'Already registered?',
      link: 'Sign in',
      nameField: true,
    },
  ])('shows the texts of $path', ({ path, heading, subtitle, submit, question, link, nameField }) => {
    renderSignedOut(path);
    expect(screen.getByRole('heading', { level: 1, name: heading })).toBeInTheDocument();
    expect(screen.getByText(subtitle)).toBeInTheDocument();
    expect(button('Continue with Google')).toBeEnabled();
    expect(screen.getByText('or use email')).toBeInTheDocument();
    expect(button(submit)).toHaveAttribute('type', 'submit');
    expect(screen.getByText(question, { exact: false })).toHaveClass('auth-switch');
    expect(button(link)).not.toHaveAttribute('type', 'submit');
    expect(screen.queryByLabelText('Name')).toEqual(nameField ? expect.anything() : null);
  });

  it.each([
    {
      path: '/login',
      typed: { Email: '  Ada@Example.com\t ', Password: ' Secret pass ' },
      request: { path: '/api/auth/login', body: { email: 'Ada@Example.com', password: ' Secret pass ' } },
    },
    {
      path: '/signup',
      typed: { Name: ' Ada Lovelace ', Email: ' ada@example.com ', Password: 'Pa ss word ' },
      request: {
        path: '/api/auth/signup',
        body: { name: ' Ada Lovelace ', email: 'ada@example.com', password: 'Pa ss word ' },
      },
    },
  ])(
    'on $path sends the name and password as typed and the e-mail without surrounding spaces, then goes home signed in',
    async ({ path, typed, request }) => {
      const { user, calls } = renderSignedOut(path);
      for (const [label, text] of Object.entries(typed)) await user.type(field(label), text);
      await user.keyboard('{Enter}');

      expect(calls.map(({ path, body }) => ({ path, body }))).toEqual([request]);
      calls[0].answer(200, signedInAnswer('Ada Lovelace', 'ada@example.com'));
      expect(await screen.findByText('Home of Ada Lovelace')).toBeInTheDocument();
      expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('access-1');
      expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toBe('refresh-1');
    },
  );

  it.each([
    ['/login', 'Sign in'],
    ['/signup', 'Create account'],
  ])(
    'on %s a 7-character password sends nothing, and the field asks the browser for 8',
    async (path, submit) => {
      const { user, calls } = renderSignedOut(path);
      if (path === '/signup') await user.type(field('Name'), 'Ada');
      await user.type(field('Email'), 'ada@example.com');
      await user.type(field('Password'), 'seven77');
      await user.click(button(submit));
      await user.type(field('Password'), '{Enter}');

      expect(calls).toEqual([]);
      expect(field('Password')).toBeRequired();
      expect(field('Password')).toHaveAttribute('minlength', '8');
      expect(button(submit)).toBeEnabled();

      await user.type(field('Password'), '8{Enter}');
      expect(calls).toHaveLength(1);
    },
  );

  it.each([
    ['an empty e-mail', '/login', { Password: 'long enough' }],
    ['an e-mail without "@"', '/login', { Email: 'ada.example.com', Password: 'long enough' }],
    ['an empty name', '/signup', { Email: 'ada@example.com', Password: 'long enough' }],
  ])('sends nothing for %s', async (_case, path, typed) => {
    const { user, calls } = renderSignedOut(path);
    for (const [label, text] of Object.entries(typed)) await user.type(field(label), text);
    await user.keyboard('{Enter}');
    expect(calls).toEqual([]);
  });

  it('keeps typed values, the password’s visibility and the error line across a trip between the modes', async () => {
    const { user, calls } = renderSignedOut('/login');
    await user.type(field('Email'), 'ada@example.com');
    await user.type(field('Password'), 'wrong password');
    await user.click(button('Show password'));
    await user.click(button('Sign in'));
    calls[0].answer(401, { error: 'Invalid email or password' });
    expect(await screen.findByText('Invalid email or password')).toHaveClass('form-error');

    await user.click(button('Create account'));
    expect(screen.getByRole('heading', { name: 'Create your workspace' })).toBeInTheDocument();
    await user.type(field('Name'), 'Ada');
    await user.click(button('Sign in'));
    await user.click(button('Create account'));

    expect(field('Name')).toHaveValue('Ada');
    expect(field('Email')).toHaveValue('ada@example.com');
    expect(field('Password')).toHaveValue('wrong password');
    expect(field('Password')).toHaveAttribute('type', 'text');
    expect(screen.getByText('Invalid email or password')).toBeInTheDocument();
  });

  it('toggles the password between hidden and shown without submitting', async () => {
    const { user, calls } = renderSignedOut('/login');
    await user.type(field('Email'), 'ada@example.com');
    await user.type(field('Password'), 'long enough');
    expect(field('Password')).toHaveAttribute('type', 'password');

    await user.click(button('Show password'));
    expect(field('Password')).toHaveAttribute('type', 'text');
    expect(button('Hide password')).toHaveAttribute('aria-pressed', 'true');

    await user.click(button('Hide password'));
    expect(field('Password')).toHaveAttribute('type', 'password');
    expect(button('Show password')).toHaveAttribute('aria-pressed', 'false');
    expect(calls).toEqual([]);
  });

  it('while a sign-in runs, disables both buttons but leaves fields and the switch link usable', async () => {
    const { user, calls } = renderSignedOut('/login');
    await user.type(field('Email'), 'ada@example.com');
    await user.type(field('Password'), 'long enough');
    await user.click(button('Sign in'));

    expect(button('Please wait…')).toBeDisabled();
    expect(button('Continue with Google')).toBeDisabled();
    await user.type(field('Email'), 'x');
    expect(field('Email')).toHaveValue('ada@example.comx');
    await user.click(button('Create account'));
    expect(screen.getByRole('heading', { name: 'Create your workspace' })).toBeInTheDocument();
    expect(button('Please wait…')).toBeDisabled();

    calls[0].answer(500, {});
    await waitFor(() => expect(button('Create account')).toBeEnabled());
    expect(button('Continue with Google')).toBeEnabled();
    expect(screen.getByText('Request failed')).toHaveClass('form-error');
  });

  it('clears the error line when a new attempt starts', async () => {
    const { user, calls } = renderSignedOut('/login');
    await user.type(field('Email'), 'ada@example.com');
    await user.type(field('Password'), 'long enough');
    await user.click(button('Sign in'));
    calls[0].answer(401, { error: 'Invalid email or password' });
    await screen.findByText('Invalid email or password');

    await user.click(button('Sign in'));
    expect(screen.queryByText('Invalid email or password')).not.toBeInTheDocument();
    expect(calls).toHaveLength(2);
  });
});
