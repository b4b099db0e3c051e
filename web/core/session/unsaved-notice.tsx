// Shown while the session lasts only for this run because the secret store refused the token: the
// sign-in is not lost, and storing it again is one click instead of a new browser round trip.
import { useState } from 'react';
import { Button } from '../../kit/button';
import { SessionStore } from './session-store';

export function UnsavedNotice() {
  const unsaved = SessionStore((s) => s.unsaved);
  const [saving, setSaving] = useState(false);
  if (!unsaved) return null;
  const retry = async () => {
    setSaving(true);
    await SessionStore.getState().retrySave();
    setSaving(false);
  };
  return (
    <div className="auth-unsaved" role="alert">
      <p className="auth-unsaved__text">{unsaved}</p>
      <Button variant="ghost" disabled={saving} onClick={() => void retry()}>
        {saving ? 'Сохраняем...' : 'Сохранить вход'}
      </Button>
    </div>
  );
}
