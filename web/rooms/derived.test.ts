import { describe, expect, it } from 'vitest';
import { ServerClock } from './clock';
import { canChangeVideo, canControl, expectedPosition, roomMediaLink } from './derived';
import { participant, room, state } from './testing/room-harness';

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

  // The room's host is demo-liza.
  const people = [
    participant('demo-liza'),
    participant('plain'),
    participant('video', { can_change_video: true }),
    participant('seek', { can_seek: true }),
    participant('pause', { can_pause: true }),
  ];
  it.each([
    ['the host, with no rights of their own', 'demo-liza', true, true, true],
    ['a participant without rights', 'plain', false, false, false],
    ['one with the video right', 'video', true, false, false],
    ['one with the seek right', 'seek', false, true, false],
    ['one with the pause right', 'pause', false, false, true],
    ['someone not in the list', 'stranger', false, false, false],
    ['nobody signed in', undefined, false, false, false],
  ])('rights: %s', (_n, me, video, seek, pause) => {
    expect(canChangeVideo(room, people, me)).toBe(video);
    expect(canControl(room, people, me, 'seek')).toBe(seek);
    expect(canControl(room, people, me, 'play')).toBe(pause);
    expect(canControl(room, people, me, 'pause')).toBe(pause);
  });
});
