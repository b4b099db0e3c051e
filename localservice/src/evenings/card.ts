import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { cardLines, type CardFacts } from './rules.ts';

// The evening's card: a portrait picture for stories, drawn by ffmpeg. Every text goes to ffmpeg as a
// file with expansion off, so whatever people typed is drawn as typed and never read as a filter,
// an option or an expression.

export const STORY = { width: 1080, height: 1920 };
const RENDER_TIMEOUT_MS = 20_000;

const FONT_DIRS = ['/usr/share/fonts/truetype/dejavu'];

function font(name: string): string {
  for (const dir of FONT_DIRS) {
    const file = path.join(dir, name);
    if (existsSync(file)) return file;
  }
  throw new Error(`font ${name} is missing (Debian package fonts-dejavu-core)`);
}

/** A path as a filter option value; only plain paths are used, so nothing needs escaping. */
function plainPath(p: string): string {
  if (!/^[\w/.-]+$/.test(p)) throw new Error(`unexpected characters in a path for ffmpeg: ${p}`);
  return p;
}

interface Text {
  file: string;
  font: string;
  size: number;
  colour: string;
  y: number;
}

function drawText(t: Text): string {
  return [
    `drawtext=fontfile=${plainPath(t.font)}`,
    `textfile=${plainPath(t.file)}`,
    'expansion=none',
    `fontsize=${t.size}`,
    `fontcolor=${t.colour}`,
    `line_spacing=${Math.round(t.size * 0.3)}`,
    'x=96',
    `y=${t.y}`,
  ].join(':');
}

export async function renderCard(facts: CardFacts): Promise<Buffer> {
  const lines = cardLines(facts);
  const regular = font('DejaVuSans.ttf');
  const bold = font('DejaVuSans-Bold.ttf');
  const dir = await mkdtemp(path.join(tmpdir(), 'zeyo-card-'));
  try {
    const texts: Text[] = [];
    const add = async (name: string, text: string, t: Omit<Text, 'file'>) => {
      if (!text) return;
      const file = path.join(dir, `${name}.txt`);
      await writeFile(file, text, 'utf8');
      texts.push({ file, ...t });
    };
    await add('brand', 'Наш вечер в «Кинолад»', { font: bold, size: 44, colour: '0xb48cff', y: 200 });
    await add('room', lines.room, { font: bold, size: 84, colour: 'white', y: 330 });
    await add('day', lines.day, { font: regular, size: 48, colour: '0xc8c2d6', y: 780 });
    await add('minutes', lines.minutes, { font: bold, size: 64, colour: 'white', y: 900 });
    await add('companions', lines.companions, { font: regular, size: 46, colour: '0xe6e1f0', y: 1100 });
    await add('titles', lines.titles, { font: regular, size: 46, colour: '0xe6e1f0', y: 1380 });
    await add('footer', 'Смотрим вместе', { font: regular, size: 40, colour: '0x8f86a3', y: 1760 });
    const graph = [
      'drawbox=x=0:y=0:w=iw:h=24:color=0x8f47f5:t=fill',
      'drawbox=x=96:y=1040:w=160:h=8:color=0x6629db:t=fill',
      ...texts.map(drawText),
    ].join(',');
    return await ffmpeg([
      '-hide_banner',
      '-loglevel',
      'error',
      '-nostdin',
      '-f',
      'lavfi',
      '-i',
      `color=c=0x15111d:s=${STORY.width}x${STORY.height}:d=1`,
      '-vf',
      graph,
      '-frames:v',
      '1',
      '-q:v',
      '3',
      '-c:v',
      'mjpeg',
      '-f',
      'image2pipe',
      'pipe:1',
    ]);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

function ffmpeg(args: string[]): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const child = spawn('ffmpeg', args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const out: Buffer[] = [];
    let err = '';
    const timer = setTimeout(() => child.kill('SIGKILL'), RENDER_TIMEOUT_MS);
    child.stdout.on('data', (b: Buffer) => out.push(b));
    child.stderr.on('data', (b: Buffer) => (err += b.toString()));
    child.on('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      const jpeg = Buffer.concat(out);
      if (code === 0 && jpeg.length > 0) resolve(jpeg);
      else reject(new Error(`ffmpeg failed (${signal ?? code}): ${err.trim().slice(0, 500)}`));
    });
  });
}
