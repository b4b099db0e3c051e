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
});
