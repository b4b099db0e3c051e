import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeShell } from '../../core/test-support/fake-shell';
import { EveningStore } from './app-evening';
import { CARD_FILE, EveningCardDialog, shareableFile } from './evening-card';
import type { EveningCard } from './evening-store';

const shell = fakeShell();

const card: EveningCard = {
  id: 'e1',
  picture: new Blob([new Uint8Array([0xff, 0xd8, 0xff])]),
  url: 'blob:x',
};

describe('sharing the evening card', () => {
  it.each([
    ['no share at all', {}, false],
    ['share without canShare', { share: vi.fn() }, false],
    ['files refused', { share: vi.fn(), canShare: () => false }, false],
    [
      'canShare throwing',
      {
        share: vi.fn(),
        canShare: () => {
          throw new TypeError('no');
        },
      },
      false,
    ],
    ['files accepted', { share: vi.fn(), canShare: () => true }, true],
  ])('%s', (_name, nav, shares) => {
    const file = shareableFile(card, nav as Partial<Navigator>);
    expect(file !== null).toBe(shares);
    if (file) expect([file.name, file.type]).toEqual([CARD_FILE, 'image/jpeg']);
  });
});

describe('saving the evening card', () => {
  afterEach(() => {
    EveningStore.setState({ card: null });
    shell.uninstall();
  });

  it.each([
    [
      'in the desktop shell: the folder it goes to',
      true,
      'Картинка сохраняется в папку «Загрузки» — файл «Наш-вечер.jpg».',
    ],
    [
      'in a browser: that the download started',
      false,
      'Загрузка началась — файл «Наш-вечер.jpg» появится в загрузках браузера.',
    ],
  ])('%s', (_n, desktop, said) => {
    if (desktop) shell.install();
    else shell.uninstall();
    const clicks: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicks.push(this.download);
    });
    try {
      EveningStore.setState({ card });
      render(<EveningCardDialog />);
      expect(screen.getByRole('status').textContent).toBe('');
      fireEvent.click(screen.getByRole('button', { name: 'Сохранить картинку' }));
      expect(clicks).toEqual([CARD_FILE]);
      expect(screen.getByRole('status').textContent).toBe(said);
    } finally {
      click.mockRestore();
    }
  });
});
