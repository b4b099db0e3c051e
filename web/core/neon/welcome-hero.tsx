import { HeroArt } from './hero-art';
import { NeonSign } from './neon-sign';
import './hero.css';

const SIGN_LINES = [
  ['Да', 'выжил', 'он'],
  ['в', 'конце', 'драйва!'],
] as const;

/** The welcome hero of the sign-in stage and the start splash. */
export function WelcomeHero({ className, litFigures }: { className?: string; litFigures?: number }) {
  return (
    <section className={['welcome-hero', className].filter(Boolean).join(' ')} data-neon-room="">
      <div className="welcome-hero__wall">
        <HeroArt className="welcome-hero__art" litFigures={litFigures} />
        <p className="welcome-hero__kicker">ВМЕСТЕ ИНТЕРЕСНЕЕ</p>
        <NeonSign
          className="welcome-hero__sign"
          label="Да выжил он в конце драйва!"
          lines={SIGN_LINES}
          tones={['pink', 'amber']}
        />
      </div>
      <div className="welcome-hero__body">
        <h2 className="welcome-hero__title">
          Истории лучше
          <br />в компании
        </h2>
        <p className="welcome-hero__text">Кино, разговоры и свои люди — в одном месте.</p>
      </div>
    </section>
  );
}
