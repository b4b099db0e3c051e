// Rules of the one-time profile completion: the birth date mask, the tag and name cleaning, the avatar.

export const NAME_MAX = 20;
export const TAG_MAX = 20;
const MIN_AGE_YEARS = 8;

/** Keeps at most eight digits and shows them as DD.MM.YYYY, a dot only once a digit follows it. */
export function maskBirthDate(input: string): string {
  const d = input.replace(/\D/g, '').slice(0, 8);
  if (d.length <= 2) return d;
  if (d.length <= 4) return `${d.slice(0, 2)}.${d.slice(2)}`;
  return `${d.slice(0, 2)}.${d.slice(2, 4)}.${d.slice(4)}`;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** YYYY-MM-DD for a complete, real date from 1900 on and at least eight years back; otherwise null. */
export function birthDateIso(masked: string, today: Date = new Date()): string | null {
  const m = /^(\d{2})\.(\d{2})\.(\d{4})$/.exec(masked);
  if (!m) return null;
  const [day, month, year] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (year < 1900 || month < 1 || month > 12 || day < 1) return null;
  if (day > new Date(year, month, 0).getDate()) return null;
  // Today eight years ago; 29 February falls back to the 28th in a common year.
  const limitYear = today.getFullYear() - MIN_AGE_YEARS;
  const limitMonth = today.getMonth() + 1;
  const limitDay = Math.min(today.getDate(), new Date(limitYear, limitMonth, 0).getDate());
  const key = year * 10000 + month * 100 + day;
  if (key > limitYear * 10000 + limitMonth * 100 + limitDay) return null;
  return `${year}-${pad(month)}-${pad(day)}`;
}

/** Lower case; only letters, digits, `_` and `.`; at most 20 characters. */
export function cleanTag(input: string): string {
  return Array.from(input.toLowerCase().replace(/[^\p{L}\p{N}_.]/gu, ''))
    .slice(0, TAG_MAX)
    .join('');
}

/** Trimmed, inner runs of white space collapsed to one space. */
export function cleanName(input: string): string {
  return input.trim().replace(/\s+/g, ' ');
}

export function canComplete(form: {
  saving: boolean;
  name: string;
  tag: string;
  birthDate: string;
}): boolean {
  return !form.saving && missingText(form) === null;
}

export type CompletionField = 'birthDate' | 'name' | 'tag';

/** Which field a refusal from the service speaks of, read from its sentence; null for the whole form. */
export function failureField(text: string): CompletionField | null {
  const word = (stem: string) => new RegExp(`(^|[^\\p{L}])${stem}`, 'iu').test(text);
  if (word('тег')) return 'tag';
  if (word('ник')) return 'name';
  if (word('дат')) return 'birthDate';
  return null;
}

/** What still keeps «Завершить аккаунт» disabled, as one sentence; null when nothing is missing. */
export function missingText(form: { name: string; tag: string; birthDate: string }): string | null {
  const missing: string[] = [];
  if (birthDateIso(form.birthDate) === null) missing.push('дату рождения');
  const name = cleanName(form.name).length;
  if (name < 2 || name > NAME_MAX) missing.push(`ник от 2 до ${NAME_MAX} символов`);
  if (form.tag.length < 3) missing.push('тег от 3 символов');
  return missing.length ? `Чтобы завершить, укажите ${missing.join(', ')}.` : null;
}

export const AVATAR_MAX_SIDE = 512;

/** Size after scaling the longer side down to 512 (never up). */
export function fitWithin(width: number, height: number, max = AVATAR_MAX_SIDE): [number, number] {
  const scale = Math.min(1, max / Math.max(width, height));
  return [Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale))];
}

/** Decodes a picture file and re-encodes it as a JPEG data address (quality 0.82), at most 512 px. */
export async function avatarDataUrl(file: Blob): Promise<string> {
  const bitmap = await createImageBitmap(file);
  try {
    const [w, h] = fitWithin(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('canvas');
    ctx.drawImage(bitmap, 0, 0, w, h);
    const url = canvas.toDataURL('image/jpeg', 0.82);
    if (!url.startsWith('data:image/jpeg')) throw new Error('encode');
    return url;
  } finally {
    bitmap.close();
  }
}
