// get_company and get_earnings as a host meets them: vek-agent-harness with its stored
// overviews (AAPL fresh, VOD.L three days old, NESN undecodable) and its canned source,
// reached through vek-mcp by the client library, which checks every structured result
// against the tool's published output schema.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';

import { client, startHarness } from './helpers.mjs';

const alias = (accountId) => 'acct-' + createHash('sha256').update(accountId).digest('hex').slice(0, 10);
const instant = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?\+00:00$/;

async function listedClient(t, h) {
  const c = await client({ dataDir: h.dataDir });
  t.after(() => c.close());
  await c.listTools();
  return c;
}

async function served(c, name, args) {
  const r = await c.callTool({ name, arguments: args });
  assert.notEqual(r.isError, true, JSON.stringify(r));
  assert.deepEqual(JSON.parse(r.content[0].text), r.structuredContent);
  return r.structuredContent;
}

function refusal(r) {
  assert.equal(r.isError, true, JSON.stringify(r));
  assert.equal(r.structuredContent, undefined);
  return JSON.parse(r.content[0].text);
}

const allSections = ['in_portfolio', 'related', 'ownership', 'estimates', 'profile'];

test('get_company serves each section from the stored or fetched overview and the position', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,read_portfolio'] });
  const c = await listedClient(t, h);

  const plain = await served(c, 'get_company', { ticker: '  aapl ' });
  assert.deepEqual(Object.keys(plain).sort(), ['currency', 'fetched_at', 'profile', 'sections', 'stale', 'ticker']);
  assert.equal(plain.ticker, 'AAPL');
  assert.equal(plain.currency, 'USD');
  assert.deepEqual(plain.sections, [{ section: 'profile', status: 'ok' }]);
  assert.equal(plain.profile.name, 'Apple Inc. (stored)');
  assert.equal(plain.profile.beta, null);
  assert.deepEqual(plain.profile.sector_weights, []);
  assert.match(plain.fetched_at, instant);
  assert.equal(plain.stale, false);

  const all = await served(c, 'get_company', { ticker: 'AAPL', sections: allSections, other: 1 });
  assert.deepEqual(all.sections.map((s) => [s.section, s.status]),
    ['profile', 'estimates', 'ownership', 'related', 'in_portfolio'].map((s) => [s, 'ok']));
  // The targets are read against the newest stored close, as the security page reads them,
  // not the overview's previous close.
  assert.equal(all.estimates.current_price, '91');
  assert.equal(all.profile.prev_close, '188.75');
  assert.equal(all.ownership.net_insider.net_shares, -3280000);
  assert.equal(all.ownership.short_interest, null);
  assert.deepEqual(all.related.map((r) => r.symbol), ['MSFT']);
  assert.deepEqual(all.in_portfolio, {
    account_ids: [alias('acct-taxable')], base_currency: 'USD', cost_basis: '1500.00', cost_basis_base: '1500.00',
    cost_currency: 'USD', currency: 'USD', held: true, market_value: '1901.20', market_value_base: '1901.20', note_count: 1, quantity: '10',
    tags: [{ color: 'blue', description: null, id: 'tag-core', members: null, name: 'core', pinned: false, shown_color: 'blue' }],
    unrealized_gain: '401.20', unrealized_gain_base: '401.20',
  });

  // Three days old: fetched again. Undecodable, with nothing to fetch: every section fails.
  const vod = await served(c, 'get_company', { ticker: 'VOD.L', sections: ['related', 'estimates'] });
  assert.equal(vod.stale, false);
  assert.deepEqual(vod.sections, [
    { section: 'estimates', status: 'error', code: 'not_found', message: "no analyst estimates published for 'VOD.L'" },
    { section: 'related', status: 'ok' },
  ]);
  const nesn = await served(c, 'get_company', { ticker: 'nesn', sections: ['profile', 'in_portfolio'] });
  assert.deepEqual(nesn.sections[0], { section: 'profile', status: 'error', code: 'invalid_params', message: 'yahoo overview empty for NESN' });
  assert.equal(nesn.in_portfolio.market_value, '1970.00');
  assert.equal(nesn.in_portfolio.currency, 'CHF');
  assert.equal(nesn.currency, undefined);
  assert.equal(nesn.fetched_at, null);

  const refreshed = await served(c, 'get_company', { ticker: 'AAPL', refresh: true });
  assert.equal(refreshed.profile.name, 'Apple Inc. (live)');

  const blank = refusal(await c.callTool({ name: 'get_company', arguments: { ticker: ' ', sections: ['nope'] } }));
  assert.deepEqual(blank, { code: 'invalid_params', message: 'ticker must not be empty', retryable: false });
  await assert.rejects(c.callTool({ name: 'get_company', arguments: { sections: ['profile'] } }),
    (e) => e.code === -32602 && /failed to deserialize parameters: .*ticker/.test(e.message));
});

