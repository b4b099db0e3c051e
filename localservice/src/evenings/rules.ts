// Pure rules of evenings: when watching again continues the same evening, when an evening is worth a
// card, and the lines the card shows.

/** Coming back to the same room within this long after the last playing seen continues the evening. */
export const EVENING_BREAK_MS = 3 * 3600_000;
/** An evening is offered only once this much playing has been seen together. */
export const EVENING_MIN_MS = 30_000;
export const COMPANIONS_MAX = 8;
export const TITLES_MAX = 5;

export function continuesEvening(lastSeenAt: string, nowMs: number): boolean {
  return nowMs - Date.parse(lastSeenAt) < EVENING_BREAK_MS;
}

/** Adds what is new to a short list, keeping the first ones. */
export function addDistinct(list: readonly string[], more: readonly string[], max: number): string[] {
  const out = [...list];
  for (const m of more) if (m && !out.includes(m) && out.length < max) out.push(m);
  return out;
}

/**
 * Breaks a text into at most `maxLines` lines of about `width` characters (as a reader counts them),
 * at spaces where it can; what does not fit ends with "…".
 */
export function wrapText(text: string, width: number, maxLines: number): string[] {
  const lines: string[][] = [];
  let line: string[] = [];
  for (const word of text.replace(/\s+/g, ' ').trim().split(' ')) {
    const w = graphemes(word);
    if (w.length === 0) continue;
    if (line.length && line.length + 1 + w.length > width) {
      lines.push(line);
      line = [];
    }
    if (line.length) line.push(' ');
    line.push(...w);
    // A word longer than a line is cut where the line ends.
    while (line.length > width) {
      lines.push(line.slice(0, width));
      line = line.slice(width);
    }
  }
  if (line.length) lines.push(line);
  if (lines.length > maxLines) {
    lines.length = maxLines;
    const last = lines[maxLines - 1]
      .slice(0, width - 1)
      .join('')
      .trimEnd();
    lines[maxLines - 1] = graphemes(last + '…');
  }
  return lines.map((l) => l.join(''));
}

const segmenter = new Intl.Segmenter('ru', { granularity: 'grapheme' });
const graphemes = (s: string) => [...segmenter.segment(s)].map((g) => g.segment);

const MONTHS = [
  'января',
  'февраля',
  'марта',
  'апреля',
  'мая',
  'июня',
  'июля',
  'августа',
  'сентября',
  'октября',
  'ноября',
  'декабря',
];

export function dayText(iso: string): string {
  const d = new Date(iso);
  return `${d.getUTCDate()} ${MONTHS[d.getUTCMonth()]} ${d.getUTCFullYear()}`;
}

export function minutesText(ms: number): string {
  const n = Math.max(1, Math.round(ms / 60_000));
  const tens = n % 100;
  const one = n % 10;
  const word =
    tens >= 11 && tens <= 14 ? 'минут' : one === 1 ? 'минуту' : one >= 2 && one <= 4 ? 'минуты' : 'минут';
  return `${n} ${word} вместе`;
}

export interface CardFacts {
  roomName: string;
  startedAt: string;
  watchedMs: number;
  companions: string[];
  titles: string[];
}

/** The card's texts, top to bottom; each is drawn from its own file, exactly as written here. */
export function cardLines(f: CardFacts) {
  return {
    room: wrapText(f.roomName, 16, 3).join('\n'),
    day: dayText(f.startedAt),
    minutes: minutesText(f.watchedMs),
    companions: f.companions.length ? wrapText(`С кем: ${f.companions.join(', ')}`, 34, 3).join('\n') : '',
    titles: f.titles.length ? wrapText(`Смотрели: ${f.titles.join(', ')}`, 34, 4).join('\n') : '',
  };
}
