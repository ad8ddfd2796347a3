// The official MCP client for a test that runs Vek itself: it connects through vek-mcp, as
// an agent host does, to the data folder named by its one argument, lists the tools (so the
// client checks every structured result against its tool's published output schema), says
// {"ready":true}, and then answers each line of its standard input, {"tool", "arguments",
// "new_session"}, with one line: {"result"} or {"error"}. A new session starts a fresh
// connection first (navigation is limited per connection). It ends with its input.
import readline from 'node:readline';

import { client } from './helpers.mjs';

const dataDir = process.argv[2];
if (!dataDir) throw new Error('usage: client_driver.mjs <data folder>');

const say = (line) => process.stdout.write(JSON.stringify(line) + '\n');

let session;
async function connect() {
  if (session) await session.close();
  session = await client({ dataDir });
  await session.listTools();
}

try {
  await connect();
  say({ ready: true });
} catch (e) {
  say({ error: String(e?.message ?? e) });
  process.exit(1);
}

for await (const line of readline.createInterface({ input: process.stdin })) {
  if (!line.trim()) continue;
  try {
    const { tool, arguments: args = {}, new_session: fresh = false } = JSON.parse(line);
    if (fresh) await connect();
    say({ result: await session.callTool({ name: tool, arguments: args }) });
  } catch (e) {
    say({ error: String(e?.message ?? e) });
  }
}
await session.close();
