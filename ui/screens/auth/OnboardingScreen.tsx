// Welcomes a new user, asks what to focus on first and sends them on to sign-up or sign-in.
import { useState } from 'react';
import { useDispatch } from 'react-redux';
import { useNavigate } from 'react-router';
import { setFocus, type AppDispatch, type Focus } from '../../core/appState';
import { Button } from '../../kit';
import { classNames } from '../../kit/classNames';
import { BrandBlock } from './BrandBlock';
import { FOCUS_OPTIONS } from './focusOptions';
import { markOnboarded } from './onboarding';
import './auth.css';

export function OnboardingScreen() {
  // Always starts on "all": the stored focus is only replaced by "Continue", never shown here.
  const [selected, setSelected] = useState<Focus>('all');
  const dispatch = useDispatch<AppDispatch>();
  const navigate = useNavigate();

  function goToSignUp() {
    dispatch(setFocus(selected));
    markOnboarded();
    navigate('/signup');
  }

  function goToSignIn() {
    markOnboarded();
    navigate('/login');
  }

  return (
    <main className="auth-background">
      <section className="onboarding-card">
        <BrandBlock />
        <div className="eyebrow">WELCOME</div>
        <h1>What would you like to focus on first?</h1>
        <p className="lead">This tunes your starting experience. Every area remains available.</p>
        <div className="focus-grid">
          {FOCUS_OPTIONS.map((option) => (
            <button
              key={option.focus}
              type="button"
              className={classNames('focus-option', option.focus === selected && 'active')}
              aria-pressed={option.focus === selected}
              onClick={() => setSelected(option.focus)}
            >
              <strong>{option.title}</strong>
              <span>{option.description}</span>
            </button>
          ))}
        </div>
        <Button type="button" onClick={goToSignUp}>
          Continue
        </Button>
        <button type="button" className="text-button" onClick={goToSignIn}>
          I already have an account
        </button>
      </section>
    </main>
  );
}
