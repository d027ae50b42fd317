// Drives the real desktop program through WebKitWebDriver, speaking the W3C WebDriver protocol.
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const WEBDRIVER_BINARY = '/usr/bin/WebKitWebDriver';

export interface WindowRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A failure answered by the driver, with the protocol's error code. */
export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
  }
}

/** The build folder that holds `veltra` (set by CTest). */
export function buildDir(): string {
  const dir = process.env.VELTRA_BUILD_DIR;
  if (!dir) throw new Error('VELTRA_BUILD_DIR must name the build folder');
  return dir;
}

export function veltraBinary(): string {
  return join(buildDir(), 'veltra');
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

async function call<T>(baseUrl: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${baseUrl}${path}`, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json()) as { value: unknown };
  if (!response.ok) {
    const failure = payload.value as { error?: string; message?: string };
    throw new WebDriverError(failure?.error ?? String(response.status), failure?.message ?? '');
  }
  return payload.value as T;
}

/** One WebDriver session: one running copy of the program. */
export class Session {
  constructor(
    private readonly baseUrl: string,
    readonly id: string,
  ) {}

  private call<T>(method: string, path: string, body?: unknown): Promise<T> {
    return call<T>(this.baseUrl, method, `/session/${this.id}${path}`, body);
  }

  navigate(url: string): Promise<void> {
    return this.call<null>('POST', '/url', { url }).then(() => undefined);
  }

  url(): Promise<string> {
    return this.call('GET', '/url');
  }

  title(): Promise<string> {
    return this.call('GET', '/title');
  }

  /** Runs `script` as a function body in the page; `arguments` holds `args`. */
  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** Like `execute`, finishing when the script calls its last argument with the result. */
  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.call('POST', '/execute/async', { script, args });
  }

  /** Sets the page-load and script time limits in milliseconds. */
  setTimeouts(timeouts: { script?: number; pageLoad?: number }): Promise<void> {
    return this.call<null>('POST', '/timeouts', timeouts).then(() => undefined);
  }

  windowRect(): Promise<WindowRect> {
    return this.call('GET', '/window/rect');
  }

  setWindowRect(rect: Partial<WindowRect>): Promise<WindowRect> {
    return this.call('POST', '/window/rect', rect);
  }

  /** Clicks the first element matching the CSS selector, as a person would. */
  async click(selector: string): Promise<void> {
    const element = await this.call<Record<string, string>>('POST', '/element', {
      using: 'css selector',
      value: selector,
    });
    const id = Object.values(element)[0];
    await this.call<null>('POST', `/element/${id}/click`, {});
  }

  /** Whether an element matches the CSS selector. */
  async has(selector: string): Promise<boolean> {
    try {
      await this.call('POST', '/element', { using: 'css selector', value: selector });
      return true;
    } catch (error) {
      if (error instanceof WebDriverError && error.code === 'no such element') return false;
      throw error;
    }
  }

  /** A PNG of the window's web view. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.call<string>('GET', '/screenshot'), 'base64');
  }

  /** Ends the session, which closes the window and with it the program. */
  close(): Promise<void> {
    return call<null>(this.baseUrl, 'DELETE', `/session/${this.id}`).then(() => undefined);
  }
}

/** A running WebKitWebDriver; the program it starts inherits `env`. */
export class WebDriver {
  private constructor(
    private readonly process: ChildProcess,
    readonly baseUrl: string,
  ) {}

  static async start(env: Record<string, string> = {}): Promise<WebDriver> {
    const port = await freePort();
    // Compositing stays on although it costs memory: without it the driver's screenshots
    // never complete.
    const child = spawn(WEBDRIVER_BINARY, [`--port=${port}`], {
      env: {
        ...process.env,
        NO_AT_BRIDGE: '1',
        ...env,
      },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const driver = new WebDriver(child, `http://127.0.0.1:${port}`);
    await driver.waitUntilReady();
    return driver;
  }

  private async waitUntilReady(): Promise<void> {
    for (let attempt = 0; attempt < 200; attempt++) {
      if (this.process.exitCode !== null) throw new Error('WebKitWebDriver stopped while starting');
      try {
        const status = await call<{ ready: boolean }>(this.baseUrl, 'GET', '/status');
        if (status.ready) return;
      } catch {
        // not listening yet
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('WebKitWebDriver did not become ready');
  }

  /** Starts a copy of the desktop program with its automation switch and drives it. */
  async launchVeltra(): Promise<Session> {
    const session = await call<{ sessionId: string }>(this.baseUrl, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'Veltra',
          'webkitgtk:browserOptions': { binary: veltraBinary(), args: ['--automation'] },
        },
      },
    });
    return new Session(this.baseUrl, session.sessionId);
  }

  async stop(): Promise<void> {
    if (this.process.exitCode !== null) return;
    const exited = new Promise((resolve) => this.process.once('exit', resolve));
    this.process.kill('SIGTERM');
    await exited;
  }
}

const OPENED_KINDS = ['http', 'https', 'mailto', 'tel'];

/**
 * A home of its own for the program: an empty data folder, and a stand-in default browser
 * (for http, https, mailto and tel) that only writes down each address it is given.
 */
export class DesktopHome {
  readonly root = mkdtempSync(join(tmpdir(), 'veltra-desktop-'));
  private readonly openedFile = join(this.root, 'opened.txt');

  constructor() {
    const applications = join(this.root, 'data', 'applications');
    const config = join(this.root, 'config');
    mkdirSync(applications, { recursive: true });
    mkdirSync(config, { recursive: true });
    const recorder = join(this.root, 'record-url');
    writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${this.openedFile}'\n`);
    chmodSync(recorder, 0o755);
    writeFileSync(
      join(applications, 'veltra-test-browser.desktop'),
      [
        '[Desktop Entry]',
        'Type=Application',
        'Name=Address recorder',
        `Exec=${recorder} %u`,
        'NoDisplay=true',
        `MimeType=${OPENED_KINDS.map((kind) => `x-scheme-handler/${kind};`).join('')}`,
        '',
      ].join('\n'),
    );
    writeFileSync(
      join(config, 'mimeapps.list'),
      [
        '[Default Applications]',
        ...OPENED_KINDS.map((kind) => `x-scheme-handler/${kind}=veltra-test-browser.desktop`),
        '',
      ].join('\n'),
    );
  }

  get env(): Record<string, string> {
    return { XDG_DATA_HOME: join(this.root, 'data'), XDG_CONFIG_HOME: join(this.root, 'config') };
  }

  /** The addresses the stand-in browser was given, in order. */
  openedUrls(): string[] {
    if (!existsSync(this.openedFile)) return [];
    return readFileSync(this.openedFile, 'utf8').split('\n').filter(Boolean);
  }

  /** Waits until the stand-in browser has been given `count` addresses (or 20 s pass). */
  async waitForOpened(count: number): Promise<string[]> {
    for (let attempt = 0; attempt < 200 && this.openedUrls().length < count; attempt++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return this.openedUrls();
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }
}
