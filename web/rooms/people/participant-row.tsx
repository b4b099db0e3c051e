// One person in the participants panel: who they are, and, expanded, their volume for this user and
// the host's controls over them.
import { useState } from 'react';
import { askConfirm, Avatar, Icon, IconButton, Switch, useShallow } from '../../kit';
import { nameOf } from '../header/room-header';
import { shownRights, type Right } from './participants-slice';
import { RoomStore } from '../room-store';
import type { Participant } from './records';
import { roleLine } from './people';
import { VoicePeople, volumeOf } from './voice-people';

const RIGHT_SWITCHES: [Right, string][] = [
  ['can_seek', 'Перемотка'],
  ['can_pause', 'Пауза и запуск'],
  ['can_change_video', 'Смена видео'],
];

const MUTED = 'Микрофон выключен. Участник сможет включить его сам.';
const ALREADY_MUTED = 'Микрофон уже выключен.';

interface Ask {
  title: string;
  text: (name: string) => string;
  confirm: string;
}

const ASK: Record<'transfer' | 'kick' | 'ban', Ask> = {
  transfer: {
    title: 'Передать роль ведущего?',
    text: (n) => `${n} станет новым ведущим комнаты: управление видео, права и сеансы перейдут к нему.`,
    confirm: 'Передать',
  },
  kick: {
    title: 'Исключить из комнаты?',
    text: (n) => `${n} покинет комнату, но сможет вернуться по коду или приглашению.`,
    confirm: 'Исключить',
  },
  ban: {
    title: 'Заблокировать в комнате?',
    text: (n) => `${n} покинет комнату и больше не сможет в неё войти.`,
    confirm: 'Заблокировать',
  },
};

function HostControls({
  p,
  speaking,
  onResult,
}: {
  p: Participant;
  speaking: boolean;
  onResult: (t: string) => void;
}) {
  const rights = RoomStore(useShallow((s) => shownRights(s, p.user_id)));
  const name = nameOf(p);
  const store = () => RoomStore.getState();
  const act = async (kind: keyof typeof ASK, run: () => Promise<string | null>) => {
    const ask = ASK[kind];
    const sure = await askConfirm({
      title: ask.title,
      text: ask.text(name),
      confirmLabel: ask.confirm,
      destructive: true,
    });
    if (!sure) return;
    const failed = await run();
    if (failed) onResult(failed);
  };
  const mute = async () => {
    const answer = await store().muteVoice(p.user_id);
    onResult(typeof answer === 'string' ? answer : answer ? MUTED : ALREADY_MUTED);
  };
  return (
    <>
      <div className="people__rights">
        {RIGHT_SWITCHES.map(([right, label]) => (
          <div key={right} className="people__right">
            <span>{label}</span>
            <Switch
              checked={rights[right]}
              label={label}
              onChange={(on) =>
                void store()
                  .switchRight(p.user_id, right, on)
                  .then((failed) => failed && onResult(failed))
              }
            />
          </div>
        ))}
      </div>
      <div className="people__actions">
        {speaking && (
          <button type="button" className="zeyo-btn zeyo-btn--ghost" onClick={() => void mute()}>
            <Icon name="micOff" size={16} /> Выключить микрофон
          </button>
        )}
        <button
          type="button"
          className="zeyo-btn zeyo-btn--ghost"
          onClick={() => void act('transfer', () => store().transferOwner(p.user_id))}
        >
          <Icon name="star" size={16} /> Сделать ведущим
        </button>
        <button
          type="button"
          className="zeyo-btn zeyo-btn--ghost zeyo-btn--danger"
          onClick={() => void act('kick', () => store().kick(p.user_id))}
        >
          <Icon name="leave" size={16} /> Исключить
        </button>
        <button
          type="button"
          className="zeyo-btn zeyo-btn--ghost zeyo-btn--danger"
          onClick={() => void act('ban', () => store().banFromRoom(p.user_id))}
        >
          <Icon name="block" size={16} /> Заблокировать
        </button>
      </div>
    </>
  );
}

function VolumeSlider({ p, name }: { p: Participant; name: string }) {
  const volume = VoicePeople((s) => volumeOf(s.volumes, p.user_id));
  const percent = Math.round(volume * 100);
  return (
    <label className="people__volume">
      <Icon name={percent === 0 ? 'micOff' : 'mic'} size={16} />
      <span>Громкость для меня</span>
      <input
        type="range"
        aria-label={`Громкость для меня: ${name}`}
        aria-valuetext={`${percent}%`}
        min={0}
        max={100}
        step={5}
        value={percent}
        onChange={(e) => VoicePeople.getState().setVolume(p.user_id, Number(e.target.value) / 100)}
      />
      <span className="people__percent">{percent}%</span>
    </label>
  );
}

export function ParticipantRow({
  p,
  ownerId,
  me,
  onResult,
}: {
  p: Participant;
  ownerId: string;
  me: string | undefined;
  onResult: (text: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const speaking = VoicePeople((s) => s.speakers.has(p.user_id));
  const rights = RoomStore(useShallow((s) => shownRights(s, p.user_id)));
  const name = nameOf(p);
  const iAmHost = ownerId === me;
  const mine = p.user_id === me;
  return (
    <li className={`people__row${open ? ' people__row--open' : ''}`}>
      <div className="people__main">
        <span className={`people__face${speaking ? ' people__face--speaking' : ''}`}>
          <Avatar name={name} url={p.avatar_url} size={36} />
        </span>
        <span className="people__who">
          <span className="people__name">
            {name}
            {p.user_id === ownerId && <Icon name="star" size={14} filled />}
          </span>
          <span className="people__line">{roleLine(p.user_id, { ownerId, me, speaking, rights })}</span>
        </span>
        {!mine && (
          <IconButton
            icon="more"
            size={18}
            label={`${iAmHost ? 'Управление' : 'Громкость'}: ${name}`}
            aria-expanded={open}
            onClick={() => setOpen(!open)}
          />
        )}
      </div>
      {open && !mine && (
        <div className="people__more">
          <VolumeSlider p={p} name={name} />
          {iAmHost && <HostControls p={p} speaking={speaking} onResult={onResult} />}
        </div>
      )}
    </li>
  );
}
