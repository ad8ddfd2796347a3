// The application's agent server, run without the window by vek-agent-harness, met as a
// host meets it: through vek-mcp with raw lines and with the client library, and straight
// on the socket for what vek-mcp hides (the session cap, the peer check).
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import net from 'node:net';
import { test } from 'node:test';

import { client, Collector, deadline, harnessForAnyUser, raw, startHarness, startMcp, strictValidator, unreachableLine } from './helpers.mjs';

const NOBODY = 65534;
const REVISION = '2025-11-25';

// A connection straight to the socket that records what it receives and when it closes.
function connectRaw(socketPath) {
  const socket = net.createConnection(socketPath);
  const received = new Collector(socket);
  socket.on('error', () => {});
  const connected = deadline(new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('error', reject);
  }), 'connection to the agent socket');
  return { socket, received, connected };
}

const init = (id = 1) => ({
  jsonrpc: '2.0',
  id,
  method: 'initialize',
  params: { protocolVersion: REVISION, capabilities: {}, clientInfo: { name: 'raw-host', version: '1.0' } },
});

async function initialized(socketPath, id = 1) {
  const c = connectRaw(socketPath);
  await c.connected;
  c.socket.write(JSON.stringify(init(id)) + '\n');
  await c.received.until((r) => r.lines().length >= 1, 'answer to initialize');
  return c;
}

test('raw lines through vek-mcp: the handshake and the methods', async (t) => {
  const h = await startHarness(t);
  const r = await raw(
    [
      init(1),
      { jsonrpc: '2.0', method: 'notifications/initialized' },
      { jsonrpc: '2.0', id: 2, method: 'ping' },
      { jsonrpc: '2.0', id: 3, method: 'tools/list' },
      { jsonrpc: '2.0', id: 4, method: 'prompts/list' },
      { jsonrpc: '2.0', id: 5, method: 'resources/list' },
      { jsonrpc: '2.0', id: 6, method: 'resources/templates/list' },
      { jsonrpc: '2.0', id: 7, method: 'logging/setLevel', params: { level: 'debug' } },
      'not json',
      { jsonrpc: '2.0', id: 8, method: 'no/such/method' },
      { jsonrpc: '2.0', id: 9, method: 'ping' },
    ],
    10,
    { dataDir: h.dataDir },
  );
  assert.equal(r.code, 0, r.stderr);
  const byId = new Map(r.messages.map((m) => [JSON.stringify(m.id), m]));
  const first = byId.get('1').result;
  assert.equal(first.protocolVersion, REVISION);
  assert.equal(first.serverInfo.name, 'vek-agent');
  assert.ok(first.capabilities.tools && first.capabilities.prompts, JSON.stringify(first.capabilities));
  assert.deepEqual(byId.get('2').result, {});
  assert.ok(Array.isArray(byId.get('3').result.tools));
  assert.ok(byId.get('4').result.prompts.length > 0);
  assert.deepEqual(byId.get('5').result, { resources: [] });
  assert.deepEqual(byId.get('6').result, { resourceTemplates: [] });
  assert.equal(byId.get('7').error.code, -32601);
  assert.equal(byId.get('null').error.code, -32600);
  assert.equal(byId.get('8').error.code, -32601);
  assert.deepEqual(byId.get('9').result, {});
  // Nothing unasked: one answer per request and the one for the line that is not JSON.
  assert.equal(r.lines.length, 10);
});

test('the client library connects through vek-mcp, and the session is audited', async (t) => {
  const h = await startHarness(t);
  const c = await client({ dataDir: h.dataDir });
  assert.equal(c.getServerVersion().name, 'vek-agent');
  assert.ok(c.getInstructions()?.length > 0);
  await c.ping();
  const { tools } = await c.listTools();
  assert.ok(Array.isArray(tools));
  const { prompts } = await c.listPrompts();
  assert.ok(prompts.length > 0);
  await h.sawStarting('audit agent.connected ');
  await c.close();
  await h.sawStarting('audit agent.disconnected ');
  const rows = h.said.lines().filter((l) => /^audit agent\.(dis)?connected /.test(l));
  assert.deepEqual(rows, ['audit agent.connected vek-conformance', 'audit agent.disconnected vek-conformance']);
});

