import { afterEach, describe, expect, it } from 'vitest';
import type { ZeyoBridge } from '../shell';
import { systemKind, systemTexts } from './system-names';

const onShell = (system: string | undefined) => {
  window.__ZEYO_BRIDGE__ = { serviceOrigin: '', windowLabel: 'main', system } as unknown as ZeyoBridge;
};

afterEach(() => {
  delete window.__ZEYO_BRIDGE__;
});

describe('system texts', () => {
  it.each([
    ['a browser', null, 'windows'],
    ['a shell that does not say', undefined, 'windows'],
    ['the Linux shell', 'linux', 'linux'],
    ['a shell on something else', 'haiku', 'windows'],
  ])('%s reads as %s', (_what, system, kind) => {
    if (system !== null) onShell(system);
    expect(systemKind()).toBe(kind);
  });

  it('keeps the product wording on Windows and never names Windows on Linux', () => {
    const windows = systemTexts('windows');
    const linux = systemTexts('linux');
    expect(windows.autostart).toBe('Запускать вместе с Windows');
    expect(linux.autostart).toBe('Запускать вместе с системой');
    expect(linux.micDenied).toBe('Нет доступа к микрофону — разрешите его в параметрах системы.');
    for (const key of Object.keys(windows) as (keyof typeof windows)[]) {
      expect(windows[key]).toContain('Windows');
      expect(linux[key]).not.toContain('Windows');
      expect(linux[key]).toMatch(/систем/);
    }
  });
});
