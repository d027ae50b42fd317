import { afterEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_MISSING_TEXT, invoke, openUrl } from './bridge';

function installBridge(invokeImpl: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
  const spy = vi.fn(invokeImpl);
  window.__veltra = { invoke: spy };
  return spy;
}

afterEach(() => {
  delete window.__veltra;
});

describe('invoke', () => {
  it('passes the name and argument record through and completes with the host’s result', async () => {
    const host = installBridge(async () => ({ code: 'c1', state: 's1' }));
    await expect(invoke('listen_google_oauth')).resolves.toEqual({ code: 'c1', state: 's1' });
    expect(host).toHaveBeenCalledWith('listen_google_oauth', {});
  });

  it.each([
    ['a bare string', 'Unknown command', 'Unknown command'],
    ['an Error', new Error('Port in use'), 'Port in use'],
    ['a number', 7, '7'],
  ])('rejects with a bare string when the host rejects with %s', async (_case, failure, expected) => {
    installBridge(() => Promise.reject(failure));
    const rejection = await invoke('open_url', { url: 'file:///etc/passwd' }).catch(
      (value: unknown) => value,
    );
    expect(rejection).toBe(expected);
  });

  it('rejects with a bare string when no bridge was injected', async () => {
    const rejection = await invoke('open_url', { url: 'https://example.com' }).catch(
      (value: unknown) => value,
    );
    expect(rejection).toBe(BRIDGE_MISSING_TEXT);
  });
});

describe('openUrl', () => {
  it('asks the host’s URL opener for the address', async () => {
    const host = installBridge(async () => null);
    await openUrl('https://example.com/help');
    expect(host).toHaveBeenCalledWith('open_url', { url: 'https://example.com/help' });
  });
});
