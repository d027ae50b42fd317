// The interface's one channel to the API server: the token pair, the request pipeline and the account operations.
import { apiBaseUrl, normalizeBaseUrl } from './config';

export const ACCESS_TOKEN_KEY = 'veltra.accessToken';
export const REFRESH_TOKEN_KEY = 'veltra.refreshToken';
export const REQUEST_TIME_LIMIT_MS = 15_000;
export const TIMEOUT_TEXT = 'The server took too long to respond.';
export const REQUEST_FAILED_TEXT = 'Request failed';

const AUTH_PATH_PREFIX = '/api/auth/';
const JSON_CONTENT_TYPE = 'application/json';

export interface RequestOptions {
  method?: string;
  body?: string;
  headers?: Record<string, string>;
}

/** The signed-in account; members beyond these three are kept as the server sent them. */
export interface User {
  name?: string;
  email: string;
  avatarUrl?: string;
  [member: string]: unknown;
}

export interface AuthResponse {
  accessToken: string;
  refreshToken: string;
  user: User;
}

export type TokenStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface SessionStoreOptions {
  baseUrl?: string;
  fetch?: (input: string, init: RequestInit) => Promise<Response>;
  storage?: TokenStorage;
  timers?: Timers;
  randomUUID?: () => string;
}

// The defaults look the globals up on every call so that test doubles installed later still apply.
const globalTimers: Timers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isSuccess(status: number): boolean {
  return status >= 200 && status <= 299;
}

/** The payload of a successful answer: the `data` member when the body is an object that has one. */
export function unwrapEnvelope(body: unknown): unknown {
  return isRecord(body) && Object.hasOwn(body, 'data') ? body.data : body;
}

/** The text to show for an unsuccessful answer's parsed body. */
export function extractErrorText(body: unknown): string {
  if (isRecord(body)) {
    const { error, message } = body;
    if (typeof error === 'string') return error;
    if (isRecord(error) && Object.hasOwn(error, 'message')) return String(error.message);
    if (typeof message === 'string') return message;
  }
  return REQUEST_FAILED_TEXT;
}

function parseBody(text: string): unknown {
  return text === '' ? undefined : JSON.parse(text);
}

// Storing "undefined" as a token would leave a session that can never work, so an answer without
// both tokens is refused instead of stored.
function readTokenPair(value: unknown): { accessToken: string; refreshToken: string } {
  if (isRecord(value) && typeof value.accessToken === 'string' && typeof value.refreshToken === 'string') {
    return { accessToken: value.accessToken, refreshToken: value.refreshToken };
  }
  throw new Error(REQUEST_FAILED_TEXT);
}

/** One attempt's time limit: cancels the fetch and turns whatever the cancellation reports into the time-out text. */
class AttemptTimer {
  readonly controller = new AbortController();
  private handle: unknown;
  private expired = false;

  constructor(private readonly timers: Timers) {
    this.handle = timers.setTimeout(() => {
      this.expired = true;
      this.controller.abort();
    }, REQUEST_TIME_LIMIT_MS);
  }

  /** Settles with `work`, or fails with the time-out text once the limit has passed, whichever comes first. */
  guard<T>(work: Promise<T>): Promise<T> {
    const signal = this.controller.signal;
    return new Promise<T>((resolve, reject) => {
      const onAbort = () => reject(new Error(TIMEOUT_TEXT));
      if (this.expired) {
        work.catch(() => undefined);
        onAbort();
        return;
      }
      signal.addEventListener('abort', onAbort, { once: true });
      work.then(
        (value) => {
          signal.removeEventListener('abort', onAbort);
          resolve(value);
        },
        (failure: unknown) => {
          signal.removeEventListener('abort', onAbort);
          reject(this.expired ? new Error(TIMEOUT_TEXT) : failure);
        },
      );
    });
  }

  stop(): void {
    this.timers.clearTimeout(this.handle);
  }
}

/** Holds the token pair (memory and storage) and carries every request to the API server. */
export class SessionStore {
  private accessToken: string | null;
  private refreshToken: string | null;
  private refreshing: Promise<boolean> | null = null;

  private readonly baseUrl: string;
  private readonly fetchFn: (input: string, init: RequestInit) => Promise<Response>;
  private readonly storage: TokenStorage;
  private readonly timers: Timers;
  private readonly randomUUID: () => string;

  constructor(options: SessionStoreOptions = {}) {
    this.baseUrl = options.baseUrl === undefined ? apiBaseUrl : normalizeBaseUrl(options.baseUrl);
    this.fetchFn = options.fetch ?? ((input, init) => fetch(input, init));
    this.storage = options.storage ?? localStorage;
    this.timers = options.timers ?? globalTimers;
    this.randomUUID = options.randomUUID ?? (() => crypto.randomUUID());
    // An empty stored token is no token: it must neither start a session nor be sent back at sign-out.
    this.accessToken = this.storage.getItem(ACCESS_TOKEN_KEY) || null;
    this.refreshToken = this.storage.getItem(REFRESH_TOKEN_KEY) || null;
  }

