// compare_companies as a host meets it: vek-agent-harness with its stored peer set (ORCL,
// CRM and ADBE fresh with four fiscal years, SHLL without figures, the tag "Software")
// and its canned source, reached through vek-mcp by the client library, which checks
// every structured result against the tool's published output schema.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { client, startHarness } from './helpers.mjs';

const instant = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?\+00:00$/;
const decimal = /^-?\d+(\.\d+)?$/;

async function listedClient(t, h) {
  const c = await client({ dataDir: h.dataDir });
  t.after(() => c.close());
  await c.listTools();
  return c;
}

async function served(c, args) {
  const r = await c.callTool({ name: 'compare_companies', arguments: args });
  assert.notEqual(r.isError, true, JSON.stringify(r));
  assert.deepEqual(JSON.parse(r.content[0].text), r.structuredContent);
  return r.structuredContent;
}

function refusal(r) {
  assert.equal(r.isError, true, JSON.stringify(r));
  assert.equal(r.structuredContent, undefined);
  return JSON.parse(r.content[0].text);
}

test('compare_companies ranks a related peer set from storage, with every template and the scatter', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research'] });
  const c = await listedClient(t, h);

  const r = await served(c, {
    peers: { related: ' orcl' },
    templates: ['leverage', 'profitability', 'growth', 'trading_multiples'],
    include_scatter: true,
  });
  assert.deepEqual(Object.keys(r).sort(), ['as_of', 'peer_source', 'peers', 'scatter', 'skipped', 'subject', 'tables']);
  assert.equal(r.subject, 'ORCL');
  assert.equal(r.peer_source, 'related');
  assert.deepEqual(r.peers, ['ORCL', 'CRM', 'ADBE', 'SHLL']);
  assert.deepEqual(r.skipped, []);
  assert.match(r.as_of, instant);
  assert.deepEqual(r.tables.map((x) => x.template), ['trading_multiples', 'growth', 'profitability', 'leverage']);

  const [trading, growth] = r.tables;
  assert.deepEqual(trading.columns, ['Mkt Cap', 'P/E', 'Fwd P/E', 'EV/EBITDA', 'P/S']);
  assert.deepEqual(trading.rows.map((x) => [x.ticker, x.is_subject]),
    [['ORCL', true], ['CRM', false], ['ADBE', false], ['SHLL', false]]);
  // ADBE's market cap comes from its latest quarter's diluted shares at the previous close.
  assert.equal(trading.rows[2].cells[0].value, '42500000000.00');
  // ORCL and CRM share the largest P/E.
  assert.deepEqual(trading.rows.map((x) => [x.cells[1].rank, x.cells[1].rank_of]), [[1, 3], [1, 3], [3, 3], [null, null]]);
  // The shell company has no figure at all.
  assert.ok(trading.rows[3].cells.every((x) => x.value === null && x.rank === null && x.derivation === null));
  assert.deepEqual(trading.min.map((v) => v === null || decimal.test(v)), [true, true, true, true, true]);
  // The peers' summaries: CRM's 38.5 and ADBE's 22.0 P/E; nobody but the subject has a forward P/E.
  assert.equal(trading.median[1], '30.25');
  assert.equal(trading.median[2], null);
  // A reported figure names the source and the time of the overview it came from.
  const pe = trading.rows[0].cells[1].derivation;
  assert.equal(pe.label, 'P/E');
  assert.equal(pe.inputs[0].name, 'P/E');
  assert.deepEqual(pe.inputs.map((x) => x.source), pe.inputs.map(() => 'Yahoo quoteSummary'));
  assert.ok(pe.inputs.every((x) => /^[A-Z][a-z]{2} \d{1,2}, \d{4} \d{2}:\d{2} UTC$/.test(x.as_of)), JSON.stringify(pe));
  const cagr = growth.rows[0].cells[1];
  assert.match(cagr.value, decimal);
  assert.equal(cagr.derivation.label, 'Rev CAGR 3Y');
  assert.deepEqual(cagr.derivation.inputs.map((x) => [x.name, x.source, x.as_of]),
    [['Revenue FY2022', 'Yahoo', '2022-05-31'], ['Revenue FY2025', 'Yahoo', '2025-05-31']]);

  assert.equal(r.scatter.x_axis, 'rev_cagr_3y');
  assert.equal(r.scatter.y_axis, 'tev_ebitda');
  assert.deepEqual(r.scatter.points.map((p) => [p.ticker, p.is_subject]), [['ORCL', true], ['CRM', false], ['ADBE', false]]);
  assert.equal(r.scatter.points[0].x, cagr.value);
  assert.equal(r.scatter.points[0].y, '27.4');

  // Any key on either axis; a peer the source cannot serve is listed with why.
  const swapped = await served(c, { peers: { tickers: ['crm', 'nope', 'CRM '] }, subject: 'adbe', include_scatter: true, scatter_x: 'pe', scatter_y: ' eps_growth ' });
  assert.deepEqual(swapped.peers, ['ADBE', 'CRM']);
  assert.deepEqual(swapped.skipped, [{ ticker: 'NOPE', reason: 'invalid_params', message: 'yahoo overview empty for NOPE' }]);
  assert.deepEqual([swapped.scatter.x_axis, swapped.scatter.y_axis], ['pe', 'eps_growth']);
  assert.deepEqual(swapped.scatter.points.map((p) => p.ticker), ['ADBE', 'CRM']);

  const capital = refusal(await c.callTool({ name: 'compare_companies', arguments: { peers: { related: 'ORCL' }, include_scatter: true, scatter_y: 'PS' } }));
  assert.deepEqual(capital, {
    code: 'invalid_params',
    message: "invalid scatter_y 'PS', expected one of rev_cagr_3y, rev_yoy, eps_growth, tev_ebitda, pe, ps, tev_rev",
    retryable: false,
  });
  for (const args of [{}, { peers: 'ORCL' }]) {
    await assert.rejects(c.callTool({ name: 'compare_companies', arguments: args }),
      (e) => e.code === -32602 && /failed to deserialize parameters: .*[pP]eers/.test(e.message));
  }
});

