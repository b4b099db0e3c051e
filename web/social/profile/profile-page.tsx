// Another person's page, plain for now: their picture and name, the friend action their relation allows,
// and reporting or blocking them. The full profile (ratings, rooms, hours together) grows here.
import { useEffect } from 'react';
import type { Page } from '../../core/navigation/pages';
import { Avatar } from '../../kit/avatar';
import { FriendsStore, RelationButton } from '../friends';
import { ActionMenu, cleanText, NAME_MAX, Notice, safetyItems, useNotice } from '../people';
import { BlockedStore } from '../privacy';
import './profile.css';

export function ProfilePage({ page }: { page: Page }) {
  const id = page.kind === 'profile' ? page.id : '';
  const name = (page.kind === 'profile' && cleanText(page.name, NAME_MAX)) || 'Участник';
  const user = { id, name, username: null, avatar_url: null };
  const busy = FriendsStore((s) => s.busy);
  const blocked = BlockedStore((s) => s.people.some((p) => p.id === id));
  const [notice, show] = useNotice();

  useEffect(() => {
    const friends = FriendsStore.getState();
    if (!friends.loaded && !friends.loading) void friends.load();
    void BlockedStore.getState().load();
  }, [id]);

  const after = (text: string | null) => {
    show(text);
    // Whatever the flow did, the blocked list says where the person stands now.
    void BlockedStore.getState().load();
  };

  return (
    <div className="profile-plain">
      <Avatar name={name} url={null} size={96} />
      <h2 className="profile-plain__name">{name}</h2>
      <div className="profile-plain__actions">
        {!blocked && <RelationButton user={user} busy={busy} onResult={show} />}
        <ActionMenu label="Действия с профилем" items={safetyItems({ user, blocked, onResult: after })} />
      </div>
      <Notice text={notice} onClose={() => show(null)} />
    </div>
  );
}