test('four sessions at most: a fifth connection is closed with nothing written', async (t) => {
  const h = await startHarness(t);
  const open = [];
  for (let i = 1; i <= 4; i++) open.push(await initialized(h.socketPath, i));
  await h.saw(`audit agent.connected raw-host`, 4);
  const fifth = connectRaw(h.socketPath);
  await fifth.connected;
  fifth.socket.write(JSON.stringify(init(5)) + '\n');
  await fifth.received.closed();
  assert.equal(fifth.received.text(), '');
  // A place frees up once a session ends.
  open.pop().socket.end();
  await h.saw('audit agent.disconnected raw-host');
  const again = await initialized(h.socketPath, 6);
  assert.match(again.received.lines()[0], /"serverInfo":\{"name":"vek-agent"/);
  for (const c of [...open, again]) c.socket.destroy();
});

test('access off stops the server and removes the socket; on serves again', async (t) => {
  const h = await startHarness(t);
  const lingering = await initialized(h.socketPath);
  h.tell('off');
  await h.saw('stopped');
  await lingering.received.closed();
  await assert.rejects(access(h.socketPath));
  await h.sawStarting('audit agent.disabled ');

  const refused = await raw([{ jsonrpc: '2.0', id: 11, method: 'initialize' }], 1, { dataDir: h.dataDir });
  assert.equal(refused.stdout, unreachableLine('11'));
  assert.equal(refused.code, 1);

  h.tell('on');
  await h.saw('ready', 2);
  const c = await client({ dataDir: h.dataDir });
  await c.ping();
  await c.close();

  // The end of input stops the harness and takes the socket with it.
  h.child.stdin.end();
  assert.deepEqual(await deadline(h.exited, 'exit of the harness'), { code: 0, signal: null }, h.errors.text());
  await assert.rejects(access(h.socketPath));
});

test('a client that never initializes is closed after the handshake window, and vek-mcp says so and exits 1', async (t) => {
  const h = await startHarness(t);
  const mcp = startMcp({ dataDir: h.dataDir });
  t.after(() => mcp.child.kill('SIGKILL'));
  const started = Date.now();
  assert.deepEqual(await deadline(mcp.exited, 'exit of vek-mcp'), { code: 1, signal: null });
  // The window is ten seconds; closing sooner would cut off slow hosts.
  assert.ok(Date.now() - started >= 9_500, `closed after ${Date.now() - started} ms`);
  assert.equal(mcp.out.text(), '');
  assert.match(mcp.err.text(), /^vek-mcp: Vek ended the connection while the agent host was still using it\./);
  assert.equal(h.said.lines().filter((l) => l.startsWith('audit agent.connected')).length, 0);
});

test('at the session cap vek-mcp says why on standard error and exits 1, with or without its input open', async (t) => {
  const h = await startHarness(t);
  const open = [];
  for (let i = 1; i <= 4; i++) open.push(await initialized(h.socketPath, i));
  await h.saw('audit agent.connected raw-host', 4);
  for (const closeInput of [false, true]) {
    const mcp = startMcp({ dataDir: h.dataDir });
    t.after(() => mcp.child.kill('SIGKILL'));
    mcp.child.stdin.write(JSON.stringify(init(7)) + '\n');
    if (closeInput) mcp.child.stdin.end();
    assert.deepEqual(await deadline(mcp.exited, 'exit of vek-mcp'), { code: 1, signal: null }, `input closed: ${closeInput}`);
    await mcp.err.closed();
    assert.equal(mcp.out.text(), '');
    assert.match(mcp.err.text(), /^vek-mcp: Vek ended the connection .*as many agent sessions as it allows\.\n$/);
  }
  for (const c of open) c.socket.destroy();
});

test('input closed right after a save_note: the note is stored and answered before vek-mcp exits 0', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'notes,read_portfolio'] });
  const mcp = startMcp({ dataDir: h.dataDir });
  t.after(() => mcp.child.kill('SIGKILL'));
  const lines = [
    init(1),
    { jsonrpc: '2.0', method: 'notifications/initialized' },
    { jsonrpc: '2.0', id: 2, method: 'tools/call', params: { name: 'save_note', arguments: { title: 'Written as the input closed', body: 'kept' } } },
  ];
  mcp.child.stdin.end(lines.map((l) => JSON.stringify(l) + '\n').join(''));
  assert.deepEqual(await deadline(mcp.exited, 'exit of vek-mcp'), { code: 0, signal: null }, mcp.err.text());
  await mcp.out.closed();
  const answers = new Map(mcp.out.lines().map((l) => JSON.parse(l)).map((m) => [m.id, m]));
  assert.equal(answers.get(1).result.serverInfo.name, 'vek-agent');
  const saved = answers.get(2).result;
  assert.notEqual(saved.isError, true, JSON.stringify(saved));
  assert.equal(saved.structuredContent.title, 'Written as the input closed');

  const c = await client({ dataDir: h.dataDir });
  t.after(() => c.close());
  const listed = await c.callTool({ name: 'list_notes', arguments: {} });
  assert.ok(listed.structuredContent.notes.some((n) => n.id === saved.structuredContent.id), JSON.stringify(listed.structuredContent));
});

