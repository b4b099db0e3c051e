// What the composition roots may use of the demo world's live part: guests who sit in demo rooms.
export { startDemoGuests, type DemoGuests, type GuestEnv, type Seat } from './guests.ts';
