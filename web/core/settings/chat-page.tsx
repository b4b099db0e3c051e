import { PrefsStore, usePrefs } from '../prefs/prefs-store';
import { Card, SwitchRow } from './card';

export function ChatPage() {
  const filter = usePrefs((s) => s.profanityFilter);
  return (
    <div className="settings-page">
      <Card>
        <SwitchRow
          label="Фильтр нецензурной лексики"
          text="Маскирует мат в сообщениях на этом компьютере. Сам текст не меняется."
          checked={filter}
          onChange={(v) => PrefsStore.getState().update({ profanityFilter: v })}
        />
      </Card>
    </div>
  );
}
