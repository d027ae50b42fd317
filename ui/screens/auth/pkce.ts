// Proof-key values and the authorization address for the desktop Google sign-in (code flow with PKCE).

export const GOOGLE_REDIRECT_URI = 'http://127.0.0.1:49152';
const VERIFIER_BYTES = 48;

// Uint8Array.prototype.toBase64 is too new for the web views we run in.
function base64url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** 48 secure random bytes as unpadded base64url: 64 characters. */
export function createCodeVerifier(): string {
  return base64url(crypto.getRandomValues(new Uint8Array(VERIFIER_BYTES)));
}

/** The S256 challenge: SHA-256 of the verifier's UTF-8 bytes as unpadded base64url (43 characters). */
export async function codeChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64url(new Uint8Array(digest));
}

export interface AuthorizationRequest {
  endpoint: string;
  clientId: string;
  codeChallenge: string;
  state: string;
}

/** Google's authorization address; the query is form-encoded, so the scope reads "openid+email+profile". */
export function googleAuthorizationUrl({
  endpoint,
  clientId,
  codeChallenge,
  state,
}: AuthorizationRequest): string {
  const query = new URLSearchParams([
    ['client_id', clientId],
    ['redirect_uri', GOOGLE_REDIRECT_URI],
    ['response_type', 'code'],
    ['scope', 'openid email profile'],
    ['code_challenge', codeChallenge],
    ['code_challenge_method', 'S256'],
    ['state', state],
    ['prompt', 'select_account'],
  ]);
  return `${endpoint}?${query.toString()}`;
}
