// What every conformance test needs: vek-mcp started as an agent host starts it, the
// MCP client with a strict schema validator, raw JSON-RPC lines, and a stand-in for the
// application's agent socket. Every wait ends on an event (a reply, a close, an exit),
// bounded by a generous deadline; nothing here reaches the network.
import { spawn } from 'node:child_process';
import { chmod, chown, copyFile, mkdir, mkdtemp, rm } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import Ajv2020Module from 'ajv/dist/2020.js';
import addFormatsModule from 'ajv-formats';

const Ajv2020 = Ajv2020Module.default ?? Ajv2020Module;
const addFormats = addFormatsModule.default ?? addFormatsModule;

if (!process.env.VEK_BUILD_DIR) throw new Error('VEK_BUILD_DIR must name the build folder');
export const buildDir = path.resolve(process.env.VEK_BUILD_DIR);
export const vekMcp = path.join(buildDir, 'mcp', 'vek-mcp');
export const harnessProgram = path.join(buildDir, 'tests', 'conformance', 'vek-agent-harness');
// The SEC answer the harness seeds from, in the agent tests' data folder.
const SEEDED_FACTS = path.join('sec', 'companyfacts-CIK0001640147.json');
const agentTestData = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../agent/tests/data');

export const DEADLINE_MS = 30_000;

// Rejects when `promise` has not settled within the deadline, naming what was awaited.
export function deadline(promise, what, ms = DEADLINE_MS) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}

// A fresh folder, removed by the test's cleanup.
export async function tempDir(t, prefix = 'vek-conf-') {
  const dir = await mkdtemp(path.join(os.tmpdir(), prefix));
  t.after(() => rm(dir, { recursive: true, force: true, maxRetries: 5 }));
  return dir;
}

function integerFormat(min, max) {
  return { type: 'number', validate: (n) => Number.isInteger(n) && n >= min && n <= max };
}

// Draft 2020-12, strict: announced schemas must themselves be valid and use no unknown
// keyword, and the integer formats of the result records are checked by range.
export function strictValidator() {
  const ajv = new Ajv2020({ strict: true, allowUnionTypes: true, validateSchema: true, validateFormats: true, allErrors: true });
  addFormats(ajv);
  ajv.addFormat('uint32', integerFormat(0, 2 ** 32 - 1));
  ajv.addFormat('uint64', integerFormat(0, 2 ** 64 - 1));
  ajv.addFormat('uint', integerFormat(0, 2 ** 64 - 1));
  ajv.addFormat('int64', integerFormat(-(2 ** 63), 2 ** 63 - 1));
  return new AjvJsonSchemaValidator(ajv);
}

// An MCP client connected through vek-mcp, as a host starts it. VEK_DATA_DIR is always
// passed, so a test never reaches a socket of the machine's own application.
export async function client({ dataDir, args = [], env = {}, cwd } = {}) {
  if (dataDir === undefined) throw new Error('client() needs the data folder');
  const transport = new StdioClientTransport({
    command: vekMcp,
    args,
    env: { ...env, VEK_DATA_DIR: dataDir },
    cwd,
    stderr: 'pipe',
  });
  const c = new Client({ name: 'vek-conformance', version: '1.0.0' }, { jsonSchemaValidator: strictValidator() });
  await deadline(c.connect(transport), 'answer to initialize');
  return c;
}

// vek-mcp as a child with its streams piped; `exited` settles with { code, signal }.
export function startMcp({ args = [], env = {}, dataDir, cwd } = {}) {
  const childEnv = { PATH: process.env.PATH, ...env };
  if (dataDir !== undefined) childEnv.VEK_DATA_DIR = dataDir;
  const child = spawn(vekMcp, args, { env: childEnv, cwd, stdio: ['pipe', 'pipe', 'pipe'] });
  const out = new Collector(child.stdout);
  const err = new Collector(child.stderr);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // The relay may end before all input is written; that is not the test's failure.
  child.stdin.on('error', () => {});
  return { child, out, err, exited };
}

// Gathers a stream's bytes and lets a test wait until they satisfy a condition.
export class Collector {
  constructor(stream) {
    this.bytes = Buffer.alloc(0);
    this.ended = false;
    this.waiters = [];
    stream.on('data', (chunk) => {
      this.bytes = Buffer.concat([this.bytes, chunk]);
      this.wake();
    });
    stream.on('close', () => {
      this.ended = true;
      this.wake();
    });
  }

  text() {
    return this.bytes.toString('utf8');
  }

  lines() {
    return this.text().split('\n').filter((l) => l !== '');
  }

  // The lines already ended by a line feed: a line still arriving is not counted.
  completeLines() {
    const text = this.text();
    return text.slice(0, text.lastIndexOf('\n') + 1).split('\n').filter((l) => l !== '');
  }

  wake() {
    this.waiters = this.waiters.filter((w) => !w());
  }

  // Resolves once `pred(this)` holds; rejects when the stream ends first or the deadline passes.
  until(pred, what = 'expected output') {
    return deadline(
      new Promise((resolve, reject) => {
        const check = () => {
          if (pred(this)) resolve(this);
          else if (this.ended) reject(new Error(`stream ended before ${what}: ${JSON.stringify(this.text().slice(0, 400))}`));
          else return false;
          return true;
        };
        if (!check()) this.waiters.push(check);
      }),
      what,
    );
  }

  closed() {
    return this.until((c) => c.ended, 'end of stream');
  }
}

