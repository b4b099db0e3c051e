import { afterEach, describe, expect, it } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import { SettingsSection } from './settings-section';
import { SettingsUi } from './settings-pages';
import { versionText } from './about-page';
import { fakeShell } from '../test-support/fake-shell';

const shell = fakeShell();

describe('settings section', () => {
  afterEach(() => {
    shell.uninstall();
    SettingsUi.setState({ selected: 'account' });
  });

  const menuItems = () =>
    within(screen.getByRole('navigation', { name: 'Разделы настроек' }))
      .getAllByRole('button')
      .map((b) => b.textContent);

  it('lists the pages with their group captions, the shell-only page only inside the shell', () => {
    const { unmount } = render(<SettingsSection />);
    expect(menuItems()).toEqual([
      'Аккаунт',
      'Конфиденциальность',
      'Уведомления',
      'Интерфейс',
      'Воспроизведение',
      'Говорилка',
      'Чат',
      'О приложении',
    ]);
    const captions = [...document.querySelectorAll('.settings__group')].map((c) => c.textContent);
    expect(captions).toEqual(['Аккаунт', 'Кинолад', 'Приложение']);
    unmount();

    shell.install();
    shell.answers.app_version = () => '0.1.52';
    render(<SettingsSection />);
    expect(menuItems()).toContain('Запуск и трей');
  });

  it('marks and shows the chosen page, and a later page as coming soon', async () => {
    render(<SettingsSection />);
    const nav = screen.getByRole('navigation', { name: 'Разделы настроек' });
    await act(async () => within(nav).getByRole('button', { name: 'Говорилка' }).click());
    expect(within(nav).getByRole('button', { name: 'Говорилка' })).toHaveProperty('ariaCurrent', 'page');
    expect(screen.getByText('Скоро здесь будет настройка голосового чата')).toBeTruthy();
    await act(async () => within(nav).getByRole('button', { name: 'Чат' }).click());
    expect(screen.getByRole('switch', { name: 'Фильтр нецензурной лексики' })).toBeTruthy();
  });

  it.each<[string | null | undefined, boolean, string]>([
    [undefined, false, '—'],
    ['0.1.51', false, '0.1.51 (сборка 51) · веб-версия'],
    ['0.1.52', true, '0.1.52 (сборка 51)'],
    [null, true, '—'],
  ])('version %s (shell %s) reads %s', (v, desktop, text) => {
    expect(versionText(v, desktop)).toBe(text);
  });
});
