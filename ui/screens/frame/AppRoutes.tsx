// The top-level route table: who may see sign-in, onboarding and the signed-in frame.
import { useSelector } from 'react-redux';
import { Route, Routes } from 'react-router';
import { selectApp } from '../../core/appState';
import { AuthScreen } from '../auth/AuthScreen';
import { OnboardingScreen } from '../auth/OnboardingScreen';
import { Redirect } from './Redirect';
import { WorkspaceFrame } from './WorkspaceFrame';

/** Written by the onboarding screen once it has been passed; only read here. */
export const ONBOARDED_KEY = 'veltra.onboarded';

function signedOutLanding(): string {
  return localStorage.getItem(ONBOARDED_KEY) ? '/login' : '/onboarding';
}

// Paths match regardless of letter case and with or without a trailing "/", react-router's default.
export function AppRoutes() {
  const { user } = useSelector(selectApp);
  const signedIn = user !== null;
  return (
    <Routes>
      <Route path="/onboarding" element={<OnboardingScreen />} />
      <Route path="/login" element={signedIn ? <Redirect to="/" /> : <AuthScreen mode="login" />} />
      <Route path="/signup" element={signedIn ? <Redirect to="/" /> : <AuthScreen mode="signup" />} />
      <Route path="*" element={signedIn ? <WorkspaceFrame /> : <Redirect to={signedOutLanding()} />} />
    </Routes>
  );
}
