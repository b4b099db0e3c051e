import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { InFlight, renderers } from '../render-turns.ts';
import { PERSONS } from './persons.ts';
import { cacheName, IMAGE_SIZES, posterPath, type ImageSize, type PictureRef } from './rules.ts';
import { findTitle, TITLES } from './titles.ts';

// The catalogue's own pictures: drawn as SVG from the id (colours, shapes and the title), rendered to
// PNG once per size with rsvg-convert and kept in a cache outside the repository.

const run = promisify(execFile);

/** Where rendered pictures are kept; ZEYO_CATALOGUE_IMAGES moves it (tests use a folder of their own). */
export function imageRoot(env: NodeJS.ProcessEnv = process.env): string {
  if (env.ZEYO_CATALOGUE_IMAGES) return path.resolve(env.ZEYO_CATALOGUE_IMAGES);
  const cache = env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache');
  return path.join(cache, 'zeyo-catalogue-images');
}

/** A stream of numbers from 0 to 1 fixed by the seed, so a picture is the same on every run. */
function numbers(seed: string): () => number {
  let bytes = createHash('sha256').update(seed).digest();
  let i = 0;
  return () => {
    if (i + 2 > bytes.length) {
      bytes = createHash('sha256').update(bytes).digest();
      i = 0;
    }
    const v = bytes.readUInt16BE(i) / 0xffff;
    i += 2;
    return v;
  };
}

