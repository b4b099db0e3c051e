// The sentence after wiping one's activity, from what the service counted.
import { pluralRu } from '../../kit/format';
import type { WipeCounts } from './types';

const NAMED: readonly [keyof WipeCounts, string, string, string][] = [
  ['posts', 'пост', 'поста', 'постов'],
  ['comments', 'комментарий', 'комментария', 'комментариев'],
  ['ratings', 'оценка', 'оценки', 'оценок'],
  ['rooms', 'комната', 'комнаты', 'комнат'],
  ['room_messages', 'сообщение', 'сообщения', 'сообщений'],
];

export function wipeSummary(counts: WipeCounts): string {
  const items = NAMED.filter(([k]) => counts[k] > 0).map(
    ([k, one, few, many]) => `${counts[k]} ${pluralRu(counts[k], one, few, many)}`,
  );
  if (items.length > 0) return `Удалено: ${items.join(', ')}.`;
  if (counts.reactions > 0 || counts.watch_sessions > 0)
    return 'Удалены лайки, закладки и история просмотров.';
  return 'Удалять было нечего — активности не было.';
}
