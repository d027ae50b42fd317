import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  ACCESS_TOKEN_KEY,
  AuthService,
  REFRESH_TOKEN_KEY,
  SessionStore,
  TIMEOUT_TEXT,
  unwrapEnvelope,
} from './session';

const BASE = 'http://api.test';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

interface SentRequest {
  url: string;
  init: RequestInit;
  headers: [string, string][];
  answer(status: number, body?: string): void;
  fail(failure: unknown): void;
}

function response(status: number, body: string): Response {
  return { status, ok: status >= 200 && status <= 299, text: () => Promise.resolve(body) } as Response;
}

/** A fetch whose requests wait until the test answers them; an aborted request rejects as a browser's does. */
function fakeFetch() {
  const sent: SentRequest[] = [];
  const fetch = vi.fn(
    (url: string, init: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        sent.push({
          url,
          init,
          headers: (init.headers ?? []) as [string, string][],
          answer: (status, body = '') => resolve(response(status, body)),
          fail: reject,
        });
        init.signal?.addEventListener('abort', () =>
          reject(new DOMException('This operation was aborted', 'AbortError')),
        );
      }),
  );
  return { fetch, sent };
}

// Lets every pending promise chain run to its next wait on the fake server.
const settle = () => new Promise<void>((resolve) => setImmediate(resolve));

function storeWith(tokens: { access?: string; refresh?: string } = {}, randomUUID?: () => string) {
  if (tokens.access !== undefined) localStorage.setItem(ACCESS_TOKEN_KEY, tokens.access);
  if (tokens.refresh !== undefined) localStorage.setItem(REFRESH_TOKEN_KEY, tokens.refresh);
  const server = fakeFetch();
  const session = new SessionStore({ baseUrl: BASE, fetch: server.fetch, randomUUID });
  return { session, ...server };
}

/** Sends one request and answers it, returning the call's outcome. */
async function roundTrip(status: number, body: string, path = '/api/tasks') {
  const { session, sent } = storeWith();
  const outcome = session.request(path).then(
    (value) => ({ value }),
    (failure: unknown) => ({ failure }),
  );
  await settle();
  sent[0].answer(status, body);
  return outcome;
}

afterEach(() => {
  vi.useRealTimers();
});

describe('request headers', () => {
  it.each([
    {
      name: 'a request without a method carries only the content type when no token is held',
      tokens: {},
      options: {},
      expected: [['Content-Type', 'application/json']],
    },
    {
      name: 'a GET carries the bearer token but no idempotency key',
      tokens: { access: 'a1' },
      options: { method: 'GET' },
      expected: [
        ['Content-Type', 'application/json'],
        ['Authorization', 'Bearer a1'],
      ],
    },
    {
      name: 'a DELETE without a body carries content type, bearer token and idempotency key in that order',
      tokens: { access: 'a1' },
      options: { method: 'DELETE' },
      expected: [
        ['Content-Type', 'application/json'],
        ['Authorization', 'Bearer a1'],
        ['x-idempotency-key', 'key-1'],
      ],
    },
    {
      name: 'a caller header replaces the default of the same name in its place and extra ones follow',
      tokens: { access: 'a1' },
      options: { method: 'POST', headers: { 'content-type': 'text/plain', 'x-extra': 'yes' } },
      expected: [
        ['content-type', 'text/plain'],
        ['Authorization', 'Bearer a1'],
        ['x-idempotency-key', 'key-1'],
        ['x-extra', 'yes'],
      ],
    },
  ])('$name', async ({ tokens, options, expected }) => {
    const { session, sent } = storeWith(tokens, () => 'key-1');
    void session.request('/api/tasks', options);
    await settle();
    expect(sent[0].headers).toEqual(expected);
  });

  it('gives every non-GET request its own random version-4 idempotency key', async () => {
    const { session, sent } = storeWith();
    void session.request('/api/tasks', { method: 'POST', body: '{}' });
    void session.request('/api/tasks', { method: 'POST', body: '{}' });
    await settle();
    const keys = sent.map((request) => new Map(request.headers).get('x-idempotency-key'));
    expect(keys[0]).toMatch(UUID_V4);
    expect(keys[1]).toMatch(UUID_V4);
    expect(keys[0]).not.toBe(keys[1]);
  });

  it.each([
    ['http://api.test/', 'http://api.test/api/tasks?done=1'],
    ['http://api.test//', 'http://api.test//api/tasks?done=1'],
    ['http://api.test:3000', 'http://api.test:3000/api/tasks?done=1'],
  ])('with base URL %s requests go to %s', async (baseUrl, expected) => {
    const { fetch, sent } = fakeFetch();
    void new SessionStore({ baseUrl, fetch }).request('/api/tasks?done=1');
    await settle();
    expect(sent[0].url).toBe(expected);
  });
});

