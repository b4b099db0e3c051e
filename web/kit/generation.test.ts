import { expect, it } from 'vitest';
import { createGeneration } from './generation';

it('drops the result of work overtaken by a newer start', async () => {
  const gen = createGeneration();
  let finishOld!: (v: string) => void;
  const old = gen.run(() => new Promise<string>((r) => (finishOld = r)));
  const fresh = gen.run(async () => 'новый');
  finishOld('старый');
  expect(await old).toEqual({ stale: true });
  expect(await fresh).toEqual({ stale: false, value: 'новый' });

  const g = gen.next();
  expect(gen.isCurrent(g)).toBe(true);
  gen.next();
  expect(gen.isCurrent(g)).toBe(false);
});
