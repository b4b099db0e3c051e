import { describe, expect, it } from 'vitest';
import { ServerClock } from './clock';
import { expectedPosition, roomMediaLink } from './derived';
import { room, state } from './testing/room-harness';

describe('derived values', () => {
  it('computes the position on the service clock', () => {
    const clock = new ServerClock(() => 10_000);
    clock.addSample(10_000, 12_000, 12_000, 10_000); // service 2 s ahead
    const playing = state(1, 0, {
      is_playing: true,
      anchor_position_ms: 5000,
      anchor_updated_at_ms: 11_000,
      playback_rate: 2,
    });
    expect(expectedPosition(playing, clock)).toBe(7); // 5 s + 1 s elapsed at double speed
    expect(expectedPosition({ ...playing, is_playing: false }, clock)).toBe(5);
    expect(expectedPosition({ ...playing, anchor_updated_at_ms: 99_000 }, clock)).toBe(5);
  });

  it.each([
    ['state link first', 'https://a', { source_value: 'https://b' }, 'https://c', 'https://a'],
    ['then the current media', '', { source_value: 'https://b' }, 'https://c', 'https://b'],
    ['then the room link', null, null, 'https://c', 'https://c'],
    ['none', null, null, null, null],
  ])('media link: %s', (_n, playLink, media, roomLink, expected) => {
    const r = {
      ...room,
      video_url: roomLink,
      current_media: media && {
        id: 'm',
        source_type: 'direct_url' as const,
        title: null,
        thumbnail_url: null,
        ...media,
      },
    };
    expect(roomMediaLink(r, state(1, 0, { video_url: playLink }))).toBe(expected);
  });
});
