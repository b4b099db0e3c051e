import { afterEach, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { clearCards, registerCard } from '../../core/frame/card-slot';
import { HOME_CARD_ORDER } from './card-order';
import { HomeSection } from './home-section';

afterEach(() => clearCards());

it('is calm while no card is there, and draws the cards features register in their order', () => {
  render(<HomeSection />);
  expect(screen.getByRole('heading', { name: 'Здесь пока тихо' })).toBeTruthy();
  act(() => {
    registerCard('home', 'feed', () => <p>лента</p>, HOME_CARD_ORDER.feed);
    registerCard('home', 'moods', () => <p>статусы</p>, HOME_CARD_ORDER.moods);
    registerCard('home', 'composer', () => <p>пост</p>, HOME_CARD_ORDER.composer);
  });
  expect(screen.queryByRole('heading', { name: 'Здесь пока тихо' })).toBeNull();
  expect([...document.querySelectorAll('.home p')].map((p) => p.textContent)).toEqual([
    'пост',
    'статусы',
    'лента',
  ]);
});