  hasSession(): boolean {
    return Boolean(this.accessToken) || Boolean(this.refreshToken);
  }

  getRefreshToken(): string | null {
    return this.refreshToken;
  }

  setTokens(accessToken: string, refreshToken: string): void {
    this.accessToken = accessToken;
    this.refreshToken = refreshToken;
    this.storage.setItem(ACCESS_TOKEN_KEY, accessToken);
    this.storage.setItem(REFRESH_TOKEN_KEY, refreshToken);
  }

  clearTokens(): void {
    this.accessToken = null;
    this.refreshToken = null;
    this.storage.removeItem(ACCESS_TOKEN_KEY);
    this.storage.removeItem(REFRESH_TOKEN_KEY);
  }

  /** Buys a new token pair; callers that arrive while an exchange runs share its outcome. */
  refresh(): Promise<boolean> {
    if (this.refreshing) return this.refreshing;
    const exchange = this.exchangeRefreshToken().finally(() => {
      this.refreshing = null;
    });
    this.refreshing = exchange;
    return exchange;
  }

  async request<T = unknown>(path: string, options: RequestOptions = {}, allowRefresh = true): Promise<T> {
    const needsIdempotencyKey = options.method !== undefined && options.method !== 'GET';
    const attempt = new AttemptTimer(this.timers);
    try {
      const response = await attempt.guard(
        this.fetchFn(this.baseUrl + path, {
          method: options.method,
          body: options.body,
          headers: this.headersFor(options, needsIdempotencyKey),
          signal: attempt.controller.signal,
        }),
      );
      // The first attempt's limit keeps running during the refresh: a refresh that settles after it
      // has passed ends this call with the time-out text when reading the body below.
      if (response.status === 401 && allowRefresh && !path.startsWith(AUTH_PATH_PREFIX)) {
        if (await this.refresh()) {
          attempt.stop();
          return await this.request<T>(path, options, false);
        }
      }
      const body = parseBody(await attempt.guard(response.text()));
      if (!isSuccess(response.status)) throw new Error(extractErrorText(body));
      return unwrapEnvelope(body) as T;
    } finally {
      attempt.stop();
    }
  }

  private headersFor(options: RequestOptions, needsIdempotencyKey: boolean): [string, string][] {
    const headers: [string, string][] = [['Content-Type', JSON_CONTENT_TYPE]];
    if (this.accessToken) headers.push(['Authorization', `Bearer ${this.accessToken}`]);
    if (needsIdempotencyKey) headers.push(['x-idempotency-key', this.randomUUID()]);
    // Header names are case-insensitive; a caller's header takes the place of a default one so
    // that fetch does not join the two values.
    for (const [name, value] of Object.entries(options.headers ?? {})) {
      const index = headers.findIndex(([existing]) => existing.toLowerCase() === name.toLowerCase());
      if (index === -1) headers.push([name, value]);
      else headers[index] = [name, value];
    }
    return headers;
  }

  private async exchangeRefreshToken(): Promise<boolean> {
    const refreshToken = this.refreshToken;
    if (!refreshToken) return false;
    // Deliberately outside `request`: no Authorization header, no idempotency key and no time limit.
    const response = await this.fetchFn(`${this.baseUrl}/api/auth/refresh`, {
      method: 'POST',
      headers: [['Content-Type', JSON_CONTENT_TYPE]],
      body: JSON.stringify({ refreshToken }),
    });
    if (!isSuccess(response.status)) {
      this.clearTokens();
      return false;
    }
    const pair = readTokenPair(unwrapEnvelope(JSON.parse(await response.text())));
    this.setTokens(pair.accessToken, pair.refreshToken);
    return true;
  }
}

/** The account operations; each is one call of the request pipeline. */
export class AuthService {
  constructor(private readonly session: SessionStore) {}

  login(email: string, password: string): Promise<AuthResponse> {
    return this.signIn('/api/auth/login', { email, password });
  }

  signup(name: string, email: string, password: string): Promise<AuthResponse> {
    return this.signIn('/api/auth/signup', { name, email, password });
  }

  googleDesktop(code: string, codeVerifier: string): Promise<AuthResponse> {
    return this.signIn('/api/auth/google/desktop', { code, codeVerifier });
  }

  me(): Promise<User> {
    return this.session.request<User>('/api/auth/me');
  }

  async logout(): Promise<void> {
    try {
      await this.session.request('/api/auth/logout', {
        method: 'POST',
        body: JSON.stringify({ refreshToken: this.session.getRefreshToken() ?? null }),
      });
    } finally {
      this.session.clearTokens();
    }
  }

  private async signIn(path: string, payload: Record<string, string>): Promise<AuthResponse> {
    const answer = await this.session.request<AuthResponse>(path, {
      method: 'POST',
      body: JSON.stringify(payload),
    });
    const pair = readTokenPair(answer);
    this.session.setTokens(pair.accessToken, pair.refreshToken);
    return answer;
  }
}
