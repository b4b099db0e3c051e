// Making a room from the create page's choices, then going into it at the chosen start moment.
import { errorText } from '../../core/api';
import type { RoomApi } from '../api';
import { playbackSource } from '../players/links';
import type { Room } from '../types';
import { writeDraftSettings, type DraftSettings } from './draft-settings';
import type { LinkReading } from './create-rules';

export interface CreateRoomDeps {
  api: Pick<typeof RoomApi, 'create' | 'playback' | 'updatePlayback'>;
  /** Enters a room (the room store's join). */
  join(code: string): Promise<unknown>;
  /** The room the user is in now, if any. */
  heldCode(): string | null;
  /** Tells the user something about the room they are in. */
  notify(text: string): void;
  /** Closes the create page. */
  close(): void;
}

export interface RoomChoices {
  name: string;
  description: string;
  video: LinkReading;
  settings: DraftSettings;
}

export const START_NOT_APPLIED = 'Не удалось начать с выбранного момента — видео начнётся с начала.';

/** Moves the new room's playback to the start moment; false when the service would not. */
async function applyStart(api: CreateRoomDeps['api'], room: Room, seconds: number): Promise<boolean> {
  try {
    const state = await api.playback(room.room_code);
    await api.updatePlayback(room.room_code, {
      is_playing: false,
      position_seconds: seconds,
      op: 'seek',
      base_seq: state.seq,
      media_epoch: state.media_epoch,
    });
    return true;
  } catch (e) {
    console.warn('start position (не критично)', e);
    return false;
  }
}

/** Creates the room and enters it; null on success, else the sentence to show on the page. */
export async function createAndEnter(deps: CreateRoomDeps, choices: RoomChoices): Promise<string | null> {
  const description = choices.description.trim();
  let room: Room;
  try {
    room = await deps.api.create({
      room_name: choices.name.trim(),
      description: description || null,
      playback_source: playbackSource(choices.video.type),
      video_url: choices.video.link,
      video_title: choices.video.title,
      video_thumbnail_url: null,
      is_public: choices.settings.isPublic,
    });
  } catch (e) {
    return `Не удалось создать комнату. ${errorText(e)}`;
  }
  writeDraftSettings(choices.settings);
  const start = choices.settings.startOffset;
  const started = start === 0 || (await applyStart(deps.api, room, start));
  deps.close();
  await deps.join(room.room_code);
  // Said in the room itself, once the user is in it: the join clears earlier errors.
  if (!started && deps.heldCode() === room.room_code) deps.notify(START_NOT_APPLIED);
  return null;
}
