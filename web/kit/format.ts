// Russian plurals, names and times.

/** Chooses among the forms for 1, for 2–4 and for 5 (and 11–19): 1 оценка, 3 оценки, 11 оценок. */
export function pluralRu(n: number, one: string, few: string, many: string): string {
  const abs = Math.abs(Math.trunc(n));
  const mod100 = abs % 100;
  if (mod100 >= 11 && mod100 <= 19) return many;
  const mod10 = abs % 10;
  if (mod10 === 1) return one;
  if (mod10 >= 2 && mod10 <= 4) return few;
  return many;
}

const monthsGenitive = [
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

function toDate(when: Date | string | number): Date {
  return when instanceof Date ? when : new Date(when);
}

/** "только что", "5 минут назад", … up to 7 days, then "3 марта" (with the year when not this year). */
export function relativeAgo(when: Date | string | number, now: Date = new Date()): string {
  const d = toDate(when);
  if (Number.isNaN(d.getTime())) return '';
  const sec = Math.max(0, (now.getTime() - d.getTime()) / 1000);
  if (sec < 60) return 'только что';
  const min = Math.floor(sec / 60);
  if (min < 60) return `${min} ${pluralRu(min, 'минуту', 'минуты', 'минут')} назад`;
  const hours = Math.floor(min / 60);
  if (hours < 24) return `${hours} ${pluralRu(hours, 'час', 'часа', 'часов')} назад`;
  const days = Math.floor(hours / 24);
  if (days <= 7) return `${days} ${pluralRu(days, 'день', 'дня', 'дней')} назад`;
  const dayMonth = `${d.getDate()} ${monthsGenitive[d.getMonth()]}`;
  return d.getFullYear() === now.getFullYear() ? dayMonth : `${dayMonth} ${d.getFullYear()}`;
}

export interface NamedUser {
  name?: string | null;
  username?: string | null;
}

/** The trimmed name, else the trimmed tag, else the fallback ("Участник"; "Гость" for the signed-in user). */
export function displayName(user: NamedUser | null | undefined, fallback = 'Участник'): string {
  const name = user?.name?.trim();
  if (name) return name;
  const tag = user?.username?.trim();
  if (tag) return tag;
  return fallback;
}

const timeFormat = new Intl.DateTimeFormat('ru-RU', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });

/** HH:MM on the 24-hour clock. */
export function formatTime(when: Date | string | number): string {
  const d = toDate(when);
  return Number.isNaN(d.getTime()) ? '' : timeFormat.format(d);
}

const dateFormat = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' });

/** "5 марта 2027 г." style: day, full month name in the genitive and the year. */
export function formatDateLong(when: Date | string | number): string {
  const d = toDate(when);
  return Number.isNaN(d.getTime()) ? '' : dateFormat.format(d);
}
