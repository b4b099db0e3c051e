import { useRef, useState, type ReactNode } from 'react';
import { Avatar } from '../../kit/avatar';
import { Button } from '../../kit/button';
import { Field } from '../../kit/field';
import { submitCompletion } from './account';
import {
  NAME_MAX,
  avatarDataUrl,
  birthDateIso,
  canComplete,
  cleanName,
  cleanTag,
  maskBirthDate,
} from './completion-rules';
import { SessionStore } from './session-store';
import { SessionStage } from './stage';

export function CompletionScreen({ hero }: { hero?: ReactNode }) {
  const user = SessionStore((s) => s.user);
  const [birthDate, setBirthDate] = useState('');
  const [name, setName] = useState(() => (user?.name ?? '').slice(0, NAME_MAX));
  const [tag, setTag] = useState(() => cleanTag(user?.username ?? ''));
  const [avatar, setAvatar] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const dateIso = birthDateIso(birthDate);
  const dateHint =
    birthDate.length === 10 && !dateIso ? 'Проверьте дату: «Кинолад» можно пользоваться с 8 лет.' : null;
  const enabled = canComplete({ saving, name, tag, birthDate });

  const pickAvatar = async (file: File | undefined) => {
    if (!file) return;
    try {
      setAvatar(await avatarDataUrl(file));
      setError(null);
    } catch {
      setError('Не удалось загрузить аватарку');
    }
  };

  const submit = async () => {
    if (!enabled || !dateIso) return;
    setSaving(true);
    setError(null);
    const failure = await submitCompletion({
      name: cleanName(name),
      username: tag,
      birth_date: dateIso,
      ...(avatar ? { avatar_base64: avatar } : {}),
    });
    setSaving(false);
    setError(failure);
  };

  return (
    <SessionStage
      title="Заверши аккаунт"
      subtitle="Ты уже вошел, но аккаунт еще не завершен. Укажи дату рождения, ник, тег и при желании аватар."
      hero={hero}
      error={error}
    >
      <form
        className="auth-form"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Field
          label="Дата рождения"
          placeholder="ДД.ММ.ГГГГ"
          inputMode="numeric"
          autoComplete="bday"
          value={birthDate}
          onChange={(v) => setBirthDate(maskBirthDate(v))}
          error={dateHint}
        />
        <div className="auth-avatar">
          <Avatar url={avatar ?? user?.avatar_url} name={name.trim() || 'Z'} size={64} />
          <div className="auth-avatar__buttons">
            <Button variant="ghost" icon="image" onClick={() => fileInput.current?.click()}>
              Выбрать аватарку
            </Button>
            {avatar && (
              <Button variant="ghost" icon="trash" onClick={() => setAvatar(null)}>
                Убрать аватарку
              </Button>
            )}
          </div>
          <input
            ref={fileInput}
            type="file"
            accept="image/*"
            hidden
            onChange={(e) => {
              void pickAvatar(e.target.files?.[0]);
              e.target.value = '';
            }}
          />
        </div>
        <Field label="Ник" maxLength={NAME_MAX} value={name} onChange={setName} autoComplete="nickname" />
        <Field
          label="Тег"
          prefix="@"
          value={tag}
          onChange={(v) => setTag(cleanTag(v))}
          hint={tag ? `Твой тег: @${tag}` : undefined}
          autoComplete="username"
        />
        <Button type="submit" wide disabled={!enabled}>
          {saving ? 'Сохраняем...' : 'Завершить аккаунт'}
        </Button>
      </form>
      <p className="auth-card__note">
        После завершения этого шага откроется приложение. Возврат ко входу сбросит текущую сессию.
      </p>
      <Button variant="ghost" wide onClick={() => void SessionStore.getState().logout()}>
        Выйти и вернуться ко входу
      </Button>
    </SessionStage>
  );
}
