import { Icon } from '../../kit/icons';
import { ACCENTS, PrefsStore, rgb, usePrefs } from '../prefs/prefs-store';
import { ThemeStore, useThemeChoice, type ThemeChoice } from '../prefs/theme-store';
import { platform } from '../platform';
import { Card, Segmented, SwitchRow } from './card';

const THEMES: ReadonlyArray<[ThemeChoice, string]> = [
  [0, 'Системная'],
  [1, 'Тёмная'],
  [2, 'Светлая'],
];

const SCALES: ReadonlyArray<[number, string]> = [
  [0, 'A−'],
  [1, 'A'],
  [2, 'A+'],
];

export function InterfacePage() {
  const choice = useThemeChoice();
  const accent = usePrefs((s) => s.accent);
  const textScale = usePrefs((s) => s.textScale);
  const chatAvatars = usePrefs((s) => s.chatAvatars);
  const chatTimes = usePrefs((s) => s.chatTimes);
  const animations = usePrefs((s) => s.animations);
  const update = PrefsStore.getState().update;

  return (
    <div className="settings-page">
      <Card title="Тема">
        <Segmented
          label="Тема"
          value={choice}
          options={THEMES}
          onChange={(v) => ThemeStore.getState().setThemeChoice(v)}
        />
      </Card>
      <Card title="Цвет акцента">
        <div className="swatches" role="radiogroup" aria-label="Цвет акцента">
          {ACCENTS.map(([start, end], i) => (
            <button
              key={i}
              type="button"
              role="radio"
              aria-checked={i === accent}
              aria-label={`Цвет ${i + 1}`}
              title={`Цвет ${i + 1}`}
              className={i === accent ? 'swatch swatch--on' : 'swatch'}
              style={{ background: `linear-gradient(135deg, ${rgb(start)}, ${rgb(end)})` }}
              onClick={() => update({ accent: i })}
            >
              {i === accent && <Icon name="check" size={18} stroke={2.4} />}
            </button>
          ))}
        </div>
      </Card>
      {platform().zoom && (
        <Card title="Размер текста">
          <Segmented
            label="Размер текста"
            value={textScale}
            options={SCALES}
            onChange={(v) => update({ textScale: v })}
          />
        </Card>
      )}
      <Card title="Поведение">
        <SwitchRow
          label="Показывать аватары в чате"
          checked={chatAvatars}
          onChange={(v) => update({ chatAvatars: v })}
        />
        <SwitchRow
          label="Показывать время сообщений"
          checked={chatTimes}
          onChange={(v) => update({ chatTimes: v })}
        />
        <SwitchRow
          label="Анимации"
          text="Плавные переходы и появление элементов."
          checked={animations}
          onChange={(v) => update({ animations: v })}
        />
      </Card>
    </div>
  );
}
