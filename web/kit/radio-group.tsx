// One choice among a few buttons, announced as radio buttons under the group's name. The look belongs
// to the caller: every button gets `optionClass`, the chosen one also `optionClass--on`.
export type RadioOption<T> = readonly [value: T, text: string];

export interface RadioGroupProps<T extends string | number> {
  label: string;
  /** Null: none of the options is chosen. */
  value: T | null;
  options: readonly RadioOption<T>[];
  onChange: (v: T) => void;
  disabled?: boolean;
}

export function RadioGroup<T extends string | number>({
  label,
  value,
  options,
  onChange,
  disabled,
  className,
  optionClass,
}: RadioGroupProps<T> & { className: string; optionClass: string }) {
  return (
    <div className={className} role="radiogroup" aria-label={label}>
      {options.map(([v, text]) => (
        <button
          key={v}
          type="button"
          role="radio"
          aria-checked={v === value}
          disabled={disabled}
          className={v === value ? `${optionClass} ${optionClass}--on` : optionClass}
          onClick={() => onChange(v)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
