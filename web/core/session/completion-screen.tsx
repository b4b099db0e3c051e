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
  failureField,
  maskBirthDate,
  missingText,
  type CompletionField,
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
  // A refusal sits next to the field it speaks of and goes once that field (or the avatar) changes.
  const [error, setError] = useState<{ field: CompletionField | 'avatar' | null; text: string } | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const dateIso = birthDateIso(birthDate);
  const dateHint =
    birthDate.length === 10 && !dateIso ? 'Проверьте дату: «Кинолад» можно пользоваться с 8 лет.' : null;
  const enabled = canComplete({ saving, name, tag, birthDate });
  const missing = saving ? null : missingText({ name, tag, birthDate });
  const errorOf = (field: CompletionField | 'avatar' | null) => (error?.field === field ? error.text : null);
  const edit =
    <T,>(field: CompletionField, setter: (value: T) => void) =>
    (value: T) => {
      setter(value);
      setError((e) => (e && (e.field === field || e.field === null) ? null : e));
    };

  const pickAvatar = async (file: File | undefined) => {
    if (!file) return;
    try {
      setAvatar(await avatarDataUrl(file));
      setError((e) => (e?.field === 'avatar' ? null : e));
    } catch {
      setError({ field: 'avatar', text: 'Не удалось загрузить аватарку' });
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
    setError(failure ? { field: failureField(failure), text: failure } : null);
  };

  return (
    <SessionStage
      title="Заверши аккаунт"
      subtitle="Ты уже вошел, но аккаунт еще не завершен. Укажи дату рождения, ник, тег и при желании аватар."
      hero={hero}
      error={errorOf(null)}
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
          onChange={edit('birthDate', (v: string) => setBirthDate(maskBirthDate(v)))}
          error={errorOf('birthDate') ?? dateHint}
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
            {errorOf('avatar') && (
              <p className="zeyo-field__hint zeyo-field__hint--error auth-avatar__error" role="alert">
                {errorOf('avatar')}
              </p>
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
        <Field
          label="Ник"
          maxLength={NAME_MAX}
          value={name}
          onChange={edit('name', setName)}
          error={errorOf('name')}
          autoComplete="nickname"
        />
        <Field
          label="Тег"
          prefix="@"
          value={tag}
          onChange={edit('tag', (v: string) => setTag(cleanTag(v)))}
          hint={tag ? `Твой тег: @${tag}` : undefined}
          error={errorOf('tag')}
          autoComplete="username"
        />
        <Button
          type="submit"
          wide
          disabled={!enabled}
          aria-describedby={missing ? 'auth-completion-missing' : undefined}
        >
          {saving ? 'Сохраняем...' : 'Завершить аккаунт'}
        </Button>
        {missing && (
          <p className="auth-form__missing" id="auth-completion-missing">
            {missing}
          </p>
        )}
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