test('a connection from another user is closed with nothing written', { skip: process.getuid?.() !== 0 && 'needs root to run the harness as another user' }, async (t) => {
  const copy = await harnessForAnyUser(t);
  const h = await startHarness(t, {
    prefix: ['setpriv', `--reuid=${NOBODY}`, `--regid=${NOBODY}`, '--clear-groups'],
    chownTo: NOBODY,
    ...copy,
  });
  // Root passes the folder's owner-only mode; the peer check alone turns it away.
  const c = connectRaw(h.socketPath);
  await c.connected;
  c.socket.write(JSON.stringify(init()) + '\n');
  await c.received.closed();
  assert.equal(c.received.text(), '');
  assert.equal(h.said.lines().filter((l) => l.startsWith('audit agent.connected')).length, 0);
});

// The tools every session lists, whatever the capability switches say.
const TOOL_NAMES = [
  'compare_companies', 'delete_note', 'delete_tag', 'get_app_state', 'get_audit_log', 'get_company',
  'get_earnings', 'get_financials', 'get_performance', 'get_portfolio', 'get_price_history', 'get_quote',
  'list_filings', 'list_holdings', 'list_notes', 'list_transactions', 'save_note', 'save_tag',
  'search_symbols', 'set_ui_preferences', 'show_in_app',
];
const SELECTORS = {
  get_portfolio: ['include', ['summary', 'accounts', 'tags']],
  get_performance: ['include', ['returns', 'metrics', 'valuation_series', 'benchmark']],
  get_company: ['sections', ['profile', 'estimates', 'ownership', 'related', 'in_portfolio']],
  get_financials: ['view', ['statements', 'growth', 'margins', 'multiples']],
  list_filings: ['families', ['annual', 'quarterly', 'current', 'proxy', 'other']],
  compare_companies: ['templates', ['trading_multiples', 'growth', 'profitability', 'leverage']],
};
// Arguments that decode for tools with required parameters.
const CALL_ARGUMENTS = {
  compare_companies: { peers: { tickers: ['AAPL'] } },
  delete_note: { note_id: 'n-1' },
  delete_tag: { tag_id: 'tag-1' },
  get_company: { ticker: 'AAPL' },
  get_financials: { ticker: 'AAPL' },
  get_price_history: { ticker: 'AAPL', start: '2024-01-01', end: '2024-01-31' },
  get_quote: { tickers: ['AAPL'] },
  list_filings: { ticker: 'AAPL' },
  search_symbols: { query: 'app' },
  set_ui_preferences: { surface: 'overview.metrics' },
  show_in_app: { target: { view: 'holdings' } },
};

