// The MCP client library talking through vek-mcp: without the application it sees the
// fixed error; with a server behind the socket it gets answers, checked by the strict
// validator.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { Server } from '@modelcontextprotocol/sdk/server/index.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import { CallToolRequestSchema, ListToolsRequestSchema, McpError } from '@modelcontextprotocol/sdk/types.js';

import { client, listenUnix, tempDir, UNREACHABLE_MESSAGE } from './helpers.mjs';

test('connect() without the application rejects with app_unreachable', async (t) => {
  const dataDir = await tempDir(t);
  await assert.rejects(client({ dataDir }), (e) => {
    assert.ok(e instanceof McpError, String(e));
    assert.equal(e.code, -32000);
    assert.deepEqual(e.data, { code: 'app_unreachable' });
    assert.match(e.message, new RegExp(UNREACHABLE_MESSAGE.replace(/[.]/g, '\\.')));
    return true;
  });
});

const COUNT_SCHEMA = {
  $schema: 'https://json-schema.org/draft/2020-12/schema',
  type: 'object',
  properties: { count: { type: 'integer', format: 'uint32', minimum: 0 } },
  required: ['count'],
};

// An MCP server on the agent socket, one session per connection, with one tool that
// returns its argument as structured content.
async function serveTools(t, socketPath) {
  await listenUnix(t, socketPath, async (socket) => {
    const server = new Server({ name: 'stand-in', version: '0.0.0' }, { capabilities: { tools: {} } });
    server.setRequestHandler(ListToolsRequestSchema, async () => ({
      tools: [{ name: 'count', inputSchema: { type: 'object' }, outputSchema: COUNT_SCHEMA }],
    }));
    server.setRequestHandler(CallToolRequestSchema, async (req) => {
      const structured = { count: req.params.arguments.n };
      return { content: [{ type: 'text', text: JSON.stringify(structured) }], structuredContent: structured };
    });
    await server.connect(new StdioServerTransport(socket, socket));
  });
}

test('through vek-mcp, tool answers are checked against their output schema', async (t) => {
  const dataDir = await tempDir(t);
  await mkdir(path.join(dataDir, 'agent'));
  await serveTools(t, path.join(dataDir, 'agent', 'agent.sock'));

  const c = await client({ dataDir });
  t.after(() => c.close());
  assert.equal(c.getServerVersion().name, 'stand-in');
  const { tools } = await c.listTools();
  assert.deepEqual(tools.map((x) => x.name), ['count']);

  const ok = await c.callTool({ name: 'count', arguments: { n: 2 ** 32 - 1 } });
  assert.deepEqual(ok.structuredContent, { count: 2 ** 32 - 1 });
  await assert.rejects(c.callTool({ name: 'count', arguments: { n: 2 ** 32 } }), /does not match the tool's output schema|must match format "uint32"/);
});
