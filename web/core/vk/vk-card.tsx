import { Button } from '../../kit/button';
import { Icon } from '../../kit/icons';
import { VkSessionStore, openVkLogin } from './vk-session';
import './vk-card.css';

/** Settings "Воспроизведение": whether VK videos in rooms play under the user's own VK account. */
export function VkCard() {
  const on = VkSessionStore((s) => s.signedIn === true);
  return (
    <section className={on ? 'vk-card vk-card--on' : 'vk-card'}>
      <div className="vk-card__head">
        <span className="vk-card__badge" aria-hidden="true">
          VK
          {on && (
            <span className="vk-card__badge-check">
              <Icon name="check" size={10} stroke={3} />
            </span>
          )}
        </span>
        <h3 className="vk-card__title">VK Видео</h3>
        <span className={on ? 'vk-pill vk-pill--on' : 'vk-pill'}>
          <span className="vk-pill__dot" aria-hidden="true" />
          {on ? 'Вы вошли' : 'Вход не выполнен'}
        </span>
      </div>
      <p className="vk-card__text">
        {on
          ? 'Ролики VK в комнатах открываются под вашим аккаунтом.'
          : 'Войдите, чтобы ролики VK в комнатах открывались под вашим аккаунтом. Окно входа закроется само, когда вход пройдёт.'}
      </p>
      {on ? (
        <Button variant="ghost" onClick={() => void VkSessionStore.getState().signOut()}>
          Выйти из VK
        </Button>
      ) : (
        <Button onClick={openVkLogin}>Войти в VK</Button>
      )}
    </section>
  );
}
