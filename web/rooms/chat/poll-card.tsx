// A poll in the chat: its options with their share of the votes, the user's choice, and once closed
// the winner.
import { Icon } from '../../kit';
import { pluralRu } from '../../kit/format';
import { RoomStore } from '../room-store';
import type { Poll } from './chat-view';
import { tallyPoll } from './panel-logic';

export function PollCard({ poll, me, messageId }: { poll: Poll; me: string | null; messageId: string }) {
  const t = tallyPoll(poll, me);
  const store = RoomStore.getState;
  return (
    <section
      className={poll.closed ? 'poll-card poll-card--closed' : 'poll-card'}
      data-message-id={messageId}
      aria-label={poll.closed ? 'Голосование завершено' : 'Голосование'}
    >
      <header className="poll-card__head">
        <Icon name="poll" size={16} />
        <span>{poll.closed ? 'Голосование завершено' : 'Голосование'}</span>
        <span className="poll-card__voters">
          {t.voters} {pluralRu(t.voters, 'голос', 'голоса', 'голосов')}
        </span>
      </header>
      <p className="poll-card__question">{poll.question}</p>
      <div className="poll-card__options">
        {poll.options.map((option, i) => {
          const cls = ['poll-card__option'];
          if (t.mine === i) cls.push('poll-card__option--mine');
          if (t.winner === i) cls.push('poll-card__option--winner');
          return (
            <button
              key={i}
              type="button"
              className={cls.join(' ')}
              disabled={poll.closed}
              aria-pressed={t.mine === i}
              onClick={() => {
                if (t.mine !== i) void store().votePoll(poll.id, i);
              }}
            >
              <span className="poll-card__bar" style={{ width: `${Math.round(t.shares[i] * 100)}%` }} />
              <span className="poll-card__label">
                {t.mine === i && <Icon name="check" size={14} />}
                {option}
              </span>
              {t.voters > 0 && <span className="poll-card__count">{t.counts[i]}</span>}
              {t.winner === i && <span className="poll-card__winner">Победил</span>}
            </button>
          );
        })}
      </div>
      {!poll.closed && me !== null && poll.creatorId === me && (
        <button
          type="button"
          className="zeyo-btn zeyo-btn--ghost poll-card__close"
          onClick={() => void store().closePoll(poll.id)}
        >
          Завершить голосование
        </button>
      )}
    </section>
  );
}
