import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { PAGE_BROKEN } from '../../kit/error-boundary';
import { CardSlot, clearCards, registerCard } from './card-slot';

const card = (text: string) => () => <p className="card">{text}</p>;
const drawn = () => [...document.querySelectorAll('.card, [role="alert"]')].map((e) => e.textContent);

function Broken(): never {
  throw new Error('broken card');
}

afterEach(() => {
  clearCards();
  vi.restoreAllMocks();
});

describe('the card slot', () => {
  it('draws the cards of its own place by their order, whenever they were registered', () => {
    registerCard('home', 'feed', card('лента'), 30);
    registerCard('home', 'mood', card('настроение'), 10);
    registerCard('account', 'blocked', card('чёрный список'), 20);
    render(<CardSlot place="home" />);
    act(() => registerCard('home', 'composer', card('новый пост'), 20));
    expect(drawn()).toEqual(['настроение', 'новый пост', 'лента']);
  });

  it('replaces a card registered again under its key, taking its new order', () => {
    registerCard('account', 'data', card('данные'), 10);
    registerCard('account', 'privacy', card('приватность'), 20);
    render(<CardSlot place="account" />);
    act(() => registerCard('account', 'data', card('данные, новые'), 30));
    expect(drawn()).toEqual(['приватность', 'данные, новые']);
  });

  it('keeps the neighbours of a failing card, and a fixed card registered under its key is drawn again', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    registerCard('home', 'mood', card('настроение'), 10);
    registerCard('home', 'feed', Broken, 20);
    registerCard('home', 'discover', card('подбор'), 30);
    render(<CardSlot place="home" />);
    expect(drawn()).toEqual(['настроение', PAGE_BROKEN + 'Перезагрузить', 'подбор']);
    act(() => registerCard('home', 'feed', card('лента'), 20));
    expect(drawn()).toEqual(['настроение', 'лента', 'подбор']);
  });

  it('hands the profile being shown to the profile cards', () => {
    registerCard('profile', 'films', ({ userId }) => <p className="card">фильмы {userId}</p>, 10);
    render(<CardSlot place="profile" userId="u7" />);
    expect(drawn()).toEqual(['фильмы u7']);
  });

  it('shows the fallback only while the place has no cards, boxed only when asked', () => {
    const { container } = render(<CardSlot place="account" fallback={<p>пусто</p>} className="box" />);
    expect(container.innerHTML).toBe('<p>пусто</p>');
    act(() => registerCard('account', 'data', card('данные'), 10));
    expect(container.innerHTML).toBe('<div class="box"><p class="card">данные</p></div>');
  });
});
