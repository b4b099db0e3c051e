import { afterEach, describe, expect, it, vi } from 'vitest';
import { render } from '@testing-library/react';
import { createRef } from 'react';
import { OfficialPlayer, officialPageAddress, readEmbedMessage } from './official-player';
import type { PlayerHandle } from './types';

const ORIGIN = 'http://127.0.0.1:8787';
const SRC = 'https://vk.com/video_ext.php?oid=-1&id=2&hd=2&js_api=1&hash=a b';

describe('readEmbedMessage', () => {
  const ok = (fields: Record<string, unknown>) => ({ __zeyoEmbed: { type: 'event', ...fields } });
  it.each<[string, unknown, object]>([
    [
      'a full event',
      ok({ event: 'play', origin: 'user', t: 12.5, playing: true, duration: 90, detail: 'x' }),
      { type: 'event', name: 'play', origin: 'user', t: 12.5, playing: true, duration: 90, detail: 'x' },
    ],
    [
      'currentTime stands in for t; name for event',
      { __zeyoEmbed: { type: 'state', name: 'state', currentTime: 4 } },
      { type: 'state', name: 'state', origin: 'auto', t: 4, playing: false, duration: 0 },
    ],
    [
      'loose fields fall back',
      ok({ t: '5', duration: '9', origin: 'admin', playing: 'true', event: 7, detail: 3 }),
      { type: 'event', name: '', origin: 'auto', t: 0, playing: false, duration: 0 },
    ],
  ])('%s', (_name, data, want) => {
    expect(readEmbedMessage(data)).toEqual(want);
  });

  it('cuts an overlong detail', () => {
    expect(readEmbedMessage(ok({ detail: 'я'.repeat(5000) }))!.detail).toHaveLength(300);
  });

  const hostile = {
    get __zeyoEmbed(): unknown {
      throw new Error('trap');
    },
  };
  it.each<[string, unknown]>([
    ['null', null],
    ['a string', '{"__zeyoEmbed":{"type":"event"}}'],
    ['an array', [{ type: 'event' }]],
    ['no payload', { other: 1 }],
    ['payload not an object', { __zeyoEmbed: 'event' }],
    ['unknown type', { __zeyoEmbed: { type: 'command', event: 'play' } }],
    ['negative t', ok({ t: -1 })],
    ['NaN t', ok({ t: NaN })],
    ['infinite currentTime', ok({ currentTime: Infinity })],
    ['negative duration', ok({ duration: -3 })],
    ['a getter that throws', hostile],
  ])('ignores %s', (_name, data) => {
    expect(readEmbedMessage(data)).toBeNull();
  });
});

function mount() {
  const onMessage = vi.fn();
  const handle = createRef<PlayerHandle | null>() as { current: PlayerHandle | null };
  const view = render(
    <OfficialPlayer provider="vk" src={SRC} onMessage={onMessage} handleRef={handle} origin={ORIGIN} />,
  );
  const frame = () => view.container.querySelector('iframe')!;
  const post = (data: unknown, source: MessageEventSource | null, origin = ORIGIN) =>
    window.dispatchEvent(new MessageEvent('message', { data, source, origin }));
  return { onMessage, handle, view, frame, post };
}

describe('OfficialPlayer', () => {
  afterEach(() => vi.restoreAllMocks());
  const event = { __zeyoEmbed: { type: 'event', event: 'bridge_ready' } };

  it('frames the official page with the encoded address, the permissions and its title', () => {
    const { frame } = mount();
    expect(frame().getAttribute('src')).toBe(
      `${ORIGIN}/zeyo-embed/player.html?provider=vk&src=${encodeURIComponent(SRC)}`,
    );
    expect(new URL(frame().src).searchParams.get('src')).toBe(SRC);
    expect(frame().title).toBe('Плеер');
    expect(frame().getAttribute('allow')).toBe('autoplay; encrypted-media; fullscreen; picture-in-picture');
    expect(frame().allowFullscreen).toBe(true);
  });

  it('hears only its own frame from the official origin', () => {
    const { onMessage, frame, post } = mount();
    const other = document.createElement('iframe');
    document.body.append(other);
    post(event, other.contentWindow); // another frame
    post(event, window); // the page itself
    post(event, null);
    post(event, frame().contentWindow, 'http://127.0.0.2:8787'); // right frame, wrong origin
    post(event, frame().contentWindow, 'null');
    post({ __zeyoEmbed: { type: 'event', t: -5 } }, frame().contentWindow); // malformed
    expect(onMessage).not.toHaveBeenCalled();
    post(event, frame().contentWindow);
    expect(onMessage).toHaveBeenCalledTimes(1);
    expect(onMessage.mock.calls[0][0].name).toBe('bridge_ready');
    other.remove();
  });

  it('sends commands to its frame, addressed to the official origin only', () => {
    const { handle, frame } = mount();
    const postMessage = vi.spyOn(frame().contentWindow!, 'postMessage').mockImplementation(() => {});
    handle.current!.send({ cmd: 'seek', t: 42 });
    expect(postMessage).toHaveBeenCalledWith({ __zeyoCmd: { cmd: 'seek', t: 42 } }, ORIGIN);
  });

  it('a new address is a new frame; the old one is no longer heard', () => {
    const { onMessage, handle, view, frame, post } = mount();
    const old = frame();
    const oldWindow = old.contentWindow;
    view.rerender(
      <OfficialPlayer
        provider="rutube"
        src="https://rutube.ru/play/embed/abc/"
        onMessage={onMessage}
        handleRef={handle}
        origin={ORIGIN}
      />,
    );
    expect(frame()).not.toBe(old);
    expect(new URL(frame().src).searchParams.get('provider')).toBe('rutube');
    post(event, oldWindow);
    expect(onMessage).not.toHaveBeenCalled();
    post(event, frame().contentWindow);
    expect(onMessage).toHaveBeenCalledTimes(1);
    view.unmount();
    expect(handle.current).toBeNull();
  });

  it('builds the address from the origin it is given', () => {
    expect(officialPageAddress('http://h', 'youtube', 'a&b')).toBe(
      'http://h/zeyo-embed/player.html?provider=youtube&src=a%26b',
    );
  });
});
