// Every room call and the room socket, registered from one place: each folder's routes in turn.
import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.ts';
import { registerChat } from './chat/routes.ts';
import { registerMedia } from './media/routes.ts';
import { registerPeople } from './people/routes.ts';
import { registerRoom } from './room/routes.ts';
import type { RoomServices } from './services.ts';

export function registerRooms(app: FastifyInstance, ctx: AppContext, services: RoomServices): void {
  const { channels, clock } = services;
  ctx.sockets.route('/zeyo-api/ws', 'required', (socket) =>
    channels.accept(socket, socket.url.searchParams.get('room_code')),
  );
  registerPeople(app, ctx, services);
  registerChat(app, ctx, services);
  registerMedia(app, ctx, services);
  clock.planAll();
  registerRoom(app, ctx, services);
}
