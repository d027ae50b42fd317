// Calls into the desktop shell's native operations through the bridge it injects at document start.

interface VeltraBridge {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __veltra?: VeltraBridge;
  }
}

export const BRIDGE_MISSING_TEXT = 'The desktop bridge is not available.';

// The shell rejects with a bare string; anything else is reduced to one so that every native failure
// looks the same to the screens (and reads "Something went wrong" there).
function bareValue(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

/** Runs a native operation; a failure, including a missing bridge in a plain browser, rejects with a string. */
export function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = window.__veltra;
  if (!bridge) return Promise.reject(BRIDGE_MISSING_TEXT);
  try {
    return bridge.invoke(name, args).then(
      (result) => result as T,
      (failure: unknown) => Promise.reject(bareValue(failure)),
    );
  } catch (failure) {
    return Promise.reject(bareValue(failure));
  }
}

/** Opens an http, https, mailto or tel address in the default browser. */
export function openUrl(url: string): Promise<void> {
  return invoke<void>('open_url', { url }).then(() => undefined);
}
