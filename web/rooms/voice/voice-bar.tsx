// The voice bar under the stage. It exists only while the room is shown outside cinema mode:
// mounting connects to the room's voice, unmounting disconnects.
export function VoiceBar() {
  return null;
}
