import { expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { Avatar, avatarLetter } from './avatar';

it.each([
  ['аня', 'А'],
  ['  борис', 'Б'],
  ['', '?'],
  [null, '?'],
  ['😀 smile', '😀'],
])('avatar letter of %j is %s', (name, letter) => {
  expect(avatarLetter(name)).toBe(letter);
});

it('draws group pictures as a rounded square with the letter at 0.4 of the size', () => {
  const { container } = render(<Avatar name="кино" size={50} square />);
  const el = container.querySelector('.zeyo-avatar') as HTMLElement;
  expect(el.className).toContain('zeyo-avatar--square');
  expect(el.style.fontSize).toBe('20px');
  expect(el.textContent).toBe('К');
});
