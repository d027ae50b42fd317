// The built interface in Chromium against the real veltra-server: a user signed in by stored tokens sees
// the frame, and the palettes switch with the root's data-theme. Screenshots are kept as artefacts.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { startServer, type RunningServer } from '../support/server';
import { startStaticServer, type StaticServer } from '../support/static';

// The origin the interface was built to call; every request to it goes to the test's server instead.
const BUILT_API_ORIGIN = 'http://127.0.0.1:3000';
const ada = { name: 'Ada Lovelace', email: 'ada@example.com', password: 'analytical-engine-1843' };

let api: RunningServer;
let site: StaticServer;
let browser: Browser;
let context: BrowserContext;
let page: Page;
/** Status of every answer to the tasks list, in order. */
const taskListAnswers: number[] = [];

function artifactPath(name: string): string {
  const dir = process.env.VELTRA_BUILD_DIR;
  if (!dir) throw new Error('VELTRA_BUILD_DIR must name the build folder');
  return join(dir, 'artifacts', name);
}

async function signUp(baseUrl: string) {
  const response = await fetch(`${baseUrl}/api/auth/signup`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(ada),
  });
  expect(response.status).toBeLessThan(300);
  const { data } = (await response.json()) as { data: { accessToken: string; refreshToken: string } };
  return data;
}

beforeAll(async () => {
  site = await startStaticServer();
  api = await startServer({ corsOrigins: [site.origin] });
  browser = await launchChromium();
  const tokens = await signUp(api.baseUrl);

  context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.route(`${BUILT_API_ORIGIN}/**`, (route) =>
    route.continue({ url: api.baseUrl + route.request().url().slice(BUILT_API_ORIGIN.length) }),
  );
  await context.addInitScript((stored) => {
    localStorage.setItem('veltra.accessToken', stored.accessToken);
    localStorage.setItem('veltra.refreshToken', stored.refreshToken);
  }, tokens);
  page = await context.newPage();
  page.on('response', (response) => {
    if (new URL(response.url()).pathname === '/api/tasks') taskListAnswers.push(response.status());
  });
  const firstLoad = page.waitForResponse((response) => new URL(response.url()).pathname === '/api/tasks');
  await page.goto(`${site.origin}/#/`);
  await firstLoad;
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await api?.stop();
  await site?.stop();
});

async function setTheme(theme: 'light' | 'dark') {
  await page.evaluate((value) => document.documentElement.setAttribute('data-theme', value), theme);
}

function backgroundOf(selector: string): Promise<string> {
  return page.locator(selector).evaluate((element) => getComputedStyle(element).backgroundColor);
}

describe('signed-in frame in Chromium', () => {
  it('shows the sidebar with its links and the signed-in user, and reloads from the real server', async () => {
    const sidebar = page.getByRole('complementary');
    await sidebar.waitFor();
    const nav = sidebar.getByRole('navigation');
    for (const label of ['Today', 'Tasks', 'Goals', 'Habits', 'Review', 'Profile']) {
      expect(await nav.getByRole('link', { name: label, exact: true }).isVisible()).toBe(true);
    }
    expect(await nav.getByRole('link', { name: 'Today', exact: true }).getAttribute('aria-current')).toBe(
      'page',
    );
    expect(await sidebar.getByText(ada.name, { exact: true }).isVisible()).toBe(true);
    expect(await sidebar.getByText(ada.email, { exact: true }).isVisible()).toBe(true);

    const refresh = sidebar.getByRole('button', { name: 'Refresh workspace data' });
    await refresh.click();
    await sidebar.getByText('Refresh data', { exact: true }).waitFor();
    expect(taskListAnswers).toEqual([200, 200]);
  });

  it('recolours the page when the root switches between light and dark, and keeps a screenshot of each', async () => {
    await mkdir(artifactPath(''), { recursive: true });
    // The pictures show the frame at rest: no control under the pointer or holding the focus.
    await page.mouse.move(700, 500);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());

    await setTheme('light');
    const light = { body: await backgroundOf('body'), sidebar: await backgroundOf('.sidebar') };
    await page.screenshot({ path: artifactPath('frame-light.png') });

    await setTheme('dark');
    const dark = { body: await backgroundOf('body'), sidebar: await backgroundOf('.sidebar') };
    await page.screenshot({ path: artifactPath('frame-dark.png') });

    expect(light).toEqual({ body: 'rgb(245, 247, 251)', sidebar: 'rgb(255, 255, 255)' });
    expect(dark).toEqual({ body: 'rgb(13, 17, 26)', sidebar: 'rgb(21, 27, 38)' });
  });
});
