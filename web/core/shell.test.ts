import { afterEach, describe, expect, it, vi } from 'vitest';
import { openExternal, writeLetter } from './shell';

afterEach(() => vi.restoreAllMocks());

const opened = () => {
  const open = vi.spyOn(window, 'open').mockReturnValue(null);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  return open;
};

describe('leaving the app for the system', () => {
  it.each([
    ['https://example.org/a?b=1', 'https://example.org/a?b=1'],
    ['http://example.org', 'http://example.org/'],
    ['HTTPS://Example.org/x', 'https://example.org/x'],
  ])('opens the web address %s', (url, sent) => {
    const open = opened();
    expect(openExternal(url)).toBe(true);
    expect(open).toHaveBeenCalledWith(sent, '_blank', 'noopener,noreferrer');
  });

  it.each([
    'javascript:alert(1)',
    'JaVaScRiPt:alert(1)',
    'data:text/html,<script>1</script>',
    'file:///etc/passwd',
    'mailto:a@b.c',
    'zeyo://room/ABC',
    '//example.org/x',
    'not an address',
    '',
  ])('refuses %j', (url) => {
    const open = opened();
    expect(openExternal(url)).toBe(false);
    expect(open).not.toHaveBeenCalled();
  });

  it('starts a letter only to one plain address', () => {
    const open = opened();
    expect(writeLetter('help@zeyo.example')).toBe(true);
    expect(open).toHaveBeenCalledWith('mailto:help@zeyo.example', '_blank', 'noopener,noreferrer');
    for (const bad of ['a@b.c?bcc=x@y.z', 'a@b.c,d@e.f', 'a b@c.d', 'nobody', 'a@b.c\nBcc: x@y.z']) {
      expect(writeLetter(bad)).toBe(false);
    }
    expect(open).toHaveBeenCalledTimes(1);
  });
});
