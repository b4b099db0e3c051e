// Profile pictures: the upload size limit and decoding a data URL to an image.
import { HttpError, badRequest } from '../http-errors.ts';

export const AVATAR_MAX_BYTES = 4 * 1024 * 1024;
export const AVATAR_MAX_MB = AVATAR_MAX_BYTES / (1024 * 1024);

const SIGNATURES: { type: string; test: (b: Buffer) => boolean }[] = [
  { type: 'image/jpeg', test: (b) => b.length > 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff },
  {
    type: 'image/png',
    test: (b) => b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])),
  },
  {
    type: 'image/webp',
    test: (b) =>
      b.subarray(0, 4).toString('latin1') === 'RIFF' && b.subarray(8, 12).toString('latin1') === 'WEBP',
  },
];

/**
 * Reads a picture sent as a data address or bare base64. Only raster formats we can name by
 * their first bytes are kept, so nothing scriptable is ever served back from our origin.
 */
export function decodeAvatar(text: string): { type: string; data: Buffer } {
  const m = /^data:([\w.+/-]+);base64,(.*)$/s.exec(text);
  const b64 = (m ? m[2] : text).replace(/\s+/g, '');
  if (!b64 || !/^[A-Za-z0-9+/]+={0,2}$/.test(b64) || b64.length % 4 === 1) {
    throw badRequest('Не удалось прочитать аватарку: ожидалась картинка в base64.');
  }
  if (Math.floor((b64.length * 3) / 4) > AVATAR_MAX_BYTES + 2) {
    throw new HttpError(413, `Аватарка слишком большая: можно до ${AVATAR_MAX_MB} МБ.`);
  }
  const data = Buffer.from(b64, 'base64');
  if (data.length > AVATAR_MAX_BYTES) {
    throw new HttpError(413, `Аватарка слишком большая: можно до ${AVATAR_MAX_MB} МБ.`);
  }
  const kind = SIGNATURES.find((s) => s.test(data));
  if (!kind) throw badRequest('Аватарка должна быть картинкой JPEG, PNG или WebP.');
  return { type: kind.type, data };
}
