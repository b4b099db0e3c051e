// The sentences the service itself posts in rooms about people. Names are checked against them
// (validators.ts): a name holding one would read, in the chat, as the service speaking.

export const NOTICES = {
  joined: (name: string) => `${name} заходит в комнату`,
  left: (name: string) => `${name} выходит из комнаты`,
  newHost: (name: string) => `${name} теперь ведущий комнаты`,
};

/** The fixed part of every notice. */
export const NOTICE_SENTENCES: readonly string[] = Object.values(NOTICES).map((notice) => notice('').trim());

/**
 * The role the host-change notice hands over: a name that speaks of it ("Аня сделала Лизу ведущей.
 * Лиза") reads as that notice however it is worded.
 */
export const HOST_ROLE_STEM = 'ведущ';
