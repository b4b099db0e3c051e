import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { WatchVerdict } from './records';
import { WatchVerdictStore } from './app-leave';
import { askText, WatchQuestionDialog } from './watch-question';

const verdict = (over: Partial<WatchVerdict> = {}): WatchVerdict => ({
  verdict: 'ask',
  film: { id: 'f1', title: 'Сталкер', poster_url: null },
  completion: null,
  largest_gap_seconds: null,
  ...over,
});

describe('the watch question', () => {
  afterEach(() => WatchVerdictStore.setState({ question: null }));

  it.each([
    [{}, 'Ответ поможет честно собрать ваш «Мой вкус».'],
    [{ completion: 0.625 }, 'Посмотрено около 63%. Ответ поможет честно собрать ваш «Мой вкус».'],
    [{ largest_gap_seconds: 1800 }, 'были большие перемотки. Ответ поможет честно собрать ваш «Мой вкус».'],
    [{ largest_gap_seconds: 1799 }, 'Ответ поможет честно собрать ваш «Мой вкус».'],
    [
      { completion: 0.4, largest_gap_seconds: 4000 },
      'Посмотрено около 40%, были большие перемотки. Ответ поможет честно собрать ваш «Мой вкус».',
    ],
  ])('says %j as %j', (over, text) => {
    expect(askText(verdict(over))).toBe(text);
  });

  it('asks with three answers, the first focused, and Escape answers none', () => {
    const answer = vi.fn();
    WatchVerdictStore.setState({ question: { verdict: verdict() as never }, answer });
    render(<WatchQuestionDialog />);
    const dialog = screen.getByRole('alertdialog', { name: 'Итог просмотра' });
    expect(dialog.textContent).toContain('Вы посмотрели «Сталкер»?');
    const yes = screen.getByRole('button', { name: 'Да, посмотрел(а) целиком' });
    expect(document.activeElement).toBe(yes);
    fireEvent.click(yes);
    fireEvent.click(screen.getByRole('button', { name: 'Нет, не до конца' }));
    fireEvent.click(screen.getByRole('button', { name: 'Просто выйти' }));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(answer.mock.calls).toEqual([[true], [false], [null], [null]]);
  });

  it('tells a "watched" verdict without buttons, and names a film without a title «фильм»', () => {
    WatchVerdictStore.setState({
      question: {
        verdict: verdict({ verdict: 'watched', film: { id: 'f', title: ' ', poster_url: null } }) as never,
      },
    });
    render(<WatchQuestionDialog />);
    expect(screen.getByRole('heading').textContent).toBe('«фильм» — в просмотренных');
    expect(screen.queryAllByRole('button')).toHaveLength(0);
    act(() => WatchVerdictStore.setState({ question: null }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});
