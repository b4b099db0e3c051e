// Who may call a route or open a socket, shared by the HTTP guard and the socket hub.
/** Who may call a route or open a socket: a signed-in user, a valid token or none, or anyone. */
export type AuthMode = 'required' | 'optional' | 'none';
