import { WelcomeHero } from '../core/neon/welcome-hero';

// The hero beside the sign-in card; the frame decides between the welcome and the invitation hero.
export function StageHero() {
  return <WelcomeHero />;
}
