// What other features use of watch moods: the store, the record check, the live test and the end text
// (profiles and the profile editor show moods too), the picker and the invitation button.
export { WatchMoodStore, createWatchMoodStore, type WatchMoodState, type WatchMoodDeps } from './mood-store';
export { isLive, untilText, pickerDefaults, MOOD_TICK_MS } from './mood-rules';
export {
  parseMood,
  MOOD_GENRES,
  MOOD_TIMES,
  type Mood,
  type FriendMood,
  type MoodGenre,
  type MoodTime,
} from './types';
export { MoodPicker, type MoodPickerProps } from './mood-picker';
export { InviteButton, InviteError } from './invite-button';
