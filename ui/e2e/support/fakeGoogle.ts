// A stand-in for Google's OAuth 2.0 service on loopback: the authorization endpoint, the token
// endpoint (authorization code with PKCE) and the key set its RS256 ID tokens are signed with.
import { createHash, generateKeyPairSync, randomUUID, sign, type KeyObject } from 'node:crypto';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export const AUTHORIZATION_PATH = '/o/oauth2/v2/auth';
const TOKEN_PATH = '/token';
const CERTS_PATH = '/oauth2/v3/certs';

/** The Google account the user "chooses" in the browser. */
export interface GoogleAccount {
  sub: string;
  email: string;
  email_verified: boolean;
  name: string;
  picture: string;
}

/** One token request, as the fake saw it and judged it. */
export interface TokenExchange {
  fields: Record<string, string>;
  status: number;
}

export interface FakeGoogle {
  /** "http://127.0.0.1:PORT": what accounts.google.com stands for in the test. */
  origin: string;
  tokenUrl: string;
  jwksUrl: string;
  /** The query of every authorization request, in order. */
  authorizations: URLSearchParams[];
  exchanges: TokenExchange[];
  stop(): Promise<void>;
}

interface PendingCode {
  clientId: string;
  redirectUri: string;
  challenge: string;
}

const base64url = (bytes: Buffer | string) => Buffer.from(bytes).toString('base64url');

function idToken(key: KeyObject, kid: string, clientId: string, account: GoogleAccount): string {
  const now = Math.floor(Date.now() / 1000);
  const header = { alg: 'RS256', kid, typ: 'JWT' };
  const claims = {
    iss: 'https://accounts.google.com',
    azp: clientId,
    aud: clientId,
    ...account,
    iat: now,
    exp: now + 3600,
  };
  const input = `${base64url(JSON.stringify(header))}.${base64url(JSON.stringify(claims))}`;
  return `${input}.${base64url(sign('sha256', Buffer.from(input), key))}`;
}

function readBody(request: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (chunk: string) => (body += chunk));
    request.on('end', () => resolve(body));
    request.on('error', reject);
  });
}

function sendJson(response: ServerResponse, status: number, body: unknown) {
  response.writeHead(status, { 'Content-Type': 'application/json' });
  response.end(JSON.stringify(body));
}

export async function startFakeGoogle(clientId: string, account: GoogleAccount): Promise<FakeGoogle> {
  const { privateKey, publicKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  const kid = randomUUID();
  const jwk = { ...publicKey.export({ format: 'jwk' }), kid, alg: 'RS256', use: 'sig' };
  const codes = new Map<string, PendingCode>();
  const authorizations: URLSearchParams[] = [];
  const exchanges: TokenExchange[] = [];

  function authorize(query: URLSearchParams, response: ServerResponse) {
    authorizations.push(query);
    const redirectUri = query.get('redirect_uri') ?? '';
    const valid =
      query.get('client_id') === clientId &&
      query.get('response_type') === 'code' &&
      query.get('code_challenge_method') === 'S256' &&
      (query.get('code_challenge') ?? '').length === 43 &&
      redirectUri.startsWith('http://127.0.0.1:');
    if (!valid) {
      response.writeHead(400, { 'Content-Type': 'text/plain' });
      response.end('Error 400: invalid_request');
      return;
    }
    const code = `4/${randomUUID()}`;
    codes.set(code, { clientId, redirectUri, challenge: query.get('code_challenge') ?? '' });
    const target = new URL(redirectUri);
    target.searchParams.set('code', code);
    target.searchParams.set('state', query.get('state') ?? '');
    target.searchParams.set('scope', query.get('scope') ?? '');
    response.writeHead(302, { Location: target.toString() });
    response.end();
  }

  function exchange(fields: Record<string, string>, response: ServerResponse) {
    const pending = codes.get(fields.code ?? '');
    // A code is good for one exchange, used or not.
    codes.delete(fields.code ?? '');
    let status = 200;
    let body: unknown;
    if (fields.grant_type !== 'authorization_code' || !pending) {
      [status, body] = [400, { error: 'invalid_grant', error_description: 'Bad Request' }];
    } else if (fields.client_id !== pending.clientId) {
      [status, body] = [401, { error: 'invalid_client', error_description: 'Unauthorized' }];
    } else if (fields.redirect_uri !== pending.redirectUri) {
      [status, body] = [400, { error: 'redirect_uri_mismatch', error_description: 'Bad Request' }];
    } else if (
      base64url(
        createHash('sha256')
          .update(fields.code_verifier ?? '')
          .digest(),
      ) !== pending.challenge
    ) {
      [status, body] = [400, { error: 'invalid_grant', error_description: 'Invalid code verifier.' }];
    } else {
      body = {
        access_token: randomUUID(),
        expires_in: 3599,
        token_type: 'Bearer',
        scope: 'openid email profile',
        id_token: idToken(privateKey, kid, clientId, account),
      };
    }
    exchanges.push({ fields, status });
    sendJson(response, status, body);
  }

  const server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://fake-google');
    if (request.method === 'GET' && url.pathname === AUTHORIZATION_PATH) {
      authorize(url.searchParams, response);
    } else if (request.method === 'GET' && url.pathname === CERTS_PATH) {
      sendJson(response, 200, { keys: [jwk] });
    } else if (request.method === 'POST' && url.pathname === TOKEN_PATH) {
      readBody(request).then(
        (body) => exchange(Object.fromEntries(new URLSearchParams(body)), response),
        () => sendJson(response, 400, { error: 'invalid_request' }),
      );
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    origin,
    tokenUrl: origin + TOKEN_PATH,
    jwksUrl: origin + CERTS_PATH,
    authorizations,
    exchanges,
    stop: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
