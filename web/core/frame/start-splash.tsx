import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useShallow } from '../../kit/store';
import { WelcomeHero } from '../neon/welcome-hero';
import { PrefsStore } from '../prefs/prefs-store';
import { SessionStore } from '../session/session-store';
import { SplashTimeline, glideTransform, motionMode } from './splash-timeline';
import './start-splash.css';

const reducedMotion = () =>
  typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

// Three friends in their seats, seen from behind; each lights up as the intro reaches it.
function Scene({ lit }: { lit: number }) {
  return (
    <svg className="start-splash__scene" viewBox="0 0 240 64" aria-hidden="true" focusable="false">
      {[0, 1, 2].map((k) => (
        <g
          key={k}
          className={k < lit ? 'splash-figure splash-figure--lit' : 'splash-figure'}
          transform={`translate(${48 + k * 72} 4)`}
        >
          <circle className="splash-figure__glow" cx="0" cy="20" r="28" />
          <circle className="splash-figure__head" cx="0" cy="16" r="12.5" />
          <path className="splash-figure__rim" d="M-10.5 10 C-7 2 7 2 10.5 10" />
          <path
            className="splash-figure__seat"
            d="M-26 60 V40 C-26 31 -20 28 -12 28 H12 C20 28 26 31 26 40 V60 Z"
          />
          <path className="splash-figure__rim" d="M-20 32 C-16 29 16 29 20 32" />
        </g>
      ))}
    </svg>
  );
}

/** The box of an element's text itself, which in a block is narrower than the element. */
function textBox(el: Element): DOMRect {
  const range = document.createRange();
  range.selectNodeContents(el);
  return range.getBoundingClientRect();
}

/** Moves `el` from where it is to where `target` is, as a transform that then eases to rest. */
function flip(el: HTMLElement | null, target: Element | null, byText = false) {
  if (!el || !target) return;
  const host = el.getBoundingClientRect();
  const glide = byText
    ? glideTransform(textBox(el), textBox(target), host)
    : glideTransform(host, target.getBoundingClientRect(), host);
  if (!glide) return;
  el.style.transformOrigin = glide.origin;
  el.style.transform = glide.transform;
}

export function StartSplash({ onDone, fading }: { onDone: (animated: boolean) => void; fading: boolean }) {
  const [stage, setStage] = useState(0);
  const [connecting, setConnecting] = useState(false);
  const [settling, setSettling] = useState(false);
  const { restoring, leadsToSignIn } = SessionStore(
    useShallow((s) => ({
      restoring: s.state === 'loading',
      leadsToSignIn: s.state === 'unauthorized' || s.state === 'incomplete',
    })),
  );
  const timeline = useRef<SplashTimeline | null>(null);
  const doneRef = useRef(onDone);
  doneRef.current = onDone;
  const heroRef = useRef<HTMLDivElement>(null);
  const nameRef = useRef<HTMLDivElement>(null);
  const tagRef = useRef<HTMLDivElement>(null);

  const [mode] = useState(() => motionMode(PrefsStore.getState().animations, reducedMotion()));

  useEffect(() => {
    const t = new SplashTimeline(mode, {
      stage: setStage,
      connecting: () => setConnecting(true),
      settle: () => setSettling(true),
      done: (animated) => doneRef.current(animated),
    });
    timeline.current = t;
    t.start();
    return () => t.stop();
  }, [mode]);

  useEffect(() => {
    timeline.current?.session(restoring, leadsToSignIn);
  }, [restoring, leadsToSignIn]);

  useLayoutEffect(() => {
    if (!settling) return;
    flip(heroRef.current, document.querySelector('.auth-stage__hero'));
    // The brand's two lines each glide by their text: the splash centres them, the stage may not.
    flip(nameRef.current, document.querySelector('.auth-brand__name'), true);
    flip(tagRef.current, document.querySelector('.auth-brand__tag'), true);
  }, [settling]);

  const cls = ['start-splash', `start-splash--${mode}`, `start-splash--stage-${stage}`];
  if (settling) cls.push('start-splash--settling');
  if (fading) cls.push('start-splash--fading');

  return (
    <div className={cls.join(' ')}>
      <div className="start-splash__column">
        <div className="start-splash__brand">
          <div className="start-splash__name" ref={nameRef}>
            КИНОЛАД
          </div>
          <div className="start-splash__tag" ref={tagRef}>
            МЕСТО ДЛЯ СВОИХ
          </div>
        </div>
        <Scene lit={Math.max(0, Math.min(3, stage - 1))} />
        <div className="start-splash__hero" ref={heroRef}>
          <WelcomeHero />
        </div>
        <p className="start-splash__status" role="status">
          {connecting && restoring ? 'Подключаемся…' : ''}
        </p>
      </div>
    </div>
  );
}

/** The splash over the root until it is done; it fades for 250 ms when it leaves with animation. */
export function SplashGate({ children }: { children: ReactNode }) {
  const [phase, setPhase] = useState<'shown' | 'fading' | 'gone'>('shown');
  useEffect(() => {
    if (phase !== 'fading') return;
    const t = setTimeout(() => setPhase('gone'), 250);
    return () => clearTimeout(t);
  }, [phase]);
  return (
    <>
      <div className="splash-gate" inert={phase === 'shown'}>
        {children}
      </div>
      {phase !== 'gone' && (
        <StartSplash
          fading={phase === 'fading'}
          onDone={(animated) => setPhase(animated ? 'fading' : 'gone')}
        />
      )}
    </>
  );
}
