// One person in a list: avatar and name open their profile, the tag under the name, and the actions
// the list offers, replaced by a spinner while one of them runs for this person.
import type { ReactNode } from 'react';
import { Avatar } from '../../kit/avatar';
import { displayName } from '../../kit/format';
import { Spinner } from '../../kit/spinner';
import { openProfile } from './open-profile';
import type { UserSummary } from './types';
import './people.css';

export interface PersonRowProps {
  user: UserSummary;
  /** An action for this person is running: its buttons give way to a spinner. */
  busy?: boolean;
  /** A line under the name instead of the tag. */
  detail?: ReactNode;
  actions?: ReactNode;
  onOpen?: (user: UserSummary) => void;
}

export function PersonRow({ user, busy, detail, actions, onOpen = openProfile }: PersonRowProps) {
  const name = displayName(user);
  const label = `Профиль ${name}`;
  const open = () => onOpen(user);
  const sub = detail ?? (user.username ? `@${user.username}` : null);
  return (
    <li className="person-row">
      <button type="button" className="person-row__avatar" aria-label={label} title={label} onClick={open}>
        <Avatar name={name} url={user.avatar_url} size={44} />
      </button>
      <div className="person-row__text">
        <button type="button" className="person-row__name" aria-label={label} onClick={open}>
          {name}
        </button>
        {sub && <span className="person-row__sub">{sub}</span>}
      </div>
      {(actions || busy) && (
        <div className="person-row__actions">{busy ? <Spinner size={22} /> : actions}</div>
      )}
    </li>
  );
}
