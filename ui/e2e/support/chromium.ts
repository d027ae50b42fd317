// Launches Debian's Chromium through playwright-core, headless and without any network chatter of its own.
import { chromium, type Browser } from 'playwright-core';

const CHROMIUM_BINARY = '/usr/bin/chromium';

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM_BINARY,
    // playwright adds --headless itself from this flag; the rest keep the run quiet and self-contained.
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}
