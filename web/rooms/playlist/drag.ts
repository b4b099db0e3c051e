// Reordering the playlist by dragging a row: where the row lands, how far it may be drawn, and the
// local order kept between the drop and the service's answer. Pure, so the screen only measures.
import type { QueueItem } from './records';

export const ROW_HEIGHT = 62;
/** How far above the first free place the dragged row may still be drawn. */
const OVERSHOOT = 10;

/** The first place an item may be dragged to: right after the current item, or the top. */
export function firstFreePlace(items: readonly QueueItem[]): number {
  return items.findIndex((i) => i.is_current) + 1;
}

export interface Drag {
  itemId: string;
  /** The item's place when the drag began, an index into the whole playlist. */
  from: number;
  startY: number;
}

/** The place the dragged item is shown at for a pointer `dy` pixels below where it was pressed. */
export function dropPlace(items: readonly QueueItem[], drag: Drag, dy: number): number {
  const raw = drag.from + Math.round(dy / ROW_HEIGHT);
  return Math.min(items.length - 1, Math.max(firstFreePlace(items), raw));
}

/** How far the row itself is drawn from its own place: it follows the pointer, but no higher than
 * a little above the first free place. */
export function rowShift(items: readonly QueueItem[], drag: Drag, dy: number): number {
  const ceiling = (firstFreePlace(items) - drag.from) * ROW_HEIGHT - OVERSHOOT;
  return Math.max(ceiling, dy);
}

/** Where the row at `index` is drawn while the item at `from` is shown at `place`: the rows in
 * between make room for it. */
export function drawnPlace(index: number, from: number, place: number): number {
  if (index === from) return place;
  if (from < place && index > from && index <= place) return index - 1;
  if (place < from && index >= place && index < from) return index + 1;
  return index;
}

/** The ids in the order that moving `from` to `to` gives. */
export function moved(ids: readonly string[], from: number, to: number): string[] {
  const next = [...ids];
  const [id] = next.splice(from, 1);
  next.splice(to, 0, id);
  return next;
}

/** What a drop asks the service for, or null when the item was dropped on its own place. */
export function dropRequest(
  items: readonly QueueItem[],
  drag: Drag,
  dy: number,
): { itemId: string; target: number } | null {
  const to = dropPlace(items, drag, dy);
  return to === drag.from ? null : { itemId: drag.itemId, target: to };
}

/** The playlist in a local order, while that order still names exactly the items held. */
export function inLocalOrder(items: readonly QueueItem[], order: readonly string[] | null): QueueItem[] {
  if (!order || order.length !== items.length) return [...items];
  const byId = new Map(items.map((i) => [i.id, i]));
  const out: QueueItem[] = [];
  for (const id of order) {
    const item = byId.get(id);
    if (!item) return [...items];
    byId.delete(id);
    out.push(item);
  }
  return out;
}

/** A change of the playlist while no drag runs ends the local order: the service's order wins. */
export const orderAfterChange = (order: string[] | null, dragging: boolean): string[] | null =>
  dragging ? order : null;