test('the catalogue: 21 tools in byte order with valid 2020-12 schemas, every capability off', async (t) => {
  const h = await startHarness(t);
  const c = await client({ dataDir: h.dataDir });
  t.after(() => c.close());
  const { tools } = await c.listTools();
  const names = tools.map((x) => x.name);
  assert.deepEqual(names, TOOL_NAMES);
  assert.deepEqual([...names].sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : 1)), names);

  const ajv = strictValidator();
  for (const tool of tools) {
    for (const key of ['inputSchema', 'outputSchema']) {
      const schema = tool[key];
      assert.equal(schema.type, 'object', `${tool.name} ${key}`);
      assert.equal(schema.title, undefined, `${tool.name} ${key}`);
      assert.equal(schema.description, undefined, `${tool.name} ${key}`);
      assert.equal(schema.$schema, 'https://json-schema.org/draft/2020-12/schema');
      // Compiling under strict mode throws on an invalid schema or an unknown keyword.
      assert.doesNotThrow(() => ajv.getValidator(schema), `${tool.name} ${key}`);
    }
    assert.ok(typeof tool.title === 'string' && tool.title.length > 0, tool.name);
    assert.ok(!tool.description.endsWith('.'), tool.name);
    const a = tool.annotations;
    assert.equal(a.idempotentHint, true, tool.name);
    assert.equal(typeof a.openWorldHint, 'boolean', tool.name);
    assert.equal(a.title, undefined, tool.name);
  }
  const byName = new Map(tools.map((x) => [x.name, x]));
  for (const [tool, [param, values]] of Object.entries(SELECTORS)) {
    const p = byName.get(tool).inputSchema.properties[param];
    assert.deepEqual(p.items.enum, values, tool);
    assert.match(p.description, / Accepted values: .* Defaults to .*\.$/, tool);
  }
  assert.deepEqual(byName.get('get_quote').annotations, { readOnlyHint: true, idempotentHint: true, openWorldHint: true });
  assert.deepEqual(byName.get('show_in_app').annotations,
    { readOnlyHint: false, destructiveHint: false, idempotentHint: true, openWorldHint: false });
  assert.deepEqual(byName.get('delete_note').annotations,
    { readOnlyHint: false, destructiveHint: true, idempotentHint: true, openWorldHint: false });

  // The harness starts with every capability off: each call is refused, none fails.
  for (const name of TOOL_NAMES) {
    const r = await c.callTool({ name, arguments: CALL_ARGUMENTS[name] ?? {} });
    assert.equal(r.isError, true, name);
    assert.equal(r.structuredContent, undefined, name);
    const data = JSON.parse(r.content[0].text);
    assert.equal(data.code, 'capability_disabled', name);
    assert.equal(data.retryable, false, name);
  }
});

test('raw tools/list carries ttlMs, and undecodable arguments are -32602 before the gate', async (t) => {
  const h = await startHarness(t);
  const r = await raw(
    [
      init(1),
      { jsonrpc: '2.0', method: 'notifications/initialized' },
      { jsonrpc: '2.0', id: 2, method: 'tools/list' },
      { jsonrpc: '2.0', id: 3, method: 'tools/call', params: { name: 'delete_note', arguments: { id: 'n-1' } } },
      { jsonrpc: '2.0', id: 4, method: 'tools/call', params: { name: 'compare_companies', arguments: { peers: 'AAPL' } } },
    ],
    4,
    { dataDir: h.dataDir },
  );
  assert.equal(r.code, 0, r.stderr);
  const byId = new Map(r.messages.map((m) => [JSON.stringify(m.id), m]));
  assert.equal(byId.get('2').result.ttlMs, 300000);
  assert.equal(byId.get('2').result.tools.length, 21);
  for (const [id, field] of [['3', 'note_id'], ['4', 'PeersParam']]) {
    const e = byId.get(id).error;
    assert.equal(e.code, -32602);
    assert.ok(e.message.startsWith('failed to deserialize parameters: '), e.message);
    assert.ok(e.message.includes(field), e.message);
  }
});
