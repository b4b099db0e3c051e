// Readable in both themes: every visible text against what is really behind it reaches 4.5:1 (3:1 when
// large), and the outlines of check boxes, switches and fields reach 3:1. Offenders are listed by text.
import type { Page } from '@playwright/test';
import { expect, settled, signInAs, test } from './fixtures';

interface Offender {
  what: string;
  ratio: number;
  need: number;
  fg: string;
  bg: string;
}

// Runs inside the page. Colours come from computed styles (rgb(), rgba() or color(srgb …)); the
// background is every layer from the element down to the first opaque one, gradients counted stop by
// stop (the worst stop decides), the backdrops that stages paint with ::before included.
function auditPage(): Offender[] {
  type Rgba = [number, number, number, number];
  const colours = (text: string): Rgba[] => {
    const out: Rgba[] = [];
    for (const m of text.matchAll(/rgba?\(([^)]+)\)|color\(srgb ([^)]+)\)|oklab\(([^)]+)\)/g)) {
      if (m[3]) {
        // Mixed colours may come back in oklab: to linear sRGB, then gamma-encoded.
        const [L, A, B, alpha] = m[3]
          .split(/[\s/]+/)
          .filter(Boolean)
          .map(Number);
        const l = (L + 0.3963377774 * A + 0.2158037573 * B) ** 3;
        const mm = (L - 0.1055613458 * A - 0.0638541728 * B) ** 3;
        const q = (L - 0.0894841775 * A - 1.291485548 * B) ** 3;
        const enc = (c: number) =>
          255 * Math.min(1, Math.max(0, c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055));
        out.push([
          enc(4.0767416621 * l - 3.3077115913 * mm + 0.2309699292 * q),
          enc(-1.2684380046 * l + 2.6097574011 * mm - 0.3413193965 * q),
          enc(-0.0041960863 * l - 0.7034186147 * mm + 1.707614701 * q),
          alpha ?? 1,
        ]);
      } else if (m[1]) {
        const p = m[1]
          .split(/[\s,/]+/)
          .filter(Boolean)
          .map(Number);
        out.push([p[0], p[1], p[2], p[3] ?? 1]);
      } else {
        const p = m[2]
          .split(/[\s/]+/)
          .filter(Boolean)
          .map(Number);
        out.push([p[0] * 255, p[1] * 255, p[2] * 255, p[3] ?? 1]);
      }
    }
    return out;
  };
  const over = (top: Rgba, below: Rgba): Rgba => {
    const a = top[3] + below[3] * (1 - top[3]);
    if (a === 0) return [0, 0, 0, 0];
    const mix = (i: number) => (top[i] * top[3] + below[i] * below[3] * (1 - top[3])) / a;
    return [mix(0), mix(1), mix(2), a];
  };
  const luminance = ([r, g, b]: Rgba) => {
    const lin = (c: number) => ((c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const ratio = (a: Rgba, b: Rgba) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const show = (c: Rgba) => `rgb(${c.slice(0, 3).map(Math.round).join(' ')})`;

  type Layer = { colour: Rgba } | { stops: Rgba[] } | { unknown: true };
  const backdrops = (el: Element | null): Rgba[] | null => {
    const layers: Layer[] = [];
    for (let e = el; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      const image = s.backgroundImage;
      if (image.includes('url(')) layers.push({ unknown: true });
      else if (image.includes('gradient')) layers.push({ stops: colours(image) });
      const colour = colours(s.backgroundColor)[0];
      if (colour && colour[3] > 0) layers.push({ colour });
      if (colour && colour[3] >= 1) break;
      const before = getComputedStyle(e, '::before');
      if (before.content !== 'none' && /fixed|absolute/.test(before.position)) {
        const c = colours(before.backgroundColor)[0];
        if (before.backgroundImage.includes('gradient'))
          layers.push({ stops: colours(before.backgroundImage) });
        if (c && c[3] > 0) layers.push({ colour: c });
        if (c && c[3] >= 1) break;
      }
    }
    let below: Rgba[] = [[255, 255, 255, 1]];
    for (const layer of layers.reverse()) {
      if ('unknown' in layer) return null; // text over a picture: nothing to measure against
      below =
        'colour' in layer
          ? below.map((b) => over(layer.colour, b))
          : below.flatMap((b) => layer.stops.map((s) => over(s, b)));
    }
    return below;
  };
  const opacity = (el: Element | null) => {
    let o = 1;
    for (let e = el; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
    return o;
  };
  const seen = (el: Element) => {
    const r = el.getBoundingClientRect();
    const s = getComputedStyle(el);
    return r.width > 0 && r.height > 0 && s.visibility === 'visible' && opacity(el) > 0.05;
  };
  const offenders: Offender[] = [];
  const measure = (what: string, fg: Rgba, el: Element, need: number) => {
    const bgs = backdrops(el);
    if (!bgs) return;
    for (const bg of bgs) {
      const shown = over(fg, bg);
      const r = ratio(shown, bg);
      if (r < need) {
        offenders.push({ what, ratio: Math.round(r * 100) / 100, need, fg: show(shown), bg: show(bg) });
        return;
      }
    }
  };

  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const done = new Set<Element>();
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const el = n.parentElement;
    if (!el || done.has(el) || !n.textContent?.trim() || !seen(el)) continue;
    if (el.closest('[aria-hidden="true"]')) continue; // decoration: logos and pictures drawn in letters
    done.add(el);
    const s = getComputedStyle(el);
    const fg = colours(s.color)[0];
    if (!fg || fg[3] === 0) continue; // painted text (a gradient clipped to the letters)
    fg[3] *= opacity(el);
    const size = parseFloat(s.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(s.fontWeight) >= 700);
    measure(n.textContent.trim().slice(0, 60), fg, el, large ? 3 : 4.5);
  }
  for (const input of document.querySelectorAll<HTMLInputElement>('input:not([type=checkbox]), textarea')) {
    if (!input.value || !seen(input)) continue;
    const fg = colours(getComputedStyle(input).color)[0];
    if (fg)
      measure(`поле: ${input.value.slice(0, 40)}`, [fg[0], fg[1], fg[2], fg[3] * opacity(input)], input, 4.5);
  }
  // Outlines of controls: a check box's border, a switch's inset outline, a field's box; a control with
  // no visible edge is seen by its own fill (a ticked box, a switch that is on).
  for (const el of document.querySelectorAll('input[type=checkbox], [role=switch], .zeyo-field__box')) {
    if (!seen(el)) continue;
    const s = getComputedStyle(el);
    const visible = (c: Rgba | undefined) => (c && c[3] > 0 ? [c] : []);
    let edges = parseFloat(s.borderTopWidth) > 0 ? visible(colours(s.borderTopColor)[0]) : [];
    if (!edges.length) edges = visible(colours(s.boxShadow)[0]);
    if (!edges.length && s.backgroundImage.includes('gradient')) edges = colours(s.backgroundImage);
    if (!edges.length) edges = visible(colours(s.backgroundColor)[0]);
    const what = `контур ${el.getAttribute('aria-label') ?? el.className} (${s.borderTopWidth} ${s.borderTopColor}; ${s.boxShadow})`;
    if (!edges.length) offenders.push({ what, ratio: 1, need: 3, fg: 'none', bg: '' });
    for (const edge of edges) measure(what, edge, el.parentElement!, 3);
  }
  return offenders;
}

async function expectReadable(page: Page, screen: string) {
  await settled(page);
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(300); // colours that are still in their transition read half-way
  const offenders = await page.evaluate(auditPage);
  expect(offenders, `${screen}: ${JSON.stringify(offenders, null, 1)}`).toEqual([]);
}

async function useTheme(page: Page, choice: 'dark' | 'light') {
  await page.addInitScript(
    (index) => localStorage.setItem('zeyo.themeChoiceIndex', index),
    choice === 'dark' ? '1' : '2',
  );
}

for (const theme of ['dark', 'light'] as const) {
  test(`the sign-in and completion screens read well in the ${theme} theme`, async ({ page }) => {
    await useTheme(page, theme);
    await page.goto('/');
    await expect(page.getByRole('heading', { name: 'Вход' })).toBeVisible();
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
    await expectReadable(page, 'вход');
    // Ticked boxes and the enabled buttons.
    await page.getByRole('checkbox', { name: /согласие на обработку персональных данных/ }).check();
    await page.getByRole('checkbox', { name: /показывать мой профиль/ }).check();
    await expectReadable(page, 'вход, отмечено');

    await page.getByRole('button', { name: 'Войти с Яндекс ID' }).click();
    await page.getByLabel('Имя').fill('Новичок');
    await page.getByRole('button', { name: 'Создать аккаунт и войти' }).click();
    await expect(page.getByRole('heading', { name: 'Заверши аккаунт' })).toBeVisible();
    await page.getByLabel('Дата рождения').fill('31.02.2001');
    await expectReadable(page, 'завершение с подсказкой');
  });

  test(`the sections and settings read well in the ${theme} theme`, async ({ page }) => {
    test.setTimeout(240_000); // a dozen screens, each measured in full
    await useTheme(page, theme);
    await page.goto('/');
    await signInAs(page, 'Аня');
    await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
    const sections = page.getByRole('navigation', { name: 'Разделы' });
    for (const name of ['Главная', 'Комнаты', 'Профиль']) {
      await sections.getByRole('button', { name }).click();
      await expectReadable(page, name);
    }
    await page.keyboard.press('Control+5');
    const pages = page.getByRole('navigation', { name: 'Разделы настроек' }).getByRole('button');
    for (const name of await pages.allInnerTexts()) {
      await pages.filter({ hasText: name }).first().click();
      await expectReadable(page, `Настройки → ${name}`);
    }
  });
}