test('compare_companies takes a tag as the peer set when read_portfolio is on', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,read_portfolio'] });
  const c = await listedClient(t, h);

  const plain = await served(c, { peers: { tag: ' software ' } });
  assert.equal(plain.subject, '');
  assert.equal(plain.peer_source, 'tag');
  assert.deepEqual(plain.peers, ['CRM', 'ADBE', 'SHLL']);
  assert.equal(plain.scatter, undefined);
  assert.ok(plain.tables[0].rows.every((x) => !x.is_subject));

  const centred = await served(c, { peers: { tag: 'Software' }, subject: 'orcl', templates: ['growth'] });
  assert.deepEqual(centred.peers, ['ORCL', 'CRM', 'ADBE', 'SHLL']);
  assert.equal(centred.tables[0].rows[0].is_subject, true);

  const missing = refusal(await c.callTool({ name: 'compare_companies', arguments: { peers: { tag: 'hardware' } } }));
  assert.deepEqual(missing, { code: 'not_found', message: "no tag named 'hardware'", retryable: false });
  const both = refusal(await c.callTool({ name: 'compare_companies', arguments: { peers: { tickers: [], tag: 'Software' } } }));
  assert.equal(both.message, "peers must supply exactly one of 'tickers', 'tag', or 'related'");
});

test('compare_companies refuses the tag form without read_portfolio', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research'] });
  const c = await listedClient(t, h);
  const gated = refusal(await c.callTool({ name: 'compare_companies', arguments: { peers: { tag: 'Software' } } }));
  assert.equal(gated.code, 'capability_disabled');
  assert.equal(gated.retryable, false);
  assert.match(gated.message, /read_portfolio/);
});
