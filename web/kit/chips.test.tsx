import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import { Chip, ChipGroup, ChipRow } from './chips';

const TIMES = [
  ['now', 'Сейчас'],
  ['night', 'Ночью'],
] as const;

/** Each radio as `text` with `+` when chosen and `-` when it cannot be pressed. */
const radios = (group: string) =>
  within(screen.getByRole('radiogroup', { name: group }))
    .getAllByRole('radio')
    .map(
      (r) =>
        `${r.textContent}${r.getAttribute('aria-checked') === 'true' ? '+' : ''}${(r as HTMLButtonElement).disabled ? '-' : ''}`,
    );

describe('a chip group', () => {
  it('shows the chosen option and hands over the one pressed, without choosing it itself', () => {
    const onChange = vi.fn();
    render(<ChipGroup label="Когда" options={TIMES} value="now" onChange={onChange} />);
    expect(radios('Когда')).toEqual(['Сейчас+', 'Ночью']);
    fireEvent.click(screen.getByRole('radio', { name: 'Ночью' }));
    expect(onChange).toHaveBeenCalledWith('night');
    expect(radios('Когда')).toEqual(['Сейчас+', 'Ночью']);
  });

  it('has nothing chosen for a null value, and nothing to press while disabled', () => {
    const onChange = vi.fn();
    render(<ChipGroup label="Когда" options={TIMES} value={null} disabled onChange={onChange} />);
    expect(radios('Когда')).toEqual(['Сейчас-', 'Ночью-']);
    fireEvent.click(screen.getByRole('radio', { name: 'Ночью' }));
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('a chip', () => {
  it('says whether it is on, carries its tooltip and reports a press', () => {
    const onClick = vi.fn();
    render(
      <ChipRow label="Типы">
        <Chip pressed title="Японская анимация" onClick={onClick}>
          Аниме
        </Chip>
        <Chip pressed={false} disabled onClick={onClick}>
          Фильмы
        </Chip>
      </ChipRow>,
    );
    const [on, off] = within(screen.getByRole('group', { name: 'Типы' })).getAllByRole('button');
    expect([on.getAttribute('aria-pressed'), on.title]).toEqual(['true', 'Японская анимация']);
    expect([off.getAttribute('aria-pressed'), off.hasAttribute('title')]).toEqual(['false', false]);
    fireEvent.click(off);
    expect(onClick).not.toHaveBeenCalled();
    fireEvent.click(on);
    expect(onClick).toHaveBeenCalledOnce();
  });
});