test('get_company without read_portfolio, and offline with a stale stored copy', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research', '--offline'] });
  const c = await listedClient(t, h);
  const r = await served(c, 'get_company', { ticker: 'VOD.L', sections: ['profile', 'in_portfolio'] });
  assert.equal(r.profile.name, 'Vodafone Group Plc (stored)');
  assert.equal(r.stale, true);
  assert.equal(r.in_portfolio, undefined);
  assert.equal(r.sections[1].status, 'capability_disabled');
  assert.equal(r.sections[1].code, 'capability_disabled');
});

test('get_earnings answers a ticker list in order and the portfolio as a calendar', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,read_portfolio', '--overview-delay-ms', '50'] });
  const c = await listedClient(t, h);

  const listed = await served(c, 'get_earnings', { tickers: [' aapl', 'NVDA', 'NESN'], include_history: true });
  assert.deepEqual(listed.entries.map((e) => e.ticker), ['AAPL', 'NVDA']);
  assert.deepEqual([listed.upcoming, listed.recently_reported, listed.no_data], [[], [], []]);
  assert.deepEqual(listed.errors, [{ ticker: 'NESN', code: 'invalid_params', message: 'yahoo overview empty for NESN' }]);
  const [aapl] = listed.entries;
  assert.equal(aapl.name, 'Apple Inc. (stored)');
  assert.equal(aapl.earnings.next_earnings_date, aapl.next_earnings_date);
  assert.deepEqual(aapl.earnings_history, [{ earnings: null, eps_actual: '1.64', eps_estimate: '1.60', period: '3Q2025', revenue: null }]);
  assert.match(listed.as_of, instant);

  // VOD.L is fetched again (three days old); VXUS has no earnings on file; SPAXX is cash.
  const book = await served(c, 'get_earnings', { portfolio: true });
  assert.deepEqual(book.entries, []);
  assert.deepEqual(book.upcoming.map((e) => [e.ticker, e.earnings_history]), [['AAPL', []]]);
  assert.deepEqual(book.recently_reported.map((e) => [e.ticker, e.name, e.stale]), [['VOD.L', 'Vodafone Group Plc (live)', false]]);
  assert.deepEqual(book.no_data, ['VXUS']);
  assert.deepEqual(book.errors.map((e) => e.ticker), ['NESN']);

  const both = refusal(await c.callTool({ name: 'get_earnings', arguments: { tickers: ['AAPL'], portfolio: true } }));
  assert.equal(both.message, "supply exactly one of 'tickers' or 'portfolio: true'");
  const many = refusal(await c.callTool({ name: 'get_earnings', arguments: { tickers: Array(21).fill('AAPL') } }));
  assert.equal(many.message, 'at most 20 tickers per call, got 21');
  for (const horizon of [-1, 2.5]) {
    await assert.rejects(c.callTool({ name: 'get_earnings', arguments: { portfolio: true, horizon_days: horizon } }),
      (e) => e.code === -32602);
  }
});

test('get_earnings narrows the portfolio to one account and needs read_portfolio for it', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,read_portfolio'] });
  const c = await listedClient(t, h);
  const ira = await served(c, 'get_earnings', { portfolio: true, account_id: alias('acct-ira'), horizon_days: 0 });
  assert.deepEqual(ira.recently_reported.map((e) => e.ticker), ['VOD.L']);
  assert.deepEqual([ira.upcoming, ira.no_data, ira.errors], [[], [], []]);
  const stored = refusal(await c.callTool({ name: 'get_earnings', arguments: { portfolio: true, account_id: 'acct-ira' } }));
  assert.deepEqual(stored, { code: 'not_found', message: "no account with id 'acct-ira'", retryable: false });

  const research = await startHarness(t, { args: ['--caps', 'research'] });
  const d = await listedClient(t, research);
  const gated = refusal(await d.callTool({ name: 'get_earnings', arguments: { portfolio: true } }));
  assert.equal(gated.code, 'capability_disabled');
  const listed = await served(d, 'get_earnings', { tickers: ['VXUS'] });
  assert.deepEqual(listed.entries.map((e) => [e.ticker, e.earnings, e.next_earnings_date]), [['VXUS', null, null]]);
});
