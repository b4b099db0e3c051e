import './chips.css';
// A row of choice chips: one pressed at a time, announced as a group under its name.
export interface ChipOption<T extends string | number> {
  id: T;
  label: string;
}

export function Chips<T extends string | number>({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: readonly ChipOption<T>[];
  value: T;
  onChange: (id: T) => void;
}) {
  return (
    <div className="room-chips" role="group" aria-label={label}>
      {options.map((o) => (
        <button
          key={o.id}
          type="button"
          className={o.id === value ? 'room-chip room-chip--on' : 'room-chip'}
          aria-pressed={o.id === value}
          onClick={() => onChange(o.id)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}
