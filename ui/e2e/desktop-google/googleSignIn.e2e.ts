// Google sign-in end to end in the real desktop program: the interface's authorization URL goes to
// the default browser, which reaches a fake Google and is redirected to the app's loopback
// listener; veltra-server exchanges the code with the fake and the app lands in the frame.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  AUTHORIZATION_PATH,
  startFakeGoogle,
  type FakeGoogle,
  type GoogleAccount,
} from '../support/fakeGoogle';
import { FollowingBrowserHome } from '../support/followingBrowserHome';
import { startServer, type RunningServer } from '../support/server';
import { buildDir, WebDriver, type Session } from '../support/webdriver';

// The build bakes in this API address, and the app may only talk to the origins its content
// security policy names, so the test server must stand exactly there.
const BUILT_API_ADDRESS = { host: '127.0.0.1', port: 3000 };
const LISTENER_PORT = 49152;

const grace: GoogleAccount = {
  sub: '109876543210987654321',
  email: 'grace.hopper@example.com',
  email_verified: true,
  name: 'Grace Hopper',
  picture: 'https://lh3.googleusercontent.com/a/grace-hopper',
};

/** The Google client id the interface in this build was made with. */
function builtClientId(): string {
  const cache = readFileSync(join(buildDir(), 'CMakeCache.txt'), 'utf8');
  const id = /^VELTRA_GOOGLE_CLIENT_ID:STRING=(.*)$/m.exec(cache)?.[1] ?? '';
  if (!id) {
    throw new Error('This build has no Google client id: configure it with -DVELTRA_GOOGLE_CLIENT_ID=…');
  }
  return id;
}

function ensureFree(host: string, port: number, what: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', () => reject(new Error(`${host}:${port} is taken; ${what} needs it free.`)));
    probe.listen(port, host, () => probe.close(() => resolve()));
  });
}

/** Clicks, as a person would, the first button or link whose text is `text`. */
async function clickText(driver: WebDriver, session: Session, text: string): Promise<void> {
  const base = `${driver.baseUrl}/session/${session.id}`;
  const post = async (path: string, body: unknown) => {
    const response = await fetch(base + path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    const payload = (await response.json()) as { value: unknown };
    if (!response.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(payload.value)}`);
    return payload.value;
  };
  const xpath = `//*[self::button or self::a][normalize-space(.)=${JSON.stringify(text)}]`;
  // Wait for the screen that holds it; the interface draws asynchronously.
  await waitFor(
    session,
    `document.evaluate(${JSON.stringify(xpath)}, document, null, 9, null).singleNodeValue`,
  );
  const element = (await post('/element', { using: 'xpath', value: xpath })) as Record<string, string>;
  await post(`/element/${Object.values(element)[0]}/click`, {});
}

/** Waits until the page expression `condition` is truthy and returns its value. */
function waitFor<T>(session: Session, condition: string): Promise<T> {
  return session.executeAsync<T>(
    `const done = arguments[0];
     const check = () => { const value = (${condition}); value ? done(value) : setTimeout(check, 50); };
     check();`,
  );
}

describe('Google sign-in in the desktop program', () => {
  let google: FakeGoogle;
  let api: RunningServer;
  let home: FollowingBrowserHome;
  let driver: WebDriver;
  let session: Session;
  let clientId: string;

  beforeAll(async () => {
    clientId = builtClientId();
    await ensureFree(BUILT_API_ADDRESS.host, BUILT_API_ADDRESS.port, 'the test API server');
    await ensureFree('127.0.0.1', LISTENER_PORT, 'the sign-in listener');
    google = await startFakeGoogle(clientId, grace);
    api = await startServer({
      args: [
        '--listen',
        `${BUILT_API_ADDRESS.host}:${BUILT_API_ADDRESS.port}`,
        '--google-client-id',
        clientId,
        '--google-token-url',
        google.tokenUrl,
        '--google-jwks-url',
        google.jwksUrl,
      ],
    });
    home = new FollowingBrowserHome(google.origin);
    driver = await WebDriver.start(home.env);
    session = await driver.launchVeltra();
    await session.setTimeouts({ script: 60_000 });
  });

  afterAll(async () => {
    await session?.close().catch(() => undefined);
    await driver?.stop();
    await api?.stop();
    await google?.stop();
    home?.remove();
  });

  it('walks onboarding to “Continue with Google” and lands in the frame as the Google user', async () => {
    await clickText(driver, session, 'I already have an account');
    await clickText(driver, session, 'Continue with Google');

    const card = await waitFor<string>(session, `document.querySelector('.user-mini')?.textContent`);
    expect(card).toContain(grace.name);
    expect(card).toContain(grace.email);
    expect(await session.execute('return location.hash;')).toBe('#/');

    // Two frames let the drawing reach the screen before it is captured.
    await session.executeAsync(
      'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));',
    );
    const png = await session.screenshot();
    const artifacts = join(buildDir(), 'artifacts');
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, 'google-signed-in.png'), png);
  });

  it('sent the browser to Google with the PKCE challenge, and Google redirected it to the listener, which showed the success page', async () => {
    const browsed = await home.browsed();
    const [authorization, redirect] = browsed.visited;
    expect(new URL(authorization).origin + new URL(authorization).pathname).toBe(
      `https://accounts.google.com${AUTHORIZATION_PATH}`,
    );
    expect(google.authorizations).toHaveLength(1);
    const query = google.authorizations[0];
    expect(query.get('client_id')).toBe(clientId);
    expect(query.get('redirect_uri')).toBe(`http://127.0.0.1:${LISTENER_PORT}`);
    expect(new URL(redirect).searchParams.get('state')).toBe(query.get('state'));

    expect(browsed.status).toBe(200);
    expect(browsed.page).toContain('You’re signed in');
  });

  it('had the server exchange the code once, with the verifier that matches the challenge', () => {
    // The fake Google answers 200 only when the verifier hashes to the challenge, the redirect
    // URI and client id match the authorization, and the code is fresh.
    expect(google.exchanges.map((exchange) => exchange.status)).toEqual([200]);
    expect(google.exchanges[0].fields).toMatchObject({
      grant_type: 'authorization_code',
      client_id: clientId,
      redirect_uri: `http://127.0.0.1:${LISTENER_PORT}`,
    });
  });
});
