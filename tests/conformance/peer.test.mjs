// A socket served by another user is never relayed to: vek-mcp answers for the
// application instead, and the foreign server receives nothing.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmod } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { Collector, deadline, raw, tempDir, unreachableLine } from './helpers.mjs';

const NOBODY = '65534';

// Listens, reports "listening", and for each connection reports how many bytes it got.
const SERVER = `
const net = require('node:net');
net.createServer((s) => {
  let n = 0;
  s.on('data', (d) => { n += d.length; });
  s.on('error', () => {});
  s.on('close', () => console.log('closed ' + n));
}).listen(process.argv[1], () => console.log('listening'));
`;

test('a listener of another user gets the error answer', { skip: process.getuid?.() !== 0 && 'needs root to run the listener as another user' }, async (t) => {
  const dir = await tempDir(t);
  await chmod(dir, 0o777);
  const socketPath = path.join(dir, 'agent.sock');
  const server = spawn('setpriv', [`--reuid=${NOBODY}`, `--regid=${NOBODY}`, '--clear-groups', process.execPath, '-e', SERVER, socketPath], {
    cwd: dir,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  t.after(() => server.kill('SIGKILL'));
  const said = new Collector(server.stdout);
  await said.until((c) => c.lines().includes('listening'), 'foreign listener');

  const r = await raw([{ jsonrpc: '2.0', id: 42, method: 'initialize' }], 1, { args: ['--socket', socketPath] });
  assert.equal(r.stdout, unreachableLine('42'));
  assert.equal(r.code, 1);
  assert.equal(r.stderr, '');
  await said.until((c) => c.lines().some((l) => l.startsWith('closed ')), 'the connection to close');
  assert.ok(said.lines().includes('closed 0'), said.text());
});
