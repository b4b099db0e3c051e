import { expect, snapshot, test } from './fixtures';

// Recorded from the document's start: the colour of the first page paint (before the bundle runs), and
// where the glide to the sign-in stage takes the brand's text: the moment the splash starts settling,
// its transitions are cut short, so the boxes read are the ends of the glide (a transform between two
// boxes passes only through sizes between them).
const RECORD = () => {
  const w = window as unknown as { __start: Record<string, unknown> };
  w.__start = {};
  document.addEventListener('readystatechange', () => {
    if (document.readyState !== 'interactive') return;
    w.__start.first = getComputedStyle(document.body).backgroundColor;
    w.__start.theme = document.documentElement.dataset.theme;
    // The brand is there before any script of the bundle has run.
    const tag = document.querySelector('#boot-splash .boot-splash__tag');
    w.__start.brand =
      document.getElementById('root')!.childElementCount === 0 && tag
        ? [
            document.querySelector('#boot-splash')!.textContent!.replace(/\s+/g, ' ').trim(),
            getComputedStyle(tag).color,
          ]
        : null;
  });
  const textBox = (el: Element) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    return range.getBoundingClientRect();
  };
  new MutationObserver((_, watch) => {
    const splash = document.querySelector('.start-splash--settling');
    if (!splash) return;
    watch.disconnect();
    const name = splash.querySelector('.start-splash__name')!;
    const from = textBox(name);
    for (const el of splash.querySelectorAll<HTMLElement>('.start-splash__name, .start-splash__hero')) {
      el.style.transition = 'none';
    }
    const to = textBox(name);
    const top = document.elementFromPoint(to.left + to.width / 2, to.top + to.height / 2);
    const target = textBox(document.querySelector('.auth-brand__name')!);
    w.__start.glide = {
      from: from.width,
      to: [to.left, to.top, to.width],
      target: [target.left, target.top, target.width],
      onTop: !!top && name.contains(top),
    };
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
};

// Light or dark, by the mean of the colour's channels.
const shade = (css: string) => {
  const [r, g, b] = css.match(/\d+/g)!.map(Number);
  return (r + g + b) / 3 > 128 ? 'light' : 'dark';
};

for (const [choice, theme] of [
  ['1', 'dark'],
  ['2', 'light'],
] as const) {
  test(`${theme} theme: the first paint has its colour and the brand glides at its own size`, async ({
    page,
  }) => {
    await page.addInitScript((c) => localStorage.setItem('zeyo.themeChoiceIndex', c), choice);
    await page.addInitScript(RECORD);
    await page.goto('/');
    await expect(page.locator('.start-splash')).toHaveCount(0, { timeout: 10_000 });
    const seen = await page.evaluate(
      () =>
        (window as unknown as { __start: { first: string; theme: string; brand: [string, string] | null } })
          .__start,
    );
    expect(seen.theme).toBe(theme);
    expect(shade(seen.first)).toBe(theme);
    expect(seen.brand?.[0]).toBe('КИНОЛАД МЕСТО ДЛЯ СВОИХ');
    // Its text reads against the theme's background: light text on dark, dark on light.
    expect(shade(seen.brand![1])).toBe(theme === 'dark' ? 'light' : 'dark');
    await expect(page.locator('#boot-splash')).toHaveCount(0);

    const glide = (
      seen as unknown as { glide: { from: number; to: number[]; target: number[]; onTop: boolean } }
    ).glide;
    // The text starts at the stage's size and ends on the stage's text, in front of the hero.
    expect(glide.from / glide.target[2]).toBeCloseTo(1, 1);
    glide.to.forEach((v, i) => expect(v).toBeCloseTo(glide.target[i], 0));
    expect(glide.onTop).toBe(true);
    await snapshot(page, `start-${theme}`);
  });
}
