// The app tools as a host meets them: vek-agent-harness with its fake window in each of
// its four modes (answering, a dialog open, never answering, dropping the reply), reached
// through vek-mcp by the client library, which checks every structured result against
// the tool's published output schema.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { client, startHarness } from './helpers.mjs';

async function windowClient(t, mode, caps = 'app') {
  const h = await startHarness(t, { args: ['--caps', caps, `--window=${mode}`] });
  const c = await client({ dataDir: h.dataDir });
  t.after(() => c.close());
  await c.listTools();
  return { h, c };
}

function served(r) {
  assert.notEqual(r.isError, true, JSON.stringify(r));
  assert.deepEqual(JSON.parse(r.content[0].text), r.structuredContent);
  return r.structuredContent;
}

function refusal(r) {
  assert.equal(r.isError, true, JSON.stringify(r));
  assert.equal(r.structuredContent, undefined);
  return JSON.parse(r.content[0].text);
}

const views = ['overview', 'holdings', 'allocation', 'performance', 'chart', 'transactions', 'accounts', 'notes', 'tags', 'settings'];

test('an answering window moves, reports its state and takes surface changes', async (t) => {
  const { h, c } = await windowClient(t, 'answer');
  const state = served(await c.callTool({ name: 'get_app_state', arguments: {} }));
  assert.equal(state.view, 'overview');
  assert.equal(state.selected_security, null);
  assert.deepEqual(state.available_views, views);
  assert.equal(state.surfaces.at(-1).id, 'overview.widgets');
  assert.deepEqual(served(await c.callTool({ name: 'get_app_state', arguments: { include_surfaces: false } })).surfaces, []);

  const moved = served(await c.callTool({ name: 'show_in_app', arguments: { target: { security: ' nvda ', research_range: 'All' } } }));
  assert.equal(moved.view, 'security');
  assert.equal(moved.selected_security, 'NVDA');
  assert.equal(moved.surfaces.length, 6);
  assert.deepEqual(refusal(await c.callTool({ name: 'show_in_app', arguments: { target: {} } })), {
    code: 'invalid_params', message: 'target must supply exactly one of view, security, tag, note_id, or performance', retryable: false,
  });

  const changed = served(await c.callTool({
    name: 'set_ui_preferences', arguments: { surface: 'security.modules', items: [['peers', true], { id: 'chart', visible: false }] },
  }));
  assert.deepEqual(changed.surface.items.slice(0, 2), [
    { id: 'peers', label: 'Peer Comparison', visible: true }, { id: 'chart', label: 'Price Chart', visible: false },
  ]);
  await h.saw('audit ui.preferences_set security.modules');
  assert.deepEqual(refusal(await c.callTool({ name: 'set_ui_preferences', arguments: { surface: 'security.modules', items: [], reset: true } })), {
    code: 'invalid_params', message: "provide exactly one of 'items' or 'reset: true'", retryable: false,
  });
  const widgets = served(await c.callTool({ name: 'set_ui_preferences', arguments: { surface: 'overview.widgets', reset: true } }));
  assert.deepEqual(widgets.surface.items.filter((i) => i.visible).map((i) => i.id),
    ['performance', 'allocation', 'market', 'holdings', 'tags', 'income', 'activity']);
});

test('a window with a dialog open still reports its state and refuses the move', async (t) => {
  const { c } = await windowClient(t, 'dialog');
  assert.equal(served(await c.callTool({ name: 'get_app_state', arguments: { include_surfaces: false } })).view, 'overview');
  assert.deepEqual(refusal(await c.callTool({ name: 'show_in_app', arguments: { target: { view: 'holdings' } } })), {
    code: 'conflict', message: 'a dialog is open in Vek; ask the user to close it first', retryable: false,
  });
});

test('a window that never answers times out after 5 s, retryable', async (t) => {
  const { c } = await windowClient(t, 'silent');
  assert.deepEqual(refusal(await c.callTool({ name: 'get_app_state', arguments: {} })), {
    code: 'timeout', message: 'the Vek window did not apply the request within 5s', retryable: true,
  });
});

test('a window that drops the reply is unreachable', async (t) => {
  const { c } = await windowClient(t, 'drop');
  assert.deepEqual(refusal(await c.callTool({ name: 'show_in_app', arguments: { target: { performance: true } } })), {
    code: 'app_unreachable', message: 'the Vek window stopped responding before the request was applied', retryable: false,
  });
});

test('with the app capability off the window is never asked', async (t) => {
  const { c } = await windowClient(t, 'answer', 'read_portfolio');
  for (const [name, args] of [['get_app_state', {}], ['show_in_app', { target: { view: 'holdings' } }], ['set_ui_preferences', { surface: 'overview.metrics', reset: true }]]) {
    const r = refusal(await c.callTool({ name, arguments: args }));
    assert.equal(r.code, 'capability_disabled', name);
    assert.equal(r.message, "the 'app' capability is disabled in Vek Settings -> AI Agents; ask the user to enable it");
  }
});
