// Errors as answers: a status with a Russian detail, and the one handler that sends them.
import type { FastifyError, FastifyInstance } from 'fastify';

/** An answer with a status and a `detail` (a Russian sentence, or a coded object). */
export class HttpError extends Error {
  readonly status: number;
  readonly detail: unknown;
  constructor(status: number, detail: unknown) {
    super(typeof detail === 'string' ? detail : `HTTP ${status}`);
    this.status = status;
    this.detail = detail;
  }
}

export const badRequest = (detail: string): HttpError => new HttpError(400, detail);
export const notFound = (detail = 'Не нашлось — возможно, это уже удалили.'): HttpError =>
  new HttpError(404, detail);

interface ValidationItem {
  keyword: string;
  instancePath: string;
  params: Record<string, unknown>;
}

function fieldName(item: ValidationItem): string {
  return item.instancePath.replace(/^\//, '').replace(/\//g, '.');
}

function validationDetail(items: ValidationItem[], context: string | undefined): string {
  const item = items[0];
  if (!item) return 'Некорректный запрос.';
  if (item.keyword === 'required') return `Не хватает поля «${String(item.params.missingProperty)}».`;
  if (item.keyword === 'additionalProperties') {
    return `Неизвестное поле «${String(item.params.additionalProperty)}».`;
  }
  const field = fieldName(item);
  if (!field) {
    return context === 'body' ? 'Тело запроса должно быть объектом JSON.' : 'Некорректный запрос.';
  }
  if (item.keyword === 'maxLength' || item.keyword === 'maxItems') return `Поле «${field}» слишком длинное.`;
  return `Некорректное значение поля «${field}».`;
}

const FASTIFY_DETAILS: Record<string, [number, string]> = {
  FST_ERR_CTP_BODY_TOO_LARGE: [413, 'Слишком большой запрос.'],
  FST_ERR_CTP_INVALID_MEDIA_TYPE: [415, 'Тело запроса должно быть в формате JSON.'],
  FST_ERR_CTP_EMPTY_JSON_BODY: [400, 'Пустое тело запроса: ожидался JSON.'],
  FST_ERR_CTP_INVALID_JSON_BODY: [400, 'Тело запроса — не JSON.'],
  FST_ERR_CTP_INVALID_CONTENT_LENGTH: [400, 'Неверная длина тела запроса.'],
};

/** Every error leaves as JSON with a Russian `detail`; only real faults of ours become a 500. */
export function installErrorHandler(app: FastifyInstance): void {
  app.setErrorHandler((err: FastifyError | HttpError, req, reply) => {
    if (err instanceof HttpError) {
      return reply.code(err.status).send({ detail: err.detail });
    }
    if (err.validation) {
      return reply.code(400).send({ detail: validationDetail(err.validation, err.validationContext) });
    }
    const known = err.code ? FASTIFY_DETAILS[err.code] : undefined;
    if (known) return reply.code(known[0]).send({ detail: known[1] });
    if (err instanceof SyntaxError) return reply.code(400).send({ detail: 'Тело запроса — не JSON.' });
    const status = err.statusCode ?? 500;
    if (status >= 400 && status < 500) return reply.code(status).send({ detail: 'Некорректный запрос.' });
    req.log.error(err);
    console.error(`[localservice] ${req.method} ${req.url}:`, err);
    return reply.code(500).send({ detail: 'Внутренняя ошибка сервиса. Попробуйте позже.' });
  });
}