const escapeXml = (s: string) =>
  s.replace(
    /[<>&"']/g,
    (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' })[c]!,
  );

function wrap(text: string, perLine: number, maxLines: number): string[] {
  const lines: string[] = [];
  for (const word of text.split(/\s+/)) {
    const last = lines[lines.length - 1];
    if (last !== undefined && (last + ' ' + word).length <= perLine)
      lines[lines.length - 1] = `${last} ${word}`;
    else lines.push(word);
  }
  if (lines.length > maxLines) {
    lines.length = maxLines;
    lines[maxLines - 1] += '…';
  }
  return lines;
}

function scenery(rnd: () => number, w: number, h: number, hue: number): string {
  const parts: string[] = [];
  const sun = { x: w * (0.2 + rnd() * 0.6), y: h * (0.15 + rnd() * 0.25), r: w * (0.08 + rnd() * 0.1) };
  parts.push(
    `<circle cx="${sun.x}" cy="${sun.y}" r="${sun.r}" fill="hsl(${(hue + 40) % 360},90%,75%)" opacity="0.85"/>`,
  );
  for (let layer = 0; layer < 3; layer++) {
    const base = h * (0.45 + layer * 0.12);
    let d = `M0 ${h} L0 ${base}`;
    const steps = 4 + Math.floor(rnd() * 4);
    for (let s = 1; s <= steps; s++) d += ` L${(w * s) / steps} ${base - rnd() * h * 0.18}`;
    d += ` L${w} ${h} Z`;
    parts.push(
      `<path d="${d}" fill="hsl(${(hue + 200 + layer * 12) % 360},45%,${22 - layer * 6}%)" opacity="0.9"/>`,
    );
  }
  return parts.join('');
}

/** The SVG of a picture; null when the id is not in the catalogue. */
export function drawPicture(ref: PictureRef): string | null {
  if (ref.kind === 'photo') {
    const person = PERSONS.find((p) => p.id === ref.person_id);
    if (!person) return null;
    const rnd = numbers(`photo:${person.id}`);
    const hue = Math.floor(rnd() * 360);
    const skin = `hsl(${20 + Math.floor(rnd() * 20)},${35 + Math.floor(rnd() * 25)}%,${55 + Math.floor(rnd() * 25)}%)`;
    const hair = `hsl(${Math.floor(rnd() * 40)},${30 + Math.floor(rnd() * 30)}%,${10 + Math.floor(rnd() * 40)}%)`;
    const initials = person.name
      .split(' ')
      .map((p) => p[0])
      .join('');
    return `<svg xmlns="http://www.w3.org/2000/svg" width="300" height="450" viewBox="0 0 300 450">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="hsl(${hue},55%,60%)"/><stop offset="1" stop-color="hsl(${(hue + 50) % 360},50%,30%)"/></linearGradient></defs>
<rect width="300" height="450" fill="url(#g)"/>
<ellipse cx="150" cy="430" rx="130" ry="120" fill="hsl(${(hue + 180) % 360},35%,30%)"/>
<rect x="122" y="250" width="56" height="70" fill="${skin}"/>
<ellipse cx="150" cy="190" rx="72" ry="90" fill="${skin}"/>
<path d="M78 185 Q80 ${80 + rnd() * 20} 150 ${88 + rnd() * 10} Q220 ${80 + rnd() * 20} 222 185 Q${205 + rnd() * 10} 130 150 128 Q${85 + rnd() * 10} 130 78 185 Z" fill="${hair}"/>
<circle cx="124" cy="195" r="6" fill="#222"/><circle cx="176" cy="195" r="6" fill="#222"/>
<path d="M128 ${238 + rnd() * 6} Q150 ${250 + rnd() * 8} 172 ${238 + rnd() * 6}" stroke="#5a2b2b" stroke-width="4" fill="none" stroke-linecap="round"/>
<text x="20" y="440" font-family="DejaVu Sans" font-size="22" font-weight="bold" fill="#fff" opacity="0.7">${escapeXml(initials)}</text>
</svg>`;
  }
  const title = findTitle(ref.media_type, ref.tmdb_id);
  if (!title) return null;
  const rnd = numbers(`${ref.media_type}:${ref.tmdb_id}`);
  const hue = Math.floor(rnd() * 360);
  const top = `hsl(${hue},70%,${45 + Math.floor(rnd() * 20)}%)`;
  const bottom = `hsl(${(hue + 60 + Math.floor(rnd() * 80)) % 360},60%,18%)`;
  if (ref.kind === 'backdrop') {
    return `<svg xmlns="http://www.w3.org/2000/svg" width="780" height="439" viewBox="0 0 780 439">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/></linearGradient></defs>
<rect width="780" height="439" fill="url(#g)"/>${scenery(rnd, 780, 439, hue)}
</svg>`;
  }
  const lines = wrap(title.title.toUpperCase(), 14, 4);
  const size = lines.some((l) => l.length > 11) ? 38 : 46;
  const text = lines
    .map((l, i) => `<tspan x="32" dy="${i === 0 ? 0 : size * 1.1}">${escapeXml(l)}</tspan>`)
    .join('');
  const textTop = 750 - 70 - (lines.length - 1) * size * 1.1;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="500" height="750" viewBox="0 0 500 750">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/></linearGradient>
<linearGradient id="shade" x1="0" y1="0" x2="0" y2="1"><stop offset="0.45" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.75"/></linearGradient></defs>
<rect width="500" height="750" fill="url(#g)"/>${scenery(rnd, 500, 750, hue)}
<rect width="500" height="750" fill="url(#shade)"/>
<text x="32" y="${textTop}" font-family="DejaVu Sans" font-weight="bold" font-size="${size}" fill="#fff">${text}</text>
<text x="32" y="722" font-family="DejaVu Sans" font-size="22" fill="#fff" opacity="0.75">${title.release_year ?? ''}</text>
</svg>`;
}

const inFlight = new InFlight<Buffer>();

/**
 * The PNG of a picture at a size, rendered the first time it is asked for and read from the cache
 * after that; one rendering at a time per file. Null when the picture is not ours.
 */
export async function pictureFile(
  ref: PictureRef,
  name: string,
  size: ImageSize,
  root = imageRoot(),
): Promise<Buffer | null> {
  const file = path.join(root, cacheName(name, size));
  if (existsSync(file)) return readFileSync(file);
  const svg = drawPicture(ref);
  if (svg === null) return null;
  return inFlight.get(file, () => renderers.run(() => render(svg, IMAGE_SIZES[size], file)));
}

async function render(svg: string, width: number, file: string): Promise<Buffer> {
  if (existsSync(file)) return readFileSync(file);
  mkdirSync(path.dirname(file), { recursive: true });
  const tmp = `${file}.${process.pid}.${Math.random().toString(36).slice(2)}`;
  writeFileSync(`${tmp}.svg`, svg);
  try {
    await run('rsvg-convert', [
      '--format=png',
      `--width=${width}`,
      '--keep-aspect-ratio',
      '-o',
      tmp,
      `${tmp}.svg`,
    ]);
    // Whole files only: a reader never sees half a picture.
    renameSync(tmp, file);
  } finally {
    rmSync(`${tmp}.svg`, { force: true });
    rmSync(tmp, { force: true });
  }
  return readFileSync(file);
}

/** Renders what a first look at the catalogue needs (the small posters), one at a time, in the background. */
export async function warmPosters(root = imageRoot()): Promise<void> {
  for (const t of TITLES) {
    const name = posterPath(t).slice(1);
    try {
      await pictureFile({ kind: 'poster', media_type: t.media_type, tmdb_id: t.tmdb_id }, name, 'w185', root);
    } catch {
      return; // no converter here: pictures answer 503 when asked, nothing more to do now
    }
  }
}
