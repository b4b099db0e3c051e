// A row of choice chips: one pressed at a time, announced as a group under its name.
import { Chip, ChipRow } from '../../kit/chips';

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
    <ChipRow label={label}>
      {options.map((o) => (
        <Chip key={o.id} pressed={o.id === value} onClick={() => onChange(o.id)}>
          {o.label}
        </Chip>
      ))}
    </ChipRow>
  );
}
