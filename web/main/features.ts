// Every feature of the main page, plugged in the same way: its folder's `register()`.
import type { Register } from '../core/plug-in';
import { register as invites } from '../core/invites/register';
import { register as session } from '../core/session/register';
import { register as settings } from '../core/settings/register';
import { register as tray } from '../core/tray/register';
import { register as updates } from '../core/updates/register';
import { register as vk } from '../core/vk/register';
import { register as rooms } from '../rooms/register';
import { register as friends } from '../social/friends/register';
import { register as home } from '../social/home/register';
import { register as moods } from '../social/moods/register';
import { register as privacy } from '../social/privacy/register';
import { register as profile } from '../social/profile/register';

export const FEATURES: readonly Register[] = [
  session,
  settings,
  invites,
  tray,
  vk,
  updates,
  rooms,
  friends,
  home,
  moods,
  privacy,
  profile,
];
