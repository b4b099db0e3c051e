// A "more" button with a short menu of actions about someone or something (report, block, unblock…).
// It closes when an item is chosen, when the pointer leaves it, on Escape and on a press elsewhere.
import { useEffect, useRef, useState } from 'react';
import { IconButton } from '../../kit/button';
import { Icon, type IconName } from '../../kit/icons';
import { useEscape } from '../../kit/use-escape';
import { blockPerson, sendReport, unblockPerson, type BlockQuestion, type ReportTarget } from './safety';
import type { UserSummary } from './types';
import './people.css';

export interface MenuItem {
  label: string;
  icon?: IconName;
  danger?: boolean;
  onSelect: () => void;
}

export function ActionMenu({ label, items }: { label: string; items: readonly MenuItem[] }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEscape(() => setOpen(false), open);
  useEffect(() => {
    if (!open) return;
    const away = (e: PointerEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', away, true);
    box.current?.querySelector<HTMLElement>('[role=menuitem]')?.focus();
    return () => document.removeEventListener('pointerdown', away, true);
  }, [open]);
  if (items.length === 0) return null;
  return (
    <div className="action-menu" ref={box} onMouseLeave={() => setOpen(false)}>
      <IconButton
        icon="more"
        label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      />
      {open && (
        <div className="action-menu__list" role="menu" aria-label={label}>
          {items.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              className={item.danger ? 'action-menu__item action-menu__item--danger' : 'action-menu__item'}
              onClick={() => {
                setOpen(false);
                item.onSelect();
              }}
            >
              {item.icon && <Icon name={item.icon} size={18} />}
              {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export interface SafetyItemsOptions {
  user: Pick<UserSummary, 'id' | 'name' | 'username'>;
  /** The person is blocked now: the menu offers unblocking instead. */
  blocked: boolean;
  /** What a report is about; the person's profile unless given. */
  report?: { target: ReportTarget; id: string };
  question?: BlockQuestion;
  /** Told the sentence to show after each flow (null: nothing to say, as after a cancelled block). */
  onResult: (text: string | null) => void;
  /** Wording of a failed block or unblock, given the service's error text. */
  failed?: (error: string) => string;
}

/** "Пожаловаться" and "Заблокировать" or "Разблокировать" for another person, with their flows. */
export function safetyItems({
  user,
  blocked,
  report = { target: 'profile', id: user.id },
  question,
  onResult,
  failed = (error) => `Не получилось. ${error}`,
}: SafetyItemsOptions): MenuItem[] {
  return [
    {
      label: 'Пожаловаться',
      icon: 'flag',
      onSelect: () => void sendReport(report.target, report.id).then(onResult),
    },
    blocked
      ? {
          label: 'Разблокировать',
          icon: 'unlock',
          onSelect: () => void unblockPerson(user.id).then((error) => onResult(error && failed(error))),
        }
      : {
          label: 'Заблокировать',
          icon: 'block',
          danger: true,
          onSelect: () =>
            void blockPerson(user, question).then((error) => onResult(error ? failed(error) : null)),
        },
  ];
}
