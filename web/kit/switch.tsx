export interface SwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Accessible name when no visible label points at the switch. */
  label?: string;
  disabled?: boolean;
  id?: string;
}

export function Switch({ checked, onChange, label, disabled, id }: SwitchProps) {
  return (
    <button
      id={id}
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      className={checked ? 'zeyo-switch zeyo-switch--on' : 'zeyo-switch'}
      onClick={() => onChange(!checked)}
    >
      <span className="zeyo-switch__thumb" aria-hidden="true" />
    </button>
  );
}
