// A home of its own for the desktop program whose default browser (http and https) is
// followingBrowser.mjs: it follows a sign-in URL to the loopback listener like a real browser.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SCRIPT = fileURLToPath(new URL('./followingBrowser.mjs', import.meta.url));
const KINDS = ['http', 'https'];

/** What the browser ended on after following every redirect. */
export interface BrowsedPage {
  visited: string[];
  status: number;
  contentType: string | null;
  page: string;
}

export class FollowingBrowserHome {
  readonly root = mkdtempSync(join(tmpdir(), 'veltra-google-'));
  private readonly resultFile = join(this.root, 'browsed.json');

  /** `googleOrigin` is where requests for accounts.google.com go. */
  constructor(googleOrigin: string) {
    const applications = join(this.root, 'data', 'applications');
    const config = join(this.root, 'config');
    mkdirSync(applications, { recursive: true });
    mkdirSync(config, { recursive: true });
    writeFileSync(
      join(applications, 'veltra-following-browser.desktop'),
      [
        '[Desktop Entry]',
        'Type=Application',
        'Name=Following browser',
        `Exec=${process.execPath} ${SCRIPT} ${googleOrigin} ${this.resultFile} %u`,
        'NoDisplay=true',
        `MimeType=${KINDS.map((kind) => `x-scheme-handler/${kind};`).join('')}`,
        '',
      ].join('\n'),
    );
    writeFileSync(
      join(config, 'mimeapps.list'),
      [
        '[Default Applications]',
        ...KINDS.map((kind) => `x-scheme-handler/${kind}=veltra-following-browser.desktop`),
        '',
      ].join('\n'),
    );
  }

  get env(): Record<string, string> {
    return { XDG_DATA_HOME: join(this.root, 'data'), XDG_CONFIG_HOME: join(this.root, 'config') };
  }

  /** The page the browser received, once it has one (waits up to 30 s). */
  async browsed(): Promise<BrowsedPage> {
    for (let attempt = 0; attempt < 300 && !existsSync(this.resultFile); attempt++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    if (!existsSync(this.resultFile)) throw new Error('the default browser was never given a page');
    return JSON.parse(readFileSync(this.resultFile, 'utf8')) as BrowsedPage;
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }
}
