import { useId, type ReactNode } from 'react';
import { RadioGroup, type RadioGroupProps } from '../../kit/radio-group';
import { Switch } from '../../kit/switch';

export function Card({ title, children, tone }: { title?: string; children: ReactNode; tone?: 'danger' }) {
  return (
    <section className={tone ? `settings-card settings-card--${tone}` : 'settings-card'}>
      {title && <h3 className="settings-card__title">{title}</h3>}
      {children}
    </section>
  );
}

export function SwitchRow({
  label,
  text,
  checked,
  onChange,
  disabled,
}: {
  label: string;
  text?: string;
  checked: boolean;
  onChange: (v: boolean) => void;
  disabled?: boolean;
}) {
  const id = useId();
  return (
    <div className="settings-row">
      <div className="settings-row__text">
        <label className="settings-row__label" htmlFor={id}>
          {label}
        </label>
        {text && <p className="settings-row__hint">{text}</p>}
      </div>
      <Switch id={id} checked={checked} onChange={onChange} disabled={disabled} />
    </div>
  );
}

/** One choice among a few, side by side. */
export function Segmented<T extends string | number>(props: RadioGroupProps<T>) {
  return <RadioGroup {...props} className="segmented" optionClass="segmented__option" />;
}
