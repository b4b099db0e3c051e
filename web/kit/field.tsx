import { useId, type InputHTMLAttributes, type ReactNode } from 'react';

export interface FieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'prefix'> {
  label: string;
  value: string;
  onChange: (value: string) => void;
  prefix?: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
}

/** A labelled text input; the value is controlled so callers can clean what is typed. */
export function Field({ label, value, onChange, prefix, hint, error, className, id, ...rest }: FieldProps) {
  const autoId = useId();
  const inputId = id ?? autoId;
  const noteId = `${inputId}-note`;
  const note = error ?? hint;
  const cls = ['zeyo-field'];
  if (error) cls.push('zeyo-field--invalid');
  if (className) cls.push(className);
  return (
    <div className={cls.join(' ')}>
      <label className="zeyo-field__label" htmlFor={inputId}>
        {label}
      </label>
      <div className="zeyo-field__box">
        {prefix != null && (
          <span className="zeyo-field__prefix" aria-hidden="true">
            {prefix}
          </span>
        )}
        <input
          id={inputId}
          className="zeyo-field__input"
          value={value}
          onChange={(e) => onChange(e.target.value)}
          aria-invalid={error ? true : undefined}
          aria-describedby={note ? noteId : undefined}
          {...rest}
        />
      </div>
      {note && (
        <div id={noteId} className={error ? 'zeyo-field__hint zeyo-field__hint--error' : 'zeyo-field__hint'}>
          {note}
        </div>
      )}
    </div>
  );
}
