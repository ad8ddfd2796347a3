// vek-mcp between a host and a stand-in for the application's agent socket: bytes pass
// unchanged both ways. The host's input ending first ends the session (status 0) once the
// application has answered and closed; the application ending it first is said on standard
// error (status 1).
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { deadline, fakeApp, startMcp, tempDir } from './helpers.mjs';

async function relayed(t, appOptions = {}) {
  const dataDir = await tempDir(t);
  await mkdir(path.join(dataDir, 'agent'));
  const app = await fakeApp(t, path.join(dataDir, 'agent', 'agent.sock'), appOptions);
  const mcp = startMcp({ dataDir });
  t.after(() => mcp.child.kill('SIGKILL'));
  const conn = await app.connection();
  return { mcp, conn };
}

test('lines split into chunks arrive intact in both directions', async (t) => {
  const { mcp, conn } = await relayed(t);
  // Chunk edges fall inside a JSON text and inside a two-byte character.
  const e = Buffer.from('é');
  const up = [
    Buffer.from('{"jsonrpc":"2.0","id":1,'),
    Buffer.concat([Buffer.from('"method":"ping","params":{"x":"'), e.subarray(0, 1)]),
    Buffer.concat([e.subarray(1), Buffer.from('"}}\n{"jsonrpc":"2.0","method":"notifications/x"')]),
  ];
  let sent = 0;
  for (const chunk of up) {
    mcp.child.stdin.write(chunk);
    sent += chunk.length;
    await conn.received.until((c) => c.bytes.length >= sent, `${sent} bytes at the socket`);
  }
  assert.deepEqual(conn.received.bytes, Buffer.concat(up));

  const down = [Buffer.from('{"jsonrpc":"2.0",'), Buffer.from('"id":1,"result":{}}\n{"jsonrpc"'), Buffer.from(':"2.0"}\n')];
  let got = 0;
  for (const chunk of down) {
    conn.socket.write(chunk);
    got += chunk.length;
    await mcp.out.until((c) => c.bytes.length >= got, `${got} bytes on standard output`);
  }
  assert.deepEqual(mcp.out.bytes, Buffer.concat(down));

  mcp.child.stdin.end();
  assert.deepEqual(await deadline(mcp.exited, 'exit'), { code: 0, signal: null });
  await conn.received.closed();
  assert.equal(mcp.err.text(), '');
});

test('a 2 MiB line passes both ways', async (t) => {
  const { mcp, conn } = await relayed(t);
  const line = Buffer.from(JSON.stringify({ jsonrpc: '2.0', id: 2, params: { pad: 'x'.repeat(2 << 20) } }) + '\n');
  mcp.child.stdin.write(line);
  await conn.received.until((c) => c.bytes.length >= line.length, 'the whole line at the socket');
  assert.ok(conn.received.bytes.equals(line));

  conn.socket.write(conn.received.bytes);
  await mcp.out.until((c) => c.bytes.length >= line.length, 'the whole line on standard output');
  assert.ok(mcp.out.bytes.equals(line));

  mcp.child.stdin.end();
  assert.deepEqual(await deadline(mcp.exited, 'exit'), { code: 0, signal: null });
});

test('the application closing the socket while the host still uses it ends the relay with status 1, said on standard error', async (t) => {
  const { mcp, conn } = await relayed(t);
  conn.socket.end('{"jsonrpc":"2.0","method":"bye"}\n');
  // Standard input stays open: the socket's end alone ends the program.
  assert.deepEqual(await deadline(mcp.exited, 'exit'), { code: 1, signal: null });
  assert.equal(mcp.out.text(), '{"jsonrpc":"2.0","method":"bye"}\n');
  assert.match(mcp.err.text(), /^vek-mcp: Vek ended the connection while the agent host was still using it\./);
});

test('the host closing standard output ends the relay with status 0, not a signal', async (t) => {
  const { mcp, conn } = await relayed(t);
  mcp.child.stdout.destroy();
  await deadline(new Promise((resolve) => (mcp.child.stdout.closed ? resolve() : mcp.child.stdout.on('close', resolve))), 'stdout closed');
  conn.socket.write('{"jsonrpc":"2.0","id":3,"result":{}}\n');
  assert.deepEqual(await deadline(mcp.exited, 'exit'), { code: 0, signal: null });
  await conn.received.closed();
});

test('closing standard input shuts the socket for writing; the application ending the session then ends the relay with status 0', async (t) => {
  const { mcp, conn } = await relayed(t);
  const request = '{"jsonrpc":"2.0","id":4,"method":"tools/call"}\n';
  mcp.child.stdin.end(request);
  assert.deepEqual(await deadline(mcp.exited, 'exit'), { code: 0, signal: null });
  await conn.received.closed();
  assert.equal(conn.received.text(), request);
  assert.equal(mcp.out.text(), '');
  assert.equal(mcp.err.text(), '');
});

test('an answer the application writes after the end of input still reaches the host', async (t) => {
  const { mcp, conn } = await relayed(t, { allowHalfOpen: true });
  const request = '{"jsonrpc":"2.0","id":5,"method":"tools/call"}\n';
  const answer = '{"jsonrpc":"2.0","id":5,"result":{}}\n';
  const ended = new Promise((resolve) => conn.socket.once('end', resolve));
  mcp.child.stdin.end(request);
  await deadline(ended, 'the end of the session at the socket');
  assert.equal(conn.received.text(), request);
  conn.socket.end(answer);
  assert.deepEqual(await deadline(mcp.exited, 'exit'), { code: 0, signal: null });
  assert.equal(mcp.out.text(), answer);
  assert.equal(mcp.err.text(), '');
});
