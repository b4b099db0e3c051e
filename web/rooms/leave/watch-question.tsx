// "Итог просмотра": over everything after leaving a room that watched a film, either telling that
// the film counted as watched, or asking whether it was.
import { useEffect, useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import { tmdbImageUrl } from '../../core/api';
import { Button, Icon } from '../../kit';
import { pushOverlayKeys } from '../../kit/overlay-keys';
import type { WatchVerdict } from './records';
import { WatchVerdictStore } from './app-leave';
import './leave.css';

const BIG_GAP_S = 1800;

/** The line under an "ask" title: what the service saw, then why the answer matters. */
export function askText(v: Pick<WatchVerdict, 'completion' | 'largest_gap_seconds'>): string {
  const parts: string[] = [];
  if (v.completion !== null && Number.isFinite(v.completion)) {
    parts.push(`Посмотрено около ${Math.round(v.completion * 100)}%`);
  }
  if (v.largest_gap_seconds !== null && v.largest_gap_seconds >= BIG_GAP_S)
    parts.push('были большие перемотки');
  const seen = parts.length ? `${parts.join(', ')}. ` : '';
  return `${seen}Ответ поможет честно собрать ваш «Мой вкус».`;
}

export function WatchQuestionDialog() {
  const question = WatchVerdictStore((s) => s.question);
  if (!question) return null;
  return <Question verdict={question.verdict} />;
}

function Question({ verdict }: { verdict: WatchVerdict }) {
  const titleId = useId();
  const textId = useId();
  const yes = useRef<HTMLButtonElement>(null);
  const answer = (a: boolean | null) => WatchVerdictStore.getState().answer(a);
  const title = verdict.film?.title.trim() || 'фильм';
  const poster = tmdbImageUrl('w185', verdict.film?.poster_url);
  const watched = verdict.verdict === 'watched';

  useEffect(() => {
    yes.current?.focus({ preventScroll: true });
    return pushOverlayKeys((e) => {
      if (e.key !== 'Escape') return false;
      WatchVerdictStore.getState().answer(null);
      return true;
    });
  }, []);

  return createPortal(
    <div className="zeyo-overlay">
      <div
        className="zeyo-dialog watch-question"
        role="alertdialog"
        aria-modal="true"
        aria-label="Итог просмотра"
        aria-describedby={textId}
      >
        <div className="watch-question__poster">
          {poster ? <img src={poster} alt="" width={92} height={138} /> : <Icon name="play" size={36} />}
        </div>
        <h2 className="zeyo-dialog__title" id={titleId}>
          {watched ? `«${title}» — в просмотренных` : `Вы посмотрели «${title}»?`}
        </h2>
        <p className="zeyo-dialog__text" id={textId}>
          {watched
            ? 'Засчитали сами: вы посмотрели фильм почти целиком. Он появится в «Моём вкусе».'
            : askText(verdict)}
        </p>
        {!watched && (
          <div className="watch-question__actions">
            <Button ref={yes} wide onClick={() => answer(true)}>
              Да, посмотрел(а) целиком
            </Button>
            <Button variant="ghost" wide onClick={() => answer(false)}>
              Нет, не до конца
            </Button>
            <Button variant="ghost" wide onClick={() => answer(null)}>
              Просто выйти
            </Button>
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}
