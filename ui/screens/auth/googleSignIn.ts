// The desktop Google sign-in: loopback listener, browser, state check and the server's code exchange.
import { invoke, openUrl } from '../../core/bridge';
import { googleAuthUrl, googleClientId } from '../../core/config';
import type { AuthResponse, AuthService } from '../../core/session';
import { codeChallenge, createCodeVerifier, googleAuthorizationUrl } from './pkce';

export const STATE_MISMATCH_TEXT = 'Google sign-in state did not match.';

/** What the native listener completes with: the redirect's authorization code and state. */
export interface SignInResult {
  code: string;
  state: string;
}

export async function signInWithGoogle(auth: AuthService): Promise<AuthResponse> {
  const verifier = createCodeVerifier();
  const challenge = await codeChallenge(verifier);
  const state = crypto.randomUUID();

  // Started before the browser is sent anywhere, so that it is already waiting when the redirect comes.
  const redirect = invoke<SignInResult>('listen_google_oauth');
  // If opening the browser fails, the listener keeps waiting and its later outcome is deliberately
  // ignored; this keeps that outcome from surfacing as an unhandled rejection.
  redirect.catch(() => undefined);

  await openUrl(
    googleAuthorizationUrl({
      endpoint: googleAuthUrl,
      clientId: googleClientId,
      codeChallenge: challenge,
      state,
    }),
  );
  const result = await redirect;
  // A redirect from a stale or foreign browser tab must never be exchanged.
  if (result.state !== state) throw new Error(STATE_MISMATCH_TEXT);
  return auth.googleDesktop(result.code, verifier);
}
