import { afterEach, describe, expect, it, vi } from 'vitest';
import { endBootSplash } from './boot-splash';

const boot = () => {
  const el = document.createElement('div');
  el.id = 'boot-splash';
  document.body.append(el);
  return el;
};

describe('the brand painted before the bundle', () => {
  afterEach(() => {
    vi.useRealTimers();
    document.getElementById('boot-splash')?.remove();
    document.documentElement.removeAttribute('data-motion');
  });

  it('fades, then leaves the page whether or not a transition ran', () => {
    vi.useFakeTimers();
    const el = boot();
    endBootSplash();
    expect(el.classList.contains('boot-splash--gone')).toBe(true);
    expect(el.isConnected).toBe(true);
    vi.advanceTimersByTime(400);
    expect(el.isConnected).toBe(false);
  });

  it('leaves at the end of its fade', () => {
    const el = boot();
    endBootSplash();
    el.dispatchEvent(new Event('transitionend'));
    expect(el.isConnected).toBe(false);
  });

  it('goes at once with animations off, and a page without it is left alone', () => {
    document.documentElement.setAttribute('data-motion', 'off');
    const el = boot();
    endBootSplash();
    expect(el.isConnected).toBe(false);
    expect(() => endBootSplash()).not.toThrow();
  });
});
