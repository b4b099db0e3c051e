// The adapter over the real-time voice library. The library is large and only rooms need it, so it
// is imported on demand and lands in its own chunk.
import { VoiceUnsupportedError, type RemoteAudio, type VoiceAdapter, type VoiceConnection } from './adapter';

/** Said when the web view cannot do real-time audio at all (WebKitGTK on Debian has no WebRTC). */
export const NO_WEBRTC = 'Здесь голос недоступен — откройте Кинолад в браузере.';

export async function loadLiveKitAdapter(): Promise<VoiceAdapter> {
  if (typeof RTCPeerConnection === 'undefined') throw new VoiceUnsupportedError(NO_WEBRTC);
  const { Room, RoomEvent, Track } = await import('livekit-client');
  return {
    create(options, events): VoiceConnection {
      const room = new Room({
        adaptiveStream: true,
        dynacast: true,
        audioCaptureDefaults: options.capture,
        ...(options.outputId ? { audioOutput: { deviceId: options.outputId } } : {}),
      });
      const remote = (
        track: { sid?: string; kind: string; setVolume?: (v: number) => void } & {
          attach(): HTMLMediaElement;
          detach(): HTMLMediaElement[];
        },
        identity: string,
      ): RemoteAudio => ({
        trackId: track.sid,
        identity,
        kind: track.kind,
        setVolume: (v) => track.setVolume?.(v),
        attach: () => track.attach(),
        detach: () => void track.detach(),
      });
      room
        .on(RoomEvent.TrackSubscribed, (track, _pub, participant) =>
          events.trackSubscribed(remote(track, participant.identity)),
        )
        .on(RoomEvent.TrackUnsubscribed, (track, _pub, participant) =>
          events.trackUnsubscribed(remote(track, participant.identity)),
        )
        .on(RoomEvent.ActiveSpeakersChanged, (speakers) =>
          events.activeSpeakers(speakers.map((p) => p.identity)),
        )
        .on(RoomEvent.AudioPlaybackStatusChanged, () => events.audioPlaybackChanged(room.canPlaybackAudio))
        .on(RoomEvent.Disconnected, () => events.disconnected())
        .on(RoomEvent.TrackMuted, (pub, participant) => {
          if (participant === room.localParticipant && pub.source === Track.Source.Microphone)
            events.localMicMuted(true);
        })
        .on(RoomEvent.TrackUnmuted, (pub, participant) => {
          if (participant === room.localParticipant && pub.source === Track.Source.Microphone)
            events.localMicMuted(false);
        });
      return {
        connect: (url, token) => room.connect(url, token),
        canPlaybackAudio: () => room.canPlaybackAudio,
        async setMicrophone(on, capture) {
          await room.localParticipant.setMicrophoneEnabled(on, capture);
        },
        async restartMicrophone(capture) {
          const [first] = room.localParticipant.audioTrackPublications.values();
          const track = first?.track;
          if (track && track.kind === Track.Kind.Audio && 'restartTrack' in track)
            await track.restartTrack(capture);
        },
        async switchDevice(kind, deviceId) {
          const ok = await room.switchActiveDevice(kind, deviceId);
          if (ok === false) throw new Error('device not switched');
        },
        setVolume: (identity, volume) => room.remoteParticipants.get(identity)?.setVolume(volume),
        startAudio: () => room.startAudio(),
        close: () => void room.disconnect(),
      };
    },
  };
}
