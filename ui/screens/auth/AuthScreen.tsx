// Signs the user in or up with e-mail and password, or with Google through the browser.
import { useId, useState, type FormEvent } from 'react';
import { useDispatch } from 'react-redux';
import { useNavigate } from 'react-router';
import googleMark from '../../assets/google.png';
import { setUser, type AppDispatch } from '../../core/appState';
import { errorText } from '../../core/errorText';
import { useServices } from '../../core/services';
import type { AuthResponse } from '../../core/session';
import { Button, TextInput } from '../../kit';
import { AUTH_MODE_TEXTS, type AuthMode } from './authModes';
import { BrandBlock } from './BrandBlock';
import { signInWithGoogle } from './googleSignIn';
import { PasswordField } from './PasswordField';
import './auth.css';

export const PASSWORD_MIN_LENGTH = 8;

export interface AuthScreenProps {
  mode: AuthMode;
}

// The mode only picks texts and the name field: everything typed, the password's visibility and the
// error line belong to the one screen instance and survive a move between "/login" and "/signup".
export function AuthScreen({ mode }: AuthScreenProps) {
  const texts = AUTH_MODE_TEXTS[mode];
  const { auth } = useServices();
  const dispatch = useDispatch<AppDispatch>();
  const navigate = useNavigate();
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [passwordShown, setPasswordShown] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const passwordCaptionId = useId();

  async function signIn(attempt: () => Promise<AuthResponse>) {
    setBusy(true);
    setError('');
    try {
      const answer = await attempt();
      dispatch(setUser(answer.user));
      navigate('/');
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  }

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    // The form's minLength stops a short typed password with the web view's own hint; a value that
    // reached the field some other way is not checked by the browser, and must not be sent either.
    if (password.length < PASSWORD_MIN_LENGTH) return;
    void signIn(() => (mode === 'login' ? auth.login(email, password) : auth.signup(name, email, password)));
  }

  return (
    <main className="auth-background">
      <section className="auth-card">
        <BrandBlock />
        <h1>{texts.heading}</h1>
        <p>{texts.subtitle}</p>
        <Button
          type="button"
          variant="secondary"
          className="google-auth-button"
          disabled={busy}
          onClick={() => void signIn(() => signInWithGoogle(auth))}
        >
          <img src={googleMark} alt="" aria-hidden="true" />
          Continue with Google
        </Button>
        <div className="divider">or use email</div>
        <form className="form-stack" onSubmit={submit}>
          {mode === 'signup' && (
            <label>
              Name
              <TextInput
                type="text"
                name="name"
                autoComplete="name"
                required
                value={name}
                onChange={(event) => setName(event.target.value)}
              />
            </label>
          )}
          <label>
            Email
            <TextInput
              type="email"
              name="email"
              autoComplete="email"
              required
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
          </label>
          {/* The field is named by its caption alone: named by the whole label, it would also take in the
              toggle's "Show password". */}
          <label>
            <span id={passwordCaptionId}>Password</span>
            <PasswordField
              aria-labelledby={passwordCaptionId}
              name="password"
              autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
              required
              minLength={PASSWORD_MIN_LENGTH}
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              shown={passwordShown}
              onShownChange={setPasswordShown}
            />
          </label>
          {error && <p className="form-error">{error}</p>}
          <Button type="submit" disabled={busy}>
            {busy ? 'Please wait…' : texts.submit}
          </Button>
        </form>
        <p className="auth-switch">
          {texts.switchQuestion}{' '}
          <button type="button" className="text-button" onClick={() => navigate(texts.switchTo)}>
            {texts.switchLink}
          </button>
        </p>
      </section>
    </main>
  );
}