// Writes each line (a JSON value, or a string taken as is) followed by a line feed, waits
// until `until(lines)` holds for the output lines read so far (a number waits for that
// many lines), then closes standard input and waits for the exit.
export async function raw(lines, until, opts = {}) {
  const mcp = startMcp(opts);
  const want = typeof until === 'number' ? (ls) => ls.length >= until : until;
  for (const line of lines) mcp.child.stdin.write((typeof line === 'string' ? line : JSON.stringify(line)) + '\n');
  // Complete lines only: ending the input ends vek-mcp at once, so a line counted while
  // still arriving would be cut off.
  await mcp.out.until((c) => want(c.completeLines()) || c.ended, 'reply lines').catch((e) => {
    mcp.child.kill('SIGKILL');
    throw e;
  });
  mcp.child.stdin.end();
  const { code, signal } = await deadline(mcp.exited, 'exit of vek-mcp');
  await mcp.out.closed();
  await mcp.err.closed();
  const outLines = mcp.out.lines();
  return {
    code,
    signal,
    stdout: mcp.out.text(),
    stderr: mcp.err.text(),
    lines: outLines,
    messages: outLines.map((l) => {
      try {
        return JSON.parse(l);
      } catch {
        return undefined;
      }
    }),
  };
}

// Listens on a unix socket at `socketPath` and calls `onConnection(socket)` for each
// connection; the test's cleanup closes the listener and every connection still open. With
// `allowHalfOpen` a connection whose peer ended its side stays open for writing.
export async function listenUnix(t, socketPath, onConnection, { allowHalfOpen = false } = {}) {
  const open = new Set();
  const server = net.createServer({ allowHalfOpen }, (socket) => {
    open.add(socket);
    socket.on('close', () => open.delete(socket));
    socket.on('error', () => {});
    onConnection(socket);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(socketPath, resolve);
  });
  t.after(() => {
    for (const socket of open) socket.destroy();
    return new Promise((resolve) => server.close(resolve));
  });
  return server;
}

// A stand-in for the application's agent socket that hands out each accepted connection
// with a collector for what it received; `options` go to listenUnix.
export async function fakeApp(t, socketPath, options = {}) {
  const pending = [];
  const waiting = [];
  await listenUnix(t, socketPath, (socket) => {
    const conn = { socket, received: new Collector(socket) };
    const w = waiting.shift();
    if (w) w(conn);
    else pending.push(conn);
  }, options);
  return {
    connection() {
      const ready = pending.shift();
      if (ready) return Promise.resolve(ready);
      return deadline(new Promise((resolve) => waiting.push(resolve)), 'connection from vek-mcp');
    },
  };
}

export const UNREACHABLE_MESSAGE =
  'Vek is not running or AI agent access is disabled. Open Vek and enable Settings -> AI Agents.';

// The error line vek-mcp writes when the application cannot be reached, for an id given
// as JSON text.
export function unreachableLine(idJson) {
  return `{"error":{"code":-32000,"data":{"code":"app_unreachable"},"message":"${UNREACHABLE_MESSAGE}"},"id":${idJson},"jsonrpc":"2.0"}\n`;
}

// vek-agent-harness (the agent server without the window) on a fresh data folder, with
// `args` added to its command line; `said` collects its report lines ("ready",
// "stopped", "audit <action> <detail>"). Resolves once the socket is bound.
// A copy of the harness and the file it seeds from in a fresh folder every user may read,
// so it runs as another user wherever the checkout and the build lie (a home folder of
// mode 0700 keeps other users out of both). Removed by the test's cleanup.
export async function harnessForAnyUser(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'vek-harness-'));
  t.after(() => rm(dir, { recursive: true, force: true, maxRetries: 5 }));
  const program = path.join(dir, 'vek-agent-harness');
  const testData = path.join(dir, 'data');
  await copyFile(harnessProgram, program);
  await mkdir(path.join(testData, path.dirname(SEEDED_FACTS)), { recursive: true });
  await copyFile(path.join(agentTestData, SEEDED_FACTS), path.join(testData, SEEDED_FACTS));
  for (const folder of [dir, testData, path.join(testData, path.dirname(SEEDED_FACTS))]) await chmod(folder, 0o755);
  await chmod(program, 0o755);
  await chmod(path.join(testData, SEEDED_FACTS), 0o644);
  return { program, args: ['--test-data', testData] };
}

export async function startHarness(t, { prefix = [], chownTo, program = harnessProgram, args: extra = [] } = {}) {
  // Not tempDir(): its cleanup would run before this one and remove the folder while the
  // harness still writes into it. One cleanup ends the harness first, then the folder; a
  // harness left running would also keep the test file's process from ever exiting.
  const dataDir = await mkdtemp(path.join(os.tmpdir(), 'vek-srv-'));
  let child;
  let exited = Promise.resolve();
  t.after(async () => {
    if (child && child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await exited;
    await rm(dataDir, { recursive: true, force: true, maxRetries: 5 });
  });
  if (chownTo !== undefined) await chown(dataDir, chownTo, chownTo);
  const [cmd, ...args] = [...prefix, program, '--data-dir', dataDir, ...extra];
  child = spawn(cmd, args, { stdio: ['pipe', 'pipe', 'pipe'] });
  const said = new Collector(child.stdout);
  const errors = new Collector(child.stderr);
  exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const h = {
    dataDir,
    child,
    said,
    errors,
    exited,
    socketPath: path.join(dataDir, 'agent', 'agent.sock'),
    count: (line) => said.lines().filter((l) => l === line).length,
    // Waits until `line` has been said `n` times in all.
    saw: (line, n = 1) => said.until((c) => c.lines().filter((l) => l === line).length >= n, `"${line}" x${n}`),
    sawStarting: (prefix) => said.until((c) => c.lines().some((l) => l.startsWith(prefix)), `"${prefix}…"`),
    tell: (line) => child.stdin.write(line + '\n'),
  };
  await h.saw('ready').catch((e) => {
    throw new Error(`${e.message}; stderr: ${errors.text()}`);
  });
  return h;
}