describe('answers', () => {
  it.each([
    ['an empty body', '', undefined],
    ['a JSON array', '[1,2]', [1, 2]],
    ['a data member of null', '{"data":null}', null],
    ['data beside other members', '{"data":{"id":"t1"},"meta":1}', { id: 't1' }],
    ['an object without data', '{"id":"t1"}', { id: 't1' }],
    ['a bare text', '"ok"', 'ok'],
  ])('a successful answer with %s completes with the unwrapped payload', async (_case, body, expected) => {
    expect(await roundTrip(200, body)).toEqual({ value: expected });
  });

  it('unwraps only objects that own a data member', () => {
    expect(unwrapEnvelope([{ data: 1 }])).toEqual([{ data: 1 }]);
    expect(unwrapEnvelope(null)).toBeNull();
    expect(unwrapEnvelope({ data: 0 })).toBe(0);
  });

  it.each([
    [
      'error text before message',
      400,
      '{"error":"Title is required","message":"Bad request"}',
      'Title is required',
    ],
    ['the message of an error object', 422, '{"error":{"message":"Too long"}}', 'Too long'],
    ['an error object message that is not text', 500, '{"error":{"message":42}}', '42'],
    ['an error object without message', 500, '{"error":{"code":"E1"}}', 'Request failed'],
    [
      'a top-level message after an error object without one',
      409,
      '{"error":{},"message":"Conflict"}',
      'Conflict',
    ],
    ['a message alone', 404, '{"message":"Not found"}', 'Not found'],
    ['an empty body', 500, '', 'Request failed'],
    ['a JSON array', 400, '["bad"]', 'Request failed'],
    ['an object without these members', 403, '{"reason":"no"}', 'Request failed'],
  ])('an unsuccessful answer with %s fails with its text', async (_case, status, body, expected) => {
    const outcome = await roundTrip(status, body);
    expect(outcome).toEqual({ failure: new Error(expected) });
  });

  it.each([502, 200])(
    'a status %i answer that is an HTML page fails with the JSON parser’s message',
    async (status) => {
      const page = '<html><body>Bad gateway</body></html>';
      const parserMessage = (() => {
        try {
          JSON.parse(page);
        } catch (failure) {
          return (failure as Error).message;
        }
      })();
      const outcome = await roundTrip(status, page);
      expect(outcome).toEqual({ failure: expect.objectContaining({ message: parserMessage }) });
      expect(parserMessage).not.toBe('Request failed');
    },
  );

  it('passes a transport failure to the caller unchanged', async () => {
    const { session, sent } = storeWith({ access: 'a1' });
    const outcome = session.request('/api/tasks');
    await settle();
    const failure = new TypeError('Load failed');
    sent[0].fail(failure);
    await expect(outcome).rejects.toBe(failure);
    expect(session.hasSession()).toBe(true);
  });
});

describe('time limit', () => {
  it('fails an attempt that has no answer after 15 seconds with the time-out text', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { session, sent } = storeWith();
    const outcome = session.request('/api/tasks');
    await settle();
    vi.advanceTimersByTime(14_999);
    await settle();
    expect(sent[0].init.signal?.aborted).toBe(false);
    vi.advanceTimersByTime(1);
    await expect(outcome).rejects.toThrow(TIMEOUT_TEXT);
    expect(sent[0].init.signal?.aborted).toBe(true);
  });

  it('fails with the time-out text when the body is still being read at 15 seconds', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const endlessBody = { status: 200, text: () => new Promise<string>(() => undefined) } as Response;
    const session = new SessionStore({ baseUrl: BASE, fetch: async () => endlessBody });
    const outcome = session.request('/api/tasks');
    await settle();
    vi.advanceTimersByTime(15_000);
    await expect(outcome).rejects.toThrow(TIMEOUT_TEXT);
  });

  it('keeps the first attempt’s limit running during a refresh that then fails', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { session, sent } = storeWith({ access: 'old', refresh: 'r1' });
    const outcome = session.request('/api/tasks');
    await settle();
    sent[0].answer(401, '{"error":"Token expired"}');
    await settle();
    expect(sent[1].url).toBe(`${BASE}/api/auth/refresh`);
    vi.advanceTimersByTime(15_000);
    sent[1].answer(401, '{"error":"Refresh token revoked"}');
    await expect(outcome).rejects.toThrow(TIMEOUT_TEXT);
  });
});

