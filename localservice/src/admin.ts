import { settingsFromEnv } from './config.ts';
import { openDatabase } from './db/index.ts';
import { revokeTokens } from './auth/store.ts';
import { allUsers, findUserByIdOrTag, setBan, type UserRow } from './users/store.ts';

// Small maintenance actions on the data file (the service may keep running meanwhile).

const USAGE = `usage: npm run admin -- <command>
  users                       list accounts
  ban <user> [until]          ban an account; until is an ISO time, none means for ever
  unban <user>                lift a ban
  revoke <user>               sign the account out everywhere
<user> is an id or a tag (@anya or anya).`;

const [command, who, until] = process.argv.slice(2);
const db = openDatabase(settingsFromEnv().dbPath);

function findUser(ref: string | undefined): UserRow {
  if (!ref) fail(USAGE);
  const row = findUserByIdOrTag(db, ref);
  if (!row) fail(`no such account: ${ref}`);
  return row;
}

function fail(message: string): never {
  console.error(message);
  process.exit(2);
}

switch (command) {
  case 'users': {
    for (const r of allUsers(db)) {
      const ban = r.banned ? ` banned ${r.banned_until ?? 'for ever'}` : '';
      console.log(`${r.id}\t${r.name ?? ''}\t${r.username ? '@' + r.username : ''}\t${r.email ?? ''}${ban}`);
    }
    break;
  }
  case 'ban': {
    const user = findUser(who);
    if (until !== undefined && Number.isNaN(Date.parse(until))) fail(`not an ISO time: ${until}`);
    setBan(db, user.id, until === undefined ? null : new Date(until).toISOString());
    console.log(`banned ${user.id} ${until ? 'until ' + new Date(until).toISOString() : 'for ever'}`);
    break;
  }
  case 'unban':
    setBan(db, findUser(who).id, false);
    console.log('unbanned');
    break;
  case 'revoke':
    console.log(`revoked ${revokeTokens(db, findUser(who).id)} token(s)`);
    break;
  default:
    fail(USAGE);
}
db.close();
