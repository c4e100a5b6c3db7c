// A standard SQLCipher 4 reader that is not the program's library (@signalapp/sqlcipher, under node)
// opens the books the program keys with their passwords, and the program opens the books it makes.
//   node peer.mjs --tool sqlcipher4_book.exe --wine winerun.sh --module FOLDER-WITH-node_modules
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { parseArgs } from 'node:util';

const { values: opt } = parseArgs({
  options: { tool: { type: 'string' }, wine: { type: 'string' }, module: { type: 'string' } },
});
for (const name of ['tool', 'wine', 'module']) assert.ok(opt[name], `--${name} is missing`);
assert.ok(existsSync(join(opt.module, 'node_modules', '@signalapp', 'sqlcipher')),
  `@signalapp/sqlcipher is not installed in ${opt.module} (./penwell.sh setup installs it)`);
const { default: Database } = createRequire(join(opt.module, 'peer.js'))('@signalapp/sqlcipher');

const work = mkdtempSync(join(tmpdir(), 'penwell-sqlcipher4-'));
after(() => rmSync(work, { recursive: true, force: true }));

// Runs the program's side in the work folder, so that books are named without any drive letter.
function tool(...args) {
  const run = spawnSync(opt.wine, [opt.tool, ...args], { cwd: work, encoding: 'utf8', timeout: 120000 });
  return { ok: run.status === 0, why: `${run.error ?? ''}${run.stderr ?? ''}`.trim() };
}

function quoted(text) {
  return `'${text.replaceAll("'", "''")}'`;
}

// Opens a book in the SQLCipher 4 reader with its defaults and the password.
function openPeer(name, password) {
  const db = new Database(join(work, name));
  db.pragma(`key = ${quoted(password)}`);
  return db;
}

function peerText(name, password) {
  const db = openPeer(name, password);
  try {
    return db.prepare("select Value from T_SysConf where Idt = 'PeerText'", { pluck: true }).get();
  } finally {
    db.close();
  }
}

function peerOpens(name, password) {
  try {
    peerText(name, password);
    return true;
  } catch {
    return false;
  }
}

// The page checks of SQLCipher 4 all pass: an empty report.
function peerIntegrity(name, password) {
  const db = openPeer(name, password);
  try {
    return db.pragma('cipher_integrity_check');
  } finally {
    db.close();
  }
}

test('the reader is SQLCipher 4', () => {
  const db = new Database(':memory:');
  const version = db.pragma('cipher_version', { simple: true });
  db.close();
  assert.match(String(version), /^4\./);
});

test('a book the program keys from its template opens in the reader with its Chinese password', () => {
  const password = '我的日记密码①';
  const text = '今天天气很好，写一段日记。Latin too.';
  const made = tool('make', 'program.ddb', password, text);
  assert.ok(made.ok, made.why);
  assert.notEqual(readFileSync(join(work, 'program.ddb')).subarray(0, 16).toString('latin1'),
    'SQLite format 3\0');
  assert.equal(peerText('program.ddb', password), text);
  assert.deepEqual(peerIntegrity('program.ddb', password), []);
  assert.equal(peerOpens('program.ddb', '我的日记密码'), false);
  assert.equal(peerOpens('program.ddb', ''), false);
});

test('a book the reader makes opens in the program, and its re-key opens in the reader again', () => {
  const password = '笔记本的密码';
  const text = '读者写下的一行字';
  const db = openPeer('peer.ddb', password);
  db.exec('create table T_SysConf(ID integer primary key autoincrement, Idt text, Value text, Data blob)');
  db.prepare('insert into T_SysConf(Idt, Value) values ($idt, $value)').run({ idt: 'PeerText', value: text });
  db.close();

  let run = tool('read', 'peer.ddb', password, text);
  assert.ok(run.ok, run.why);
  run = tool('read', 'peer.ddb', '不对的密码', text);
  assert.equal(run.ok, false);

  const renewed = '换了的新密码 2';
  run = tool('rekey', 'peer.ddb', password, renewed);
  assert.ok(run.ok, run.why);
  assert.equal(peerText('peer.ddb', renewed), text);
  assert.deepEqual(peerIntegrity('peer.ddb', renewed), []);
  assert.equal(peerOpens('peer.ddb', password), false);
});
