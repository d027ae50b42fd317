// E-mail sign-up and sign-in end to end: the built interface in Chromium against the real
// veltra-server, from a fresh start through onboarding to the frame, and back in after the
// stored tokens are gone.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { startServer, type RunningServer } from '../support/server';
import { startStaticServer, type StaticServer } from '../support/static';

// The origin the interface was built to call; every request to it goes to the test's server instead.
const BUILT_API_ORIGIN = 'http://127.0.0.1:3000';
const katherine = {
  name: ' Katherine Johnson ',
  email: 'katherine@example.com',
  password: ' trajectory 1962 ',
};

let api: RunningServer;
let site: StaticServer;
let browser: Browser;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  site = await startStaticServer();
  api = await startServer({ corsOrigins: [site.origin] });
  browser = await launchChromium();
  context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.route(`${BUILT_API_ORIGIN}/**`, (route) =>
    route.continue({ url: api.baseUrl + route.request().url().slice(BUILT_API_ORIGIN.length) }),
  );
  page = await context.newPage();
});

afterAll(async () => {
  await context?.close();
  await browser?.close();
  await api?.stop();
  await site?.stop();
});

/** A fresh start of the interface without a session: the stored tokens are gone, nothing else. */
async function restartSignedOut() {
  await page.evaluate(() => {
    localStorage.removeItem('veltra.accessToken');
    localStorage.removeItem('veltra.refreshToken');
  });
  await page.goto(`${site.origin}/#/`);
  await page.reload();
}

function userCard() {
  return page.locator('.user-mini');
}

describe('e-mail sign-up and sign-in against the real server', () => {
  it('takes a new user from onboarding through sign-up into the frame', async () => {
    await page.goto(`${site.origin}/#/`);
    await page.getByRole('button', { name: 'Continue' }).click();
    await expect.poll(() => page.url()).toContain('#/signup');

    await page.getByLabel('Name').fill(katherine.name);
    await page.getByLabel('Email').fill(katherine.email);
    await page.getByLabel('Password', { exact: true }).fill(katherine.password);
    await page.getByRole('button', { name: 'Create account' }).click();

    await userCard().getByText(katherine.email).waitFor();
    // The name went to the server with its spaces; the frame shows what the server stored.
    expect(await userCard().locator('strong').textContent()).toBe(katherine.name);
    expect(new URL(page.url()).hash).toBe('#/');
  });

  it('signs the same user in with e-mail and password after a fresh start without tokens', async () => {
    await restartSignedOut();
    await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
    expect(new URL(page.url()).hash).toBe('#/login');

    await page.getByLabel('Email').fill(`  ${katherine.email}  `);
    await page.getByLabel('Password', { exact: true }).fill(katherine.password);
    await page.getByRole('button', { name: 'Sign in' }).click();

    await userCard().getByText(katherine.email).waitFor();
    const stored = await page.evaluate(() => localStorage.getItem('veltra.refreshToken'));
    expect(stored).toBeTruthy();
  });

  it('shows the server’s message for a wrong password and stays signed out', async () => {
    await restartSignedOut();
    await page.getByLabel('Email').fill(katherine.email);
    // The right password without its spaces is a different password.
    await page.getByLabel('Password', { exact: true }).fill(katherine.password.trim());
    await page.getByRole('button', { name: 'Sign in' }).click();

    const error = page.locator('.form-error');
    await error.waitFor();
    expect(await error.textContent()).toBe('Incorrect email or password.');
    expect(new URL(page.url()).hash).toBe('#/login');
    expect(await page.evaluate(() => localStorage.getItem('veltra.accessToken'))).toBeNull();
  });
});
