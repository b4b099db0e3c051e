// Errors raised by requests, and the one place that turns any failure into the sentence the user sees.

const cyrillic = /[а-яё]/i;

export function hasCyrillic(text: string): boolean {
  return cyrillic.test(text);
}

/** An HTTP answer outside 200–299. `detail` is set only when the service sent a Russian sentence. */
export class ApiError extends Error {
  readonly status: number;
  readonly detail: string | null;
  constructor(status: number, detail: string | null = null) {
    super(`HTTP ${status}`);
    this.name = 'ApiError';
    this.status = status;
    this.detail = detail;
  }
}

/** No HTTP answer at all: the browser is offline, the connection failed or the time-out passed. */
export class NetworkError extends Error {
  constructor(kind: 'offline' | 'network') {
    super(kind);
    this.name = 'NetworkError';
  }
}

/** The sentence for a failure nobody explained. */
export const GENERIC_FAILURE = 'Что-то пошло не так. Попробуй ещё раз.';

export function errorText(error: unknown): string {
  if (error instanceof ApiError) {
    if (error.detail) return error.detail;
    const s = error.status;
    if (s === 401) return 'Сессия закончилась — войди в аккаунт заново.';
    if (s === 403) return 'Нет доступа.';
    if (s === 404) return 'Не нашлось — возможно, это уже удалили.';
    if (s === 429) return 'Слишком много запросов. Подожди немного и попробуй снова.';
    if (s >= 500) return 'Сервер сейчас недоступен. Попробуй чуть позже.';
    return GENERIC_FAILURE;
  }
  if (error instanceof NetworkError) return 'Нет соединения. Проверь интернет и попробуй ещё раз.';
  if (error instanceof Error) {
    const msg = error.message.trim();
    if (hasCyrillic(msg)) return msg;
  }
  return GENERIC_FAILURE;
}
