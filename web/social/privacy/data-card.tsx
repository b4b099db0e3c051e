// «Управление данными» on the account page: wiping everything the user did, while the account stays.
import { useState } from 'react';
import { errorText } from '../../core/api';
import { Card } from '../../core/settings/card';
import { Button } from '../../kit/button';
import { askConfirm, type ConfirmOptions } from '../../kit/confirm-dialog';
import { Spinner } from '../../kit/spinner';
import { privacyApi, type PrivacyApi } from './api';
import { wipeSummary } from './wipe-summary';

export interface DataCardProps {
  api?: Pick<PrivacyApi, 'deleteActivity'>;
  confirm?: (options: ConfirmOptions) => Promise<boolean>;
}

export function DataCard({ api = privacyApi, confirm = askConfirm }: DataCardProps) {
  const [running, setRunning] = useState(false);
  const wipe = async () => {
    const sure = await confirm({
      title: 'Удалить всю активность?',
      text:
        'Посты, комментарии, оценки, созданные комнаты, сообщения в чатах комнат, лайки, закладки и история ' +
        'совместных просмотров будут удалены безвозвратно. Аккаунт, профиль, друзья и личные переписки останутся.',
      confirmLabel: 'Удалить всё',
      destructive: true,
    });
    if (!sure) return;
    setRunning(true);
    let result: { title: string; text: string };
    try {
      result = { title: 'Активность удалена', text: wipeSummary(await api.deleteActivity()) };
    } catch (e) {
      result = { title: 'Не удалось удалить активность', text: errorText(e) };
    }
    setRunning(false);
    await confirm({ ...result, confirmLabel: 'Понятно', cancelLabel: null });
  };
  return (
    <Card title="Управление данными">
      <div className="settings-row">
        <div className="settings-row__text">
          <p className="settings-row__label">Удалить всю активность</p>
          <p className="settings-row__hint">
            Посты, комментарии, оценки, созданные комнаты и история просмотров. Аккаунт останется.
          </p>
        </div>
        {running ? (
          <Spinner />
        ) : (
          <Button variant="ghost" danger onClick={() => void wipe()}>
            Удалить
          </Button>
        )}
      </div>
    </Card>
  );
}

/** The card as the account page draws it. */
export const AccountDataCard = () => <DataCard />;