describe('refresh and retry', () => {
  it('shares one refresh between four parallel 401s and retries each once with the new token', async () => {
    const { session, sent, fetch } = storeWith({ access: 'old', refresh: 'r1' });
    const paths = ['/api/tasks', '/api/goals', '/api/habits', '/api/tags'];
    const results = paths.map((path, index) =>
      session.request(path, index === 3 ? { method: 'POST', body: '{}' } : {}),
    );
    await settle();
    sent.forEach((request) => request.answer(401, '{"error":"Token expired"}'));
    await settle();

    expect(fetch).toHaveBeenCalledTimes(5);
    const exchange = sent[4];
    expect(exchange.url).toBe(`${BASE}/api/auth/refresh`);
    expect(exchange.init.method).toBe('POST');
    expect(exchange.headers).toEqual([['Content-Type', 'application/json']]);
    expect(exchange.init.body).toBe('{"refreshToken":"r1"}');
    expect(exchange.init.signal).toBeUndefined();

    exchange.answer(200, '{"data":{"accessToken":"new","refreshToken":"r2"}}');
    await settle();
    const retries = sent.slice(5);
    expect(retries.map((request) => request.url)).toEqual(paths.map((path) => BASE + path));
    retries.forEach((request) => expect(new Map(request.headers).get('Authorization')).toBe('Bearer new'));
    const firstKey = new Map(sent[3].headers).get('x-idempotency-key');
    const retryKey = new Map(retries[3].headers).get('x-idempotency-key');
    expect(retryKey).toMatch(UUID_V4);
    expect(retryKey).not.toBe(firstKey);

    retries.forEach((request, index) => request.answer(200, JSON.stringify({ data: paths[index] })));
    expect(await Promise.all(results)).toEqual(paths);
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('new');
    expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toBe('r2');
  });

  it('reports the retry’s 401 and keeps the new pair when the retry is refused too', async () => {
    const { session, sent, fetch } = storeWith({ access: 'old', refresh: 'r1' });
    const outcome = session.request('/api/tasks');
    await settle();
    sent[0].answer(401, '{"error":"Token expired"}');
    await settle();
    sent[1].answer(200, '{"accessToken":"new","refreshToken":"r2"}');
    await settle();
    sent[2].answer(401, '{"error":"Still refused"}');
    await expect(outcome).rejects.toThrow('Still refused');
    expect(fetch).toHaveBeenCalledTimes(3);
    expect(session.getRefreshToken()).toBe('r2');
  });

  it.each(['/api/auth/me', '/api/auth/logout'])('never refreshes after a 401 from %s', async (path) => {
    const { session, sent, fetch } = storeWith({ access: 'old', refresh: 'r1' });
    const outcome = session.request(path);
    await settle();
    sent[0].answer(401, '{"error":"Token expired"}');
    await expect(outcome).rejects.toThrow('Token expired');
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(session.getRefreshToken()).toBe('r1');
  });

  it('clears both tokens when the server answers the refresh with 500, and reports the first 401', async () => {
    const { session, sent } = storeWith({ access: 'old', refresh: 'r1' });
    const outcome = session.request('/api/tasks');
    await settle();
    sent[0].answer(401, '{"error":"Token expired"}');
    await settle();
    sent[1].answer(500, '{"error":"Database down"}');
    await expect(outcome).rejects.toThrow('Token expired');
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
    expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toBeNull();
    expect(session.hasSession()).toBe(false);
  });

  it('sends no refresh when no refresh token is held', async () => {
    const { session, sent, fetch } = storeWith({ access: 'old' });
    const outcome = session.request('/api/tasks');
    await settle();
    sent[0].answer(401, '{"message":"Unauthorized"}');
    await expect(outcome).rejects.toThrow('Unauthorized');
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it('fails every waiting request with the refresh’s own failure and leaves the tokens alone', async () => {
    const { session, sent } = storeWith({ access: 'old', refresh: 'r1' });
    const outcomes = [session.request('/api/tasks'), session.request('/api/goals')];
    await settle();
    sent.forEach((request) => request.answer(401, ''));
    await settle();
    const failure = new TypeError('Load failed');
    sent[2].fail(failure);
    for (const outcome of outcomes) await expect(outcome).rejects.toBe(failure);
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('old');
    expect(session.getRefreshToken()).toBe('r1');
  });

  it('starts a new exchange for a 401 that arrives after the previous refresh settled', async () => {
    const { session, sent } = storeWith({ access: 'old', refresh: 'r1' });
    void session.request('/api/tasks');
    await settle();
    sent[0].answer(401, '');
    await settle();
    sent[1].answer(200, '{"accessToken":"a2","refreshToken":"r2"}');
    await settle();
    const again = session.refresh();
    await settle();
    const exchanges = sent.filter((request) => request.url.endsWith('/api/auth/refresh'));
    expect(exchanges.map((request) => request.init.body)).toEqual([
      '{"refreshToken":"r1"}',
      '{"refreshToken":"r2"}',
    ]);
    exchanges[1].answer(200, '{"accessToken":"a3","refreshToken":"r3"}');
    expect(await again).toBe(true);
  });
});

describe('tokens', () => {
  it.each([
    [{ refresh: 'r1' }, true],
    [{ access: 'a1' }, true],
    [{}, false],
    [{ access: '', refresh: '' }, false],
  ])('hasSession with stored tokens %o is %s', (tokens, expected) => {
    expect(storeWith(tokens).session.hasSession()).toBe(expected);
  });

  it('writes and removes both stored keys together', () => {
    const { session } = storeWith();
    session.setTokens('a1', 'r1');
    expect([localStorage.getItem(ACCESS_TOKEN_KEY), localStorage.getItem(REFRESH_TOKEN_KEY)]).toEqual([
      'a1',
      'r1',
    ]);
    session.clearTokens();
    expect([localStorage.getItem(ACCESS_TOKEN_KEY), localStorage.getItem(REFRESH_TOKEN_KEY)]).toEqual([
      null,
      null,
    ]);
  });
});

describe('AuthService', () => {
  const answer = { accessToken: 'a1', refreshToken: 'r1', user: { email: 'ada@example.com', plan: 'pro' } };

  it.each([
    [
      'login',
      (auth: AuthService) => auth.login(' Ada@Example.com', 'pw'),
      '/api/auth/login',
      '{"email":" Ada@Example.com","password":"pw"}',
    ],
    [
      'signup',
      (auth: AuthService) => auth.signup('Ada', 'ada@example.com', 'pw'),
      '/api/auth/signup',
      '{"name":"Ada","email":"ada@example.com","password":"pw"}',
    ],
    [
      'googleDesktop',
      (auth: AuthService) => auth.googleDesktop('c1', 'v1'),
      '/api/auth/google/desktop',
      '{"code":"c1","codeVerifier":"v1"}',
    ],
  ])(
    '%s posts its fields as given, stores the pair and returns the whole answer',
    async (_name, call, path, body) => {
      const { session, sent } = storeWith();
      const outcome = call(new AuthService(session));
      await settle();
      expect(sent[0].url).toBe(BASE + path);
      expect(sent[0].init.method).toBe('POST');
      expect(sent[0].init.body).toBe(body);
      expect(new Map(sent[0].headers).get('x-idempotency-key')).toMatch(UUID_V4);
      sent[0].answer(200, JSON.stringify({ data: answer }));
      expect(await outcome).toEqual(answer);
      expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBe('a1');
      expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toBe('r1');
    },
  );

  it('refuses a sign-in answer without both tokens and stores nothing', async () => {
    const { session, sent } = storeWith();
    const outcome = new AuthService(session).login('ada@example.com', 'pw');
    await settle();
    sent[0].answer(200, '{"data":{"accessToken":"a1","user":{"email":"ada@example.com"}}}');
    await expect(outcome).rejects.toThrow('Request failed');
    expect(session.hasSession()).toBe(false);
  });

  it('asks me with a GET that carries no idempotency key', async () => {
    const { session, sent } = storeWith({ access: 'a1' });
    const user = new AuthService(session).me();
    await settle();
    expect(sent[0].url).toBe(`${BASE}/api/auth/me`);
    expect(sent[0].init.method ?? 'GET').toBe('GET');
    expect(new Map(sent[0].headers).has('x-idempotency-key')).toBe(false);
    sent[0].answer(200, '{"data":{"name":"Ada","email":"ada@example.com"}}');
    expect(await user).toEqual({ name: 'Ada', email: 'ada@example.com' });
  });

  it('logs out with a null refresh token and clears the tokens even when the server cannot be reached', async () => {
    const { session, sent } = storeWith({ access: 'a1' });
    const outcome = new AuthService(session).logout();
    await settle();
    expect(sent[0].url).toBe(`${BASE}/api/auth/logout`);
    expect(sent[0].init.body).toBe('{"refreshToken":null}');
    const failure = new TypeError('Load failed');
    sent[0].fail(failure);
    await expect(outcome).rejects.toBe(failure);
    expect(session.hasSession()).toBe(false);
    expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
  });

  it('logs out with a null refresh token when the stored one is empty', async () => {
    const { session, sent } = storeWith({ access: 'a1', refresh: '' });
    const outcome = new AuthService(session).logout();
    await settle();
    expect(sent[0].init.body).toBe('{"refreshToken":null}');
    sent[0].answer(200, '');
    await outcome;
  });

  it('logs out with the held refresh token', async () => {
    const { session, sent } = storeWith({ access: 'a1', refresh: 'r1' });
    const outcome = new AuthService(session).logout();
    await settle();
    expect(sent[0].init.body).toBe('{"refreshToken":"r1"}');
    sent[0].answer(200, '');
    await outcome;
    expect(session.hasSession()).toBe(false);
  });
});
