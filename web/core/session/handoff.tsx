// The sign-in left to the system browser: the page waits for the link back and offers the address by
// hand, since a machine without a registered browser (or a browser that opened behind) shows nothing.
import { useRef, useState } from 'react';
import { Button } from '../../kit/button';
import { copyText } from '../../kit/copy';
import { platform } from '../platform';
import type { Handoff } from './oauth';

/** Puts the address on the clipboard; where the page may not, selects it so the user can copy it. */
async function copyAddress(input: HTMLInputElement | null, url: string): Promise<boolean> {
  if (await copyText(url)) return true;
  input?.focus();
  input?.select();
  return false;
}

export function HandoffPanel({ handoff, onBack }: { handoff: Handoff; onBack: () => void }) {
  const input = useRef<HTMLInputElement>(null);
  const [copied, setCopied] = useState<boolean | null>(null);
  // Undefined until the user opens it again; then this try's own outcome replaces the first one.
  const [failure, setFailure] = useState<string | null | undefined>(undefined);
  const reason = failure === undefined ? handoff.failure : failure;

  const copy = () => void copyAddress(input.current, handoff.url).then(setCopied);
  const openAgain = () => {
    setFailure(null);
    platform().signIn.open(handoff.url, setFailure);
  };

  return (
    <div className="auth-handoff">
      {reason ? (
        <div className="auth-handoff__failure" role="alert">
          <strong>Браузер не открылся.</strong> Откройте адрес ниже в любом браузере сами.
          <span className="auth-handoff__reason">{reason}</span>
        </div>
      ) : (
        <p className="auth-handoff__lead" role="status">
          Страница входа открывается в браузере. Войдите там — браузер вернёт вас в приложение.
        </p>
      )}
      <label className="auth-handoff__label" htmlFor="auth-handoff-url">
        Адрес входа
      </label>
      <input
        id="auth-handoff-url"
        ref={input}
        className="auth-handoff__url"
        readOnly
        value={handoff.url}
        onFocus={(e) => e.currentTarget.select()}
      />
      <div className="auth-handoff__actions">
        <Button icon={copied ? 'check' : 'copy'} onClick={copy}>
          {copied ? 'Адрес скопирован' : 'Скопировать адрес'}
        </Button>
        <Button variant="ghost" onClick={openAgain}>
          Открыть в браузере
        </Button>
      </div>
      {copied === false && (
        <p className="auth-handoff__hint">Адрес выделен — скопируйте его сочетанием Ctrl+C.</p>
      )}
      <Button variant="ghost" className="auth-handoff__back" onClick={onBack}>
        Назад ко входу
      </Button>
    </div>
  );
}
