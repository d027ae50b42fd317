// The real desktop program under a virtual display: its window, the embedded interface, the
// command bridge with the URL opener, the content security policy and the web view's storage.
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildDir, DesktopHome, WebDriver, type Session } from '../support/webdriver';

interface Settled {
  fulfilled: boolean;
  type: string;
  value: unknown;
}

// Calls window.__veltra.invoke in the page and reports how its promise settled.
function invoke(session: Session, name: string, args: Record<string, unknown>): Promise<Settled> {
  return session.executeAsync<Settled>(
    `const [name, args, done] = arguments;
     window.__veltra.invoke(name, args).then(
       (value) => done({ fulfilled: true, type: typeof value, value }),
       (reason) => done({ fulfilled: false, type: typeof reason, value: String(reason) }));`,
    name,
    args,
  );
}

describe('the desktop program', () => {
  let home: DesktopHome;
  let driver: WebDriver;
  let session: Session;

  beforeAll(async () => {
    home = new DesktopHome();
    driver = await WebDriver.start(home.env);
    session = await driver.launchVeltra();
    await session.setTimeouts({ script: 20_000 });
  });

  afterAll(async () => {
    await session?.close().catch(() => undefined);
    await driver?.stop();
    home?.remove();
  });

  it('opens the window “Veltra” centred at 1280 × 800, drawing the interface', async () => {
    expect(await session.title()).toBe('Veltra');
    const rect = await session.windowRect();
    const screen = await session.execute<{ width: number; height: number }>(
      'return { width: screen.width, height: screen.height };',
    );
    expect(rect).toEqual({
      x: (screen.width - 1280) / 2,
      y: (screen.height - 800) / 2,
      width: 1280,
      height: 800,
    });

    const drawn = await session.executeAsync<boolean>(
      `const done = arguments[0];
       // Once the interface has drawn into #root, two frames let the drawing reach the screen.
       const painted = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
       const check = () => (document.getElementById('root').childElementCount > 0 ? painted() : setTimeout(check, 50));
       check();`,
    );
    expect(drawn).toBe(true);
    const png = await session.screenshot();
    expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
    const artifacts = join(buildDir(), 'artifacts');
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, 'desktop-window.png'), png);
  });

  it('cannot be made smaller than 1100 × 700', async () => {
    await session.setWindowRect({ width: 800, height: 500 });
    const rect = await session.windowRect();
    expect({ width: rect.width, height: rect.height }).toEqual({ width: 1100, height: 700 });
    await session.setWindowRect({ width: 1280, height: 800 });
  });

  it('answers a path that names no file, such as /habits, with the root document', async () => {
    await session.navigate('veltra://localhost/habits');
    // The interface routes by the fragment, so only the path before it is ours to check.
    expect(await session.execute('return location.origin + location.pathname;')).toBe(
      'veltra://localhost/habits',
    );
    expect(await session.title()).toBe('Veltra');
    expect(await session.has('div#root')).toBe(true);
    expect(await session.has('link[rel="icon"][href="/icon.png?v=20261010"]')).toBe(true);
  });

  it('refuses an operation it does not offer with a bare text', async () => {
    const result = await invoke(session, 'nope', {});
    expect(result.fulfilled).toBe(false);
    expect(result.type).toBe('string');
    expect(result.value).toContain('nope');
  });

  it('opens web, mail and phone addresses in the default browser and refuses any other', async () => {
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)']) {
      const refused = await invoke(session, 'open_url', { url });
      expect(refused).toMatchObject({ fulfilled: false, type: 'string' });
    }
    const allowed = [
      'https://example.com/a?b=c&d=e',
      'http://example.com/',
      'mailto:ada@example.com',
      'tel:+15551234',
    ];
    for (const url of allowed) {
      expect(await invoke(session, 'open_url', { url })).toEqual({
        fulfilled: true,
        type: 'object',
        value: null,
      });
    }
    expect(await home.waitForOpened(allowed.length)).toEqual(allowed);
  });

  it('hands links meant for a new window to the default browser and stays on the page', async () => {
    const before = home.openedUrls().length;
    await session.navigate('veltra://localhost/');
    await session.execute(
      `window.stillThisDocument = true;
       const link = document.createElement('a');
       link.href = 'https://example.com/linked';
       link.target = '_blank';
       link.textContent = 'A link for a new window';
       const button = document.createElement('button');
       button.textContent = 'A script opening a window';
       button.onclick = () => window.open('https://example.com/scripted');
       document.body.prepend(link, button);`,
    );
    await session.click('a[target="_blank"]');
    await session.click('button');
    expect((await home.waitForOpened(before + 2)).slice(before)).toEqual([
      'https://example.com/linked',
      'https://example.com/scripted',
    ]);
    expect(await session.execute('return [location.pathname, window.stillThisDocument];')).toEqual([
      '/',
      true,
    ]);
  });

  it('blocks a fetch to an origin the policy does not list, and lets the API origin through', async () => {
    let requests = 0;
    const unlisted = createServer((_request, response) => {
      requests += 1;
      response.writeHead(200, { 'Access-Control-Allow-Origin': '*' }).end('reached');
    });
    await new Promise<void>((resolve) => unlisted.listen(0, '127.0.0.1', resolve));
    const port = (unlisted.address() as AddressInfo).port;
    try {
      const outcome = await session.executeAsync<{ unlisted: string; violations: string[] }>(
        `const [port, done] = arguments;
         const violations = [];
         document.addEventListener('securitypolicyviolation', (event) =>
           violations.push(event.effectiveDirective + ' ' + event.blockedURI));
         const settle = (request) => request.then(() => 'answered', () => 'rejected');
         (async () => {
           await settle(fetch('http://localhost:3000/api/health'));
           await settle(fetch('http://127.0.0.1:3000/api/health'));
           const unlisted = await settle(fetch('http://127.0.0.1:' + port + '/probe'));
           while (violations.length === 0) await new Promise((resolve) => setTimeout(resolve, 20));
           done({ unlisted, violations });
         })();`,
        port,
      );
      expect(outcome).toEqual({
        unlisted: 'rejected',
        violations: [`connect-src http://127.0.0.1:${port}/probe`],
      });
      expect(requests).toBe(0);
    } finally {
      unlisted.close();
    }
  });

  it('keeps what the interface stored after the program is closed and started again', async () => {
    await session.execute(`localStorage.setItem('veltra.restartProbe', 'still here');`);
    await session.close();
    session = await driver.launchVeltra();
    expect(await session.execute(`return localStorage.getItem('veltra.restartProbe');`)).toBe('still here');
  });
});
