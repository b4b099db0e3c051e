import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { NeonSign } from './neon-sign';

function motion(reduce: boolean) {
  window.matchMedia = ((q: string) => ({
    matches: reduce && q.includes('reduce'),
    addEventListener() {},
    removeEventListener() {},
  })) as never;
}

const lit = (el: Element) => (el as HTMLElement).style.getPropertyValue('--lit');

describe('NeonSign', () => {
  afterEach(() => {
    vi.useRealTimers();
    delete (window as { matchMedia?: unknown }).matchMedia;
  });

  it('is fully lit at once with reduced motion, on itself and on its room', () => {
    motion(true);
    render(
      <div data-neon-room="" data-testid="room">
        <NeonSign label="Да выжил он" lines={[['Да', 'выжил'], ['он']]} />
      </div>,
    );
    const sign = screen.getByRole('img', { name: 'Да выжил он' });
    expect(lit(sign)).toBe('1.000');
    expect(lit(screen.getByTestId('room'))).toBe('1.000');
    const cores = sign.querySelectorAll<SVGElement>('[data-layer="core"]');
    expect([...cores].map((c) => c.style.fillOpacity)).toEqual(['1', '1', '1']);
    expect(sign.querySelector('svg')?.getAttribute('aria-hidden')).toBe('true');
  });

  it('starts dark, lights up during ignition and cancels its timers when removed', () => {
    motion(false);
    // Only the sign's own timers; React's scheduler keeps its real ones.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { unmount } = render(<NeonSign label="x" lines={[['Да', 'выжил', 'он']]} />);
    const sign = screen.getByRole('img', { name: 'x' });
    expect(lit(sign)).toBe('0.000');
    // Ignition of three tubes ends by 2 870 ms; the first idle flicker comes 1 500 ms after it at the soonest.
    act(() => vi.advanceTimersByTime(2_900));
    expect(lit(sign)).toBe('1.000');
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  // Two ways out of sight: under the splash (an inert ancestor) and the window hidden (tray, minimised).
  const hideBy = {
    cover: (on: boolean) => screen.getByTestId('room').toggleAttribute('inert', on),
    window: (on: boolean) => {
      Object.defineProperty(document, 'visibilityState', {
        value: on ? 'hidden' : 'visible',
        configurable: true,
      });
      document.dispatchEvent(new Event('visibilitychange'));
    },
  };
  it.each(Object.keys(hideBy) as (keyof typeof hideBy)[])(
    'out of sight by %s it holds still and lit with no timer, and flickers again once seen',
    async (how) => {
      motion(false);
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      render(
        <div data-neon-room="" data-testid="room">
          <NeonSign label="x" lines={[['Да', 'выжил', 'он']]} />
        </div>,
      );
      const sign = screen.getByRole('img', { name: 'x' });
      act(() => vi.advanceTimersByTime(1_000)); // mid-ignition, past the view box's refits
      expect(vi.getTimerCount()).toBeGreaterThan(0);
      hideBy[how](true);
      await act(async () => {}); // the cover is seen by a mutation observer, after a microtask
      expect(vi.getTimerCount()).toBe(0);
      expect(lit(sign)).toBe('1.000');
      act(() => vi.advanceTimersByTime(20_000));
      expect(lit(sign)).toBe('1.000');

      hideBy[how](false);
      await act(async () => {});
      expect(vi.getTimerCount()).toBe(1); // the next idle event
      act(() => vi.advanceTimersByTime(5_200));
      expect(vi.getTimerCount()).toBeGreaterThan(0); // it plays, and keeps going
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    },
  );

  it('starting under a cover skips ignition: lit at once, nothing scheduled', () => {
    motion(false);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    render(
      <div inert>
        <NeonSign label="x" lines={[['Да', 'выжил']]} />
      </div>,
    );
    expect(lit(screen.getByRole('img', { name: 'x', hidden: true }))).toBe('1.000');
    act(() => vi.advanceTimersByTime(1_000)); // the view box's refits
    expect(vi.getTimerCount()).toBe(0);
  });
});
