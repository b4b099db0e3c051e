import { useState, type ReactNode } from 'react';
import { Button } from '../../kit/button';
import { Checkbox } from '../../kit/checkbox';
import { giveConsent } from './account';
import { SessionStore } from './session-store';
import { DisseminationConsentText } from './sign-in-screen';
import { SessionStage } from './stage';

export function ConsentScreen({ hero }: { hero?: ReactNode }) {
  const [ticked, setTicked] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    setSaving(true);
    setError(null);
    const failure = await giveConsent();
    setSaving(false);
    setError(failure);
  };

  return (
    <SessionStage
      title="Кто видит ваш профиль"
      subtitle="«Кинолад» — место для своих: друзья видят ваш профиль, посты и что вы смотрите. По закону для этого нужно отдельное согласие."
      hero={hero}
      error={error}
    >
      <div className="auth-card__checks">
        <Checkbox checked={ticked} onChange={setTicked}>
          <DisseminationConsentText />
        </Checkbox>
      </div>
      <div className="auth-card__actions">
        <Button wide disabled={!ticked || saving} onClick={submit}>
          {saving ? 'Сохраняем...' : 'Продолжить'}
        </Button>
        <p className="auth-card__note">
          Что именно видно другим, можно ограничить в «Настройки → Конфиденциальность».
        </p>
        <Button variant="ghost" wide onClick={() => void SessionStore.getState().logout()}>
          Выйти
        </Button>
      </div>
    </SessionStage>
  );
}
