import type { ButtonHTMLAttributes, ComponentPropsWithRef, ReactNode } from 'react';
import { Icon, type IconName } from './icons';

export interface ButtonProps extends ComponentPropsWithRef<'button'> {
  variant?: 'gradient' | 'ghost';
  wide?: boolean;
  danger?: boolean;
  icon?: IconName;
  children?: ReactNode;
}

export function Button({
  variant = 'gradient',
  wide,
  danger,
  icon,
  className,
  type = 'button',
  children,
  ...rest
}: ButtonProps) {
  const cls = ['zeyo-btn', `zeyo-btn--${variant}`];
  if (wide) cls.push('zeyo-btn--wide');
  if (danger) cls.push('zeyo-btn--danger');
  if (className) cls.push(className);
  return (
    <button type={type} className={cls.join(' ')} {...rest}>
      {icon && <Icon name={icon} size={18} />}
      {children}
    </button>
  );
}

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> {
  icon: IconName;
  /** Accessible name, also shown as the tooltip. */
  label: string;
  badge?: boolean;
  accent?: boolean;
  size?: number;
}

export function IconButton({
  icon,
  label,
  badge,
  accent,
  size = 20,
  className,
  type = 'button',
  ...rest
}: IconButtonProps) {
  const cls = ['zeyo-icon-btn'];
  if (accent) cls.push('zeyo-icon-btn--accent');
  if (className) cls.push(className);
  return (
    <button type={type} className={cls.join(' ')} aria-label={label} title={label} {...rest}>
      <Icon name={icon} size={size} />
      {badge && <span className="zeyo-icon-btn__badge" aria-hidden="true" />}
    </button>
  );
}
