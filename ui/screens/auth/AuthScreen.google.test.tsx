import { createHash } from 'node:crypto';
import { screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { googleClientId } from '../../core/config';
import { fakeBridge, renderSignedOut, signedInAnswer, stopStores } from './testHarness';

afterEach(stopStores);

const button = (name: string) => screen.getByRole('button', { name });
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const BASE64URL = /^[A-Za-z0-9_-]+$/;

/** Lets every promise reaction that is ready run, so that only what waits on the test is left. */
const everythingPending = () => new Promise((resolve) => setTimeout(resolve, 0));

async function startGoogleSignIn() {
  const bridge = fakeBridge();
  const app = renderSignedOut('/login');
  await app.user.click(button('Continue with Google'));
  await waitFor(() => expect(bridge.calls).toHaveLength(2));
  return { ...app, bridge };
}

describe('AuthScreen with Google', () => {
  it('starts the listener before opening the browser, and takes its result only once the browser has opened', async () => {
    const { calls, bridge } = await startGoogleSignIn();
    expect(bridge.calls.map((call) => call.name)).toEqual(['listen_google_oauth', 'open_url']);
    expect(bridge.calls[0].args).toEqual({});

    const state = bridge.authorizationUrl().searchParams.get('state');
    bridge.listener.resolve({ code: 'code-1', state });
    await everythingPending();
    expect(calls).toEqual([]);

    bridge.opener.resolve(undefined);
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0].path).toBe('/api/auth/google/desktop');
  });

  it('asks Google with the eight parameters in order and exchanges the code with the verifier behind the challenge', async () => {
    const { calls, bridge } = await startGoogleSignIn();
    const url = bridge.authorizationUrl();
    const params = url.searchParams;

    expect(url.origin + url.pathname).toBe('https://accounts.google.com/o/oauth2/v2/auth');
    expect([...params.keys()]).toEqual([
      'client_id',
      'redirect_uri',
      'response_type',
      'scope',
      'code_challenge',
      'code_challenge_method',
      'state',
      'prompt',
    ]);
    expect(params.get('client_id')).toBe(googleClientId);
    expect(params.get('redirect_uri')).toBe('http://127.0.0.1:49152');
    expect(params.get('response_type')).toBe('code');
    expect(url.search).toContain('&scope=openid+email+profile&');
    expect(params.get('code_challenge_method')).toBe('S256');
    expect(params.get('state')).toMatch(UUID_V4);
    expect(params.get('prompt')).toBe('select_account');

    bridge.opener.resolve(undefined);
    bridge.listener.resolve({ code: '4/0Ab-code', state: params.get('state') });
    await waitFor(() => expect(calls).toHaveLength(1));
    const { code, codeVerifier } = calls[0].body as { code: string; codeVerifier: string };
    expect(code).toBe('4/0Ab-code');
    expect(codeVerifier).toHaveLength(64);
    expect(codeVerifier).toMatch(BASE64URL);
    expect(params.get('code_challenge')).toBe(createHash('sha256').update(codeVerifier).digest('base64url'));

    calls[0].answer(200, signedInAnswer('Grace Hopper', 'grace@example.com'));
    expect(await screen.findByText('Home of Grace Hopper')).toBeInTheDocument();
  });

  it('uses a fresh verifier and state for every attempt', async () => {
    const first = await startGoogleSignIn();
    const firstUrl = first.bridge.authorizationUrl();
    first.bridge.opener.reject('Could not open the browser');
    await waitFor(() => expect(button('Continue with Google')).toBeEnabled());

    const second = fakeBridge();
    await first.user.click(button('Continue with Google'));
    await waitFor(() => expect(second.calls).toHaveLength(2));
    const secondUrl = second.authorizationUrl();
    for (const name of ['state', 'code_challenge']) {
      expect(secondUrl.searchParams.get(name)).not.toBe(firstUrl.searchParams.get(name));
    }
  });

  it('refuses a redirect that carries another state and sends nothing to the server', async () => {
    const { calls, bridge } = await startGoogleSignIn();
    bridge.opener.resolve(undefined);
    bridge.listener.resolve({ code: 'code-1', state: crypto.randomUUID() });

    expect(await screen.findByText('Google sign-in state did not match.')).toHaveClass('form-error');
    expect(calls).toEqual([]);
    expect(button('Continue with Google')).toBeEnabled();
  });

  it.each([
    [
      'the listener fails',
      (bridge: ReturnType<typeof fakeBridge>) => {
        bridge.listener.reject('Could not start the sign-in listener: Address already in use');
        bridge.opener.resolve(undefined);
      },
    ],
    [
      'the browser cannot be opened, whatever the listener returns later',
      (bridge: ReturnType<typeof fakeBridge>) => {
        bridge.opener.reject('Could not open the browser');
        bridge.listener.resolve({
          code: 'code-1',
          state: bridge.authorizationUrl().searchParams.get('state'),
        });
      },
    ],
    [
      'the browser cannot be opened and the listener fails later',
      (bridge: ReturnType<typeof fakeBridge>) => {
        bridge.opener.reject('Could not open the browser');
        bridge.listener.reject('Invalid OAuth callback');
      },
    ],
  ])('shows “Something went wrong” and sends nothing when %s', async (_case, fail) => {
    const { calls, bridge } = await startGoogleSignIn();
    fail(bridge);

    expect(await screen.findByText('Something went wrong')).toHaveClass('form-error');
    await waitFor(() => expect(button('Continue with Google')).toBeEnabled());
    expect(calls).toEqual([]);
  });

  it('stays busy while the browser is out, with the switch link still usable', async () => {
    const { user, bridge } = await startGoogleSignIn();
    bridge.opener.resolve(undefined);

    expect(button('Continue with Google')).toBeDisabled();
    expect(button('Please wait…')).toBeDisabled();
    await user.click(button('Create account'));
    expect(screen.getByRole('heading', { name: 'Create your workspace' })).toBeInTheDocument();
    expect(button('Continue with Google')).toBeDisabled();
    expect(button('Please wait…')).toBeDisabled();
  });
});
