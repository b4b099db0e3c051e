// Pill chips. A `Chip` switches on and off by itself and sits in a `ChipRow`; a `ChipGroup` is one
// choice among a few, announced as radio buttons.
import type { ReactNode } from 'react';
import { RadioGroup, type RadioGroupProps } from './radio-group';
import './chips.css';

export interface ChipProps {
  pressed: boolean;
  onClick: () => void;
  /** A tooltip saying more than the chip's text. */
  title?: string;
  disabled?: boolean;
  children: ReactNode;
}

export function Chip({ pressed, onClick, title, disabled, children }: ChipProps) {
  return (
    <button
      type="button"
      aria-pressed={pressed}
      title={title}
      disabled={disabled}
      className={pressed ? 'zeyo-chip zeyo-chip--on' : 'zeyo-chip'}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** Chips side by side, wrapping, announced as a group under its name. */
export function ChipRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="zeyo-chips" role="group" aria-label={label}>
      {children}
    </div>
  );
}

export function ChipGroup<T extends string | number>(props: RadioGroupProps<T>) {
  return <RadioGroup {...props} className="zeyo-chips" optionClass="zeyo-chip" />;
}
