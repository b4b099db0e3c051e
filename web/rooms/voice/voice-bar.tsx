// The voice bar under the stage. It exists only while the room is shown outside cinema mode:
// mounting connects to the room's voice, unmounting disconnects.
import { useEffect } from 'react';
import { platform } from '../../core/platform';
import { Icon } from '../../kit/icons';
import { useShallow } from '../../kit/store';
import { RoomStore } from '../room-store';
import { usePushToTalkKey } from './push-to-talk-key';
import { dotOf, statusText } from './status';
import { VoiceSettingsStore } from './voice-settings';
import { VoiceStore, type VoiceState } from './voice-store';

type Bar = Pick<
  VoiceState,
  | 'state'
  | 'error'
  | 'retryable'
  | 'openMic'
  | 'talking'
  | 'micOn'
  | 'micDenied'
  | 'speakers'
  | 'audioBlocked'
>;
import './voice.css';

const voice = () => VoiceStore.getState();
const begin = () => voice().beginTalking();
const end = () => voice().endTalking();

function TalkButton({ v }: { v: Bar }) {
  const usable = v.state === 'connected' && !v.openMic;
  return (
    <button
      type="button"
      className={`voice-bar__talk${v.talking ? ' voice-bar__talk--on' : ''}`}
      title="Удерживайте кнопку или клавишу Ё"
      disabled={!usable}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        begin();
      }}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
    >
      <Icon name="mic" size={18} />
      {v.talking ? (
        <span className="voice-bar__label">Говорю…</span>
      ) : v.openMic ? (
        <span className="voice-bar__label">Микрофон и так включён</span>
      ) : (
        <>
          <span className="voice-bar__label">Удерживайте, чтобы говорить</span>{' '}
          <kbd className="voice-bar__key">Ё</kbd>
        </>
      )}
    </button>
  );
}

function MicToggle({ v, labelled }: { v: Bar; labelled: boolean }) {
  const title = v.openMic ? 'Выключить микрофон' : 'Включить микрофон насовсем';
  return (
    <button
      type="button"
      className={`voice-bar__mic${v.openMic ? ' voice-bar__mic--on' : ''}`}
      title={title}
      aria-label={labelled ? undefined : title}
      aria-pressed={v.openMic}
      disabled={v.state !== 'connected'}
      onClick={() => voice().setOpenMic(!v.openMic)}
    >
      <Icon name={v.openMic ? 'mic' : 'micOff'} size={18} />
      {labelled && (
        <span className="voice-bar__label">{v.openMic ? 'Микрофон включён' : 'Микрофон выключен'}</span>
      )}
    </button>
  );
}

export function VoiceBar() {
  const code = RoomStore((s) => s.room?.room_code ?? null);
  const participants = RoomStore((s) => s.participants);
  const mode = VoiceSettingsStore((s) => s.mode);
  const v: Bar = VoiceStore(
    useShallow((s) => ({
      state: s.state,
      error: s.error,
      retryable: s.retryable,
      openMic: s.openMic,
      talking: s.talking,
      micOn: s.micOn,
      micDenied: s.micDenied,
      speakers: s.speakers,
      audioBlocked: s.audioBlocked,
    })),
  );

  useEffect(() => {
    if (!code) return;
    void voice().connect(code);
    return () => voice().disconnect();
  }, [code]);

  usePushToTalkKey(v.state === 'connected' && mode !== 'openMicrophone', begin, end);

  // Only where another try can go differently: not without WebRTC, a denied microphone or outside the room.
  const retry = code && ((v.state === 'failed' && v.retryable) || v.state === 'disconnected');
  const denied = platform().texts.micDenied;
  const status = statusText(v, participants);
  return (
    <section className="voice-bar" aria-label="Говорилка">
      <span
        className={`voice-bar__dot voice-bar__dot--${dotOf(v)}${v.state === 'connecting' ? ' voice-bar__dot--busy' : ''}`}
      />
      <div className="voice-bar__text">
        <p className="voice-bar__status" role="status">
          {status}
        </p>
        {v.micDenied && <p className="voice-bar__hint">{denied}</p>}
        {v.state === 'connected' && !v.micDenied && v.error && <p className="voice-bar__hint">{v.error}</p>}
      </div>
      <div className="voice-bar__tools">
        {v.audioBlocked && (
          <button
            type="button"
            className="zeyo-btn zeyo-btn--gradient"
            onClick={() => void voice().unlockAudio()}
          >
            Включить звук
          </button>
        )}
        {retry && (
          <button
            type="button"
            className="zeyo-btn zeyo-btn--ghost voice-bar__retry"
            onClick={() => void voice().connect(code)}
          >
            <Icon name="refresh" size={18} />
            <span className="voice-bar__label">Повторить</span>
          </button>
        )}
        {mode !== 'openMicrophone' && <TalkButton v={v} />}
        {mode !== 'pushToTalk' && <MicToggle v={v} labelled={mode === 'openMicrophone'} />}
      </div>
    </section>
  );
}
