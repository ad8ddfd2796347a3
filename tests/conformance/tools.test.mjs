// The tool bodies as a host meets them: vek-agent-harness with its seeded portfolio,
// reached through vek-mcp by the client library, which checks every structured result
// against the tool's published output schema.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { access } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { client, startHarness } from './helpers.mjs';

const alias = (accountId) => 'acct-' + createHash('sha256').update(accountId).digest('hex').slice(0, 10);

// A client whose listing has been read, so that every result is validated.
async function listedClient(t, h) {
  const c = await client({ dataDir: h.dataDir });
  t.after(() => c.close());
  await c.listTools();
  return c;
}

function refusal(r) {
  assert.equal(r.isError, true, JSON.stringify(r));
  assert.equal(r.structuredContent, undefined);
  return JSON.parse(r.content[0].text);
}

test('list_transactions pages by cursor and refuses an unknown kind', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'read_portfolio'] });
  const c = await listedClient(t, h);

  const first = await c.callTool({ name: 'list_transactions', arguments: { limit: 1 } });
  assert.notEqual(first.isError, true, JSON.stringify(first));
  const page1 = first.structuredContent;
  assert.deepEqual(page1.transactions.map((x) => x.id), ['txn-3']);
  assert.equal(page1.page.truncated, true);
  assert.equal(typeof page1.page.next_cursor, 'string');
  assert.deepEqual(JSON.parse(first.content[0].text).page, page1.page);
  const t3 = page1.transactions[0];
  assert.equal(t3.account_id, alias('acct-taxable'));
  assert.equal(t3.kind, 'dividend');
  // A dividend is money in: positive, as the Transactions page lists it, though stored negative.
  assert.equal(t3.amount, '2.40');
  assert.equal(t3.fees, null);
  assert.equal(t3.ticker, 'AAPL');

  const second = await c.callTool({ name: 'list_transactions', arguments: { limit: 1, cursor: page1.page.next_cursor } });
  assert.deepEqual(second.structuredContent.transactions.map((x) => x.id), ['txn-2']);
  assert.equal(second.structuredContent.transactions[0].currency, 'GBX');

  const bogus = refusal(await c.callTool({ name: 'list_transactions', arguments: { kinds: ['bogus'] } }));
  assert.deepEqual(bogus, {
    code: 'invalid_params',
    message: "invalid kind 'bogus', expected one of buy,sell,dividend,split,interest,fee,transfer,other",
    retryable: false,
  });
});

test('get_audit_log shows earlier agent sessions and redacts stored account ids', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'read_portfolio'] });
  const earlier = await client({ dataDir: h.dataDir });
  await h.saw('audit agent.connected vek-conformance');
  await earlier.close();
  await h.saw('audit agent.disconnected vek-conformance');

  const c = await listedClient(t, h);
  const agent = await c.callTool({ name: 'get_audit_log', arguments: { actor: 'AGENT' } });
  assert.notEqual(agent.isError, true, JSON.stringify(agent));
  const entries = agent.structuredContent.entries;
  assert.ok(entries.length >= 2, JSON.stringify(entries));
  assert.ok(entries.every((e) => e.actor === 'agent'));
  const connected = entries.find((e) => e.action === 'agent.connected');
  assert.equal(connected.detail, 'vek-conformance');
  assert.match(connected.created_at, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?\+00:00$/);

  const imports = await c.callTool({ name: 'get_audit_log', arguments: { actor: 'import' } });
  const [imported] = imports.structuredContent.entries;
  assert.equal(imported.action, 'import');
  assert.equal(imported.detail, `imported ${alias('acct-ira')}****6789 statement for 2026-02`);
  assert.doesNotMatch(imported.detail.replace(alias('acct-ira'), ''), /\d{5}/);

  const robot = refusal(await c.callTool({ name: 'get_audit_log', arguments: { actor: 'robot' } }));
  assert.equal(robot.message, "unknown actor 'robot', expected user, agent, sync, or import");
});

test('get_portfolio assembles the parts asked for and fails a dimension alone', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'read_portfolio'] });
  const c = await listedClient(t, h);

  const plain = await c.callTool({ name: 'get_portfolio', arguments: {} });
  assert.notEqual(plain.isError, true, JSON.stringify(plain));
  assert.deepEqual(Object.keys(plain.structuredContent).sort(),
    ['allocation', 'as_of', 'base_currency', 'excluded_from_return', 'fx_missing', 'include', 'summary']);
  assert.deepEqual(plain.structuredContent.include, [{ section: 'summary', status: 'ok' }]);
  assert.equal(plain.structuredContent.base_currency, 'USD');
  // NESN is priced in francs, which have no stored rate.
  assert.deepEqual(plain.structuredContent.fx_missing, ['CHF']);
  assert.deepEqual(plain.structuredContent.summary.fx_missing, ['CHF']);
  assert.deepEqual(plain.structuredContent.excluded_from_return, [{ id: alias('acct-pension'), label: 'Pension ****4321' }]);
  assert.match(plain.structuredContent.as_of, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?\+00:00$/);

  const all = await c.callTool({
    name: 'get_portfolio',
    arguments: { include: ['tags', 'accounts', 'summary'], allocation: ['Sector', 'account', 'security'], include_tag_members: true, other: 1 },
  });
  assert.notEqual(all.isError, true, JSON.stringify(all));
  const p = all.structuredContent;
  assert.deepEqual(p.include, [
    { section: 'summary', status: 'ok' },
    { section: 'accounts', status: 'ok' },
    { section: 'tags', status: 'ok' },
    { section: 'allocation:Sector', status: 'error', code: 'invalid_params', message: "unknown allocation dimension 'Sector'" },
    { section: 'allocation:account', status: 'ok' },
    { section: 'allocation:security', status: 'ok' },
  ]);
  assert.ok(p.accounts.every((a) => /^acct-[0-9a-f]{10}$/.test(a.id)), JSON.stringify(p.accounts));
  const ira = p.accounts.find((a) => a.id === alias('acct-ira'));
  assert.equal(ira.name, 'IRA ****6789');
  assert.equal(ira.number_mask, '****6789');
  assert.equal(ira.account_type, 'roth_ira');
  assert.equal(p.accounts.find((a) => a.id === alias('acct-pension')).tracking, 'snapshot');
  assert.doesNotMatch(JSON.stringify(p.accounts), /\d{5}/);
  assert.deepEqual(p.tags.map((x) => [x.name, x.members]), [['core', ['AAPL']], ['income', ['VOD.L']], ['Software', ['CRM', 'ADBE', 'SHLL']], ['Watching', []]]);
  assert.deepEqual(p.allocation.map((a) => a.dimension), ['account', 'security']);
  // The pension holds Swiss francs, which no stored rate converts, and an unquoted fund: no
  // slice of a value that is unknown, and the currency and the fund named instead.
  assert.deepEqual(p.allocation[0].slices.map((s) => s.key), ['acct-taxable', 'acct-ira'].map(alias));
  for (const a of p.allocation) {
    assert.deepEqual(a.fx_missing, ['CHF']);
    assert.deepEqual(a.unpriced, ['VXUS']);
  }
  assert.ok(!p.allocation[1].slices.some((s) => s.label === 'VXUS'), JSON.stringify(p.allocation[1]));

  const refused = refusal(await c.callTool({ name: 'get_portfolio', arguments: { include: ['Summary'] } }));
  assert.equal(refused.message, "unknown include value 'Summary'; accepted: summary, accounts, tags");
});

test('list_holdings filters by alias, tag and ticker and carries the cost basis on request', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'read_portfolio'] });
  const c = await listedClient(t, h);
  const holdings = async (args) => {
    const r = await c.callTool({ name: 'list_holdings', arguments: args });
    assert.notEqual(r.isError, true, JSON.stringify(r));
    return r.structuredContent;
  };

  const all = await holdings({ whatever: 1 });
  assert.equal(all.base_currency, 'USD');
  assert.deepEqual(all.holdings.map((x) => x.security_id).sort(), ['AAPL', 'NESN', 'SPAXX', 'VOD.L', 'VXUS']);
  assert.ok(all.holdings.every((x) => !('lots' in x)));
  const vod = all.holdings.find((x) => x.security_id === 'VOD.L');
  assert.equal(vod.currency, 'GBX');
  assert.equal(vod.market_value, '72500.00');
  // 72500 pence at 0.01271 dollars is 921.475, written to the cent as Holdings writes it.
  assert.equal(vod.market_value_base, '921.48');
  const nesn = all.holdings.find((x) => x.security_id === 'NESN');
  assert.equal(nesn.market_value, '1970.00');
  assert.equal(nesn.market_value_base, null);
  const vxus = all.holdings.find((x) => x.security_id === 'VXUS');
  assert.equal(vxus.last_price, null);
  assert.equal(vxus.cost_basis_base, '1800.00');
  assert.equal(vxus.cost_basis_base_rate, 'trade_date');
  // Bought before the first stored pound rate: at that rate, and said so.
  assert.equal(Number(vod.cost_basis_base).toFixed(2), '1016.80');
  assert.equal(vod.cost_basis_base_rate, 'earliest_rate');
  assert.equal(nesn.cost_basis_base, null);
  assert.ok(!('cost_basis_base_rate' in nesn));

  assert.deepEqual((await holdings({ account_id: alias('acct-ira') })).holdings.map((x) => x.security_id), ['VOD.L', 'SPAXX']);
  assert.deepEqual((await holdings({ tag: ' CORE ' })).holdings.map((x) => x.security_id), ['AAPL']);
  assert.deepEqual((await holdings({ ticker: 'vod.l' })).holdings.map((x) => x.account_id), [alias('acct-ira')]);

  const lots = await holdings({ ticker: 'AAPL', include_lots: true });
  const [aapl] = lots.holdings;
  assert.equal(aapl.lots.ticker, 'AAPL');
  assert.equal(aapl.lots.quantity, '10');
  assert.equal(typeof aapl.lots.computed_basis_at, 'string');
  assert.equal(aapl.lots.currency, 'USD');
  assert.equal(aapl.lots.base_currency, 'USD');

  const stored = refusal(await c.callTool({ name: 'list_holdings', arguments: { account_id: 'acct-ira' } }));
  assert.deepEqual(stored, { code: 'not_found', message: "no account with id 'acct-ira'", retryable: false });
  await assert.rejects(c.callTool({ name: 'list_holdings', arguments: { include_lots: 'yes' } }), (e) => e.code === -32602);
});

test('get_performance serves its default views and the benchmark, and refuses a bad range', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'read_portfolio'] });
  const c = await listedClient(t, h);

  const plain = await c.callTool({ name: 'get_performance', arguments: {} });
  assert.notEqual(plain.isError, true, JSON.stringify(plain));
  const p = plain.structuredContent;
  assert.deepEqual(Object.keys(p).sort(), ['as_of', 'base_currency', 'fx_missing', 'id', 'include', 'metrics', 'range', 'returns', 'scope']);
  assert.equal(p.scope, 'portfolio');
  assert.equal(p.id, null);
  assert.equal(p.range, '1Y');
  assert.deepEqual(p.include, [{ section: 'returns', status: 'ok' }, { section: 'metrics', status: 'ok' }]);
  assert.equal(typeof p.returns.twr_pct, 'string');
  assert.equal(typeof p.metrics.total_return_pct, 'string');

  const bench = await c.callTool({
    name: 'get_performance',
    arguments: { scope: 'security', id: 'aapl', range: 'ALL', include: ['benchmark', 'valuation_series'], series: { limit: 3 } },
  });
  assert.notEqual(bench.isError, true, JSON.stringify(bench));
  const b = bench.structuredContent;
  assert.equal(b.id, 'aapl');
  assert.deepEqual(b.include, [{ section: 'valuation_series', status: 'ok' }, { section: 'benchmark', status: 'ok' }]);
  assert.equal(b.benchmark.benchmark_symbol, 'SPY');
  assert.equal(Number(b.benchmark.benchmark_series[0].value), 1);
  assert.equal(Number(b.benchmark.portfolio_series[0].value), 1);
  assert.ok(b.benchmark.benchmark_series.every((x) => x.basis === null));
  assert.equal(b.valuation_series.points.length, 3);
  assert.equal(b.valuation_series.page.truncated, true);

  const months = await c.callTool({ name: 'get_performance', arguments: { range: '6mo' } });
  assert.equal(months.structuredContent.range, '6M');

  const twoYears = refusal(await c.callTool({ name: 'get_performance', arguments: { range: '2y' } }));
  assert.deepEqual(twoYears, {
    code: 'invalid_params',
    message: "invalid range '2y', expected one of 1d,5d,1m,3m,6m,ytd,1y,3y,5y,all or {from,to}",
    retryable: false,
  });
  await assert.rejects(c.callTool({ name: 'get_performance', arguments: { range: 5 } }), (e) =>
    e.code === -32602 && /data did not match any variant of untagged enum RangeParam/.test(e.message));
});

test('the portfolio tools are refused while read_portfolio is off', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,notes,tags,app,charts'] });
  const c = await listedClient(t, h);
  for (const name of ['list_transactions', 'get_audit_log', 'get_portfolio', 'list_holdings', 'get_performance']) {
    const data = refusal(await c.callTool({ name, arguments: {} }));
    assert.equal(data.code, 'capability_disabled', name);
  }
});

test('list_filings and get_financials serve the stored index and statements, offline too', async (t) => {
  for (const args of [['--caps', 'research'], ['--caps', 'research', '--offline']]) {
    const h = await startHarness(t, { args });
    const c = await listedClient(t, h);

    const first = await c.callTool({ name: 'list_filings', arguments: { ticker: ' snow ', families: ['annual'], limit: 2 } });
    assert.notEqual(first.isError, true, JSON.stringify(first));
    const page = first.structuredContent;
    assert.equal(page.ticker, 'SNOW');
    assert.equal(page.cik, 1640147);
    assert.equal(page.filings.length, 2);
    assert.ok(page.filings.every((f) => f.family === 'annual' && f.form === '10-K'));
    assert.equal(page.page.truncated, true);
    const [newest] = page.filings;
    const folder = `https://www.sec.gov/Archives/edgar/data/1640147/${newest.accession.replaceAll('-', '')}/`;
    assert.equal(newest.index_url, `${folder}${newest.accession}-index.htm`);
    assert.ok(newest.document_url.startsWith(folder), newest.document_url);
    const next = await c.callTool({
      name: 'list_filings',
      arguments: { ticker: 'SNOW', families: ['annual'], limit: 2, cursor: page.page.next_cursor },
    });
    assert.ok(next.structuredContent.filings[0].filing_date <= page.filings[1].filing_date);
    const unknown = await c.callTool({ name: 'list_filings', arguments: { ticker: 'NOPE' } });
    assert.deepEqual(unknown.structuredContent, { cik: null, filings: [], page: { next_cursor: null, truncated: false }, ticker: 'NOPE' });

    const all = await c.callTool({
      name: 'get_financials',
      arguments: { ticker: 'snow', freq: 'quarterly', periods: 4, view: ['multiples', 'margins', 'growth', 'statements'] },
    });
    assert.notEqual(all.isError, true, JSON.stringify(all));
    const fin = all.structuredContent;
    assert.deepEqual(fin.views, ['statements', 'growth', 'margins', 'multiples'].map((section) => ({ section, status: 'ok' })));
    assert.equal(fin.periods_returned, 4);
    assert.ok(fin.statements.every((p) => p.freq === 'quarterly' && p.source === 'edgar'));
    assert.ok(fin.statements.every((p) => p.filing_url === `https://www.sec.gov/Archives/edgar/data/1640147/${p.accession.replaceAll('-', '')}/${p.accession}-index.htm`));
    assert.equal(fin.growth.length, 12);
    assert.equal(fin.margins.length, 4);
    assert.deepEqual(fin.multiples.multiples.map((m) => m.multiple), ['pe_ltm', 'tev_revenue', 'tev_ebitda', 'price_book', 'price_sales']);
    assert.equal(fin.coverage, 'full');
    assert.equal(typeof fin.stale, 'boolean');

    const weekly = refusal(await c.callTool({ name: 'get_financials', arguments: { ticker: 'SNOW', freq: 'weekly' } }));
    assert.equal(weekly.message, "invalid freq 'weekly', expected annual, quarterly, or ttm");
  }
});

test('get_quote answers stored tickers first, then live ones, and refuses 21 tickers', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research'] });
  const c = await listedClient(t, h);

  const r = await c.callTool({ name: 'get_quote', arguments: { tickers: ['nvda', 'aapl', 'VOD.L'], refresh: null } });
  assert.notEqual(r.isError, true, JSON.stringify(r));
  const quotes = r.structuredContent.quotes;
  assert.deepEqual(quotes.map((q) => q.ticker), ['AAPL', 'VOD.L', 'NVDA']);
  assert.deepEqual(quotes[0], {
    as_of: '2026-03-13T21:00:00+00:00', ask: null, bid: null, currency: 'USD', day_change: '1.37', last: '190.12',
    previous_close: '188.75', source: 'yahoo', ticker: 'AAPL',
  });
  assert.equal(quotes[1].currency, 'GBX');
  assert.equal(quotes[2].last, '875.20');
  assert.deepEqual(JSON.parse(r.content[0].text), r.structuredContent);

  const many = refusal(await c.callTool({ name: 'get_quote', arguments: { tickers: Array(21).fill('AAPL') } }));
  assert.deepEqual(many, { code: 'invalid_params', message: 'at most 20 tickers per call, got 21', retryable: false });
  await assert.rejects(c.callTool({ name: 'get_quote', arguments: { refresh: true } }),
    (e) => e.code === -32602 && /missing field `tickers`/.test(e.message));
});

test('get_price_history pages live bars by cursor and serves a covered window from storage', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research'] });
  const c = await listedClient(t, h);

  // Each live page costs one token of the five the budget starts with.
  const window = { ticker: 'NVDA', start: '2022-01-01', end: '2026-12-31' };
  const pages = [];
  let cursor;
  do {
    const r = await c.callTool({ name: 'get_price_history', arguments: { ...window, cursor } });
    assert.notEqual(r.isError, true, JSON.stringify(r));
    const p = r.structuredContent;
    assert.equal(p.currency, null);
    assert.equal(p.page.truncated, p.page.next_cursor !== null);
    pages.push(p);
    cursor = p.page.next_cursor ?? undefined;
  } while (cursor);
  assert.deepEqual(pages.map((p) => p.bars.length), [500, 500, 200]);
  assert.deepEqual(pages[0].bars[0], {
    adjclose: '99.50', close: '100.00', high: '100.00', low: '100.00', open: '100.00', ts: '2022-01-01T21:00:00+00:00', volume: 1000,
  });

  const stored = await c.callTool({ name: 'get_price_history', arguments: { ticker: 'aapl', start: '2025-01-01', end: '2025-01-31' } });
  assert.notEqual(stored.isError, true, JSON.stringify(stored));
  assert.equal(stored.structuredContent.currency, 'USD');
  assert.ok(stored.structuredContent.bars.length >= 4, JSON.stringify(stored.structuredContent));

  const hourly = refusal(await c.callTool({ name: 'get_price_history', arguments: { ...window, interval: '1h' } }));
  assert.equal(hourly.message, "invalid interval '1h', expected one of 1d,1wk,1mo");
  const other = refusal(await c.callTool({
    name: 'get_price_history',
    arguments: { ticker: 'NVDA', start: '2025-01-01', end: '2025-12-31', cursor: pages[0].page.next_cursor },
  }));
  assert.equal(other.message, 'cursor does not match the current result set; retry without a cursor');
});

test('search_symbols masks accounts, merges remote hits and hides the portfolio without read_portfolio', async (t) => {
  const full = await startHarness(t, { args: ['--caps', 'research,read_portfolio'] });
  const c = await listedClient(t, full);
  const r = await c.callTool({ name: 'search_symbols', arguments: { query: 'a', remote: true } });
  assert.notEqual(r.isError, true, JSON.stringify(r));
  assert.deepEqual(r.structuredContent.results, [
    { display: 'AAPL', kind: 'held', subtext: 'Apple Inc.', symbol: 'AAPL' },
    { display: 'IRA ****6789', kind: 'account', subtext: 'Roth IRA ****6789', symbol: 'IRA ****6789' },
    { display: 'SPY', kind: 'chart_only', subtext: 'SPDR S&P 500 ETF Trust', symbol: 'SPY' },
    { display: 'NVDA', kind: 'remote', subtext: 'NVIDIA Corporation \u00b7 NMS', symbol: 'NVDA' },
    { display: 'NVD.F', kind: 'remote', subtext: 'NVIDIA', symbol: 'NVD.F' },
  ]);

  const research = await startHarness(t, { args: ['--caps', 'research'] });
  const d = await listedClient(t, research);
  const local = await d.callTool({ name: 'search_symbols', arguments: { query: 'a', limit: 80 } });
  assert.deepEqual(local.structuredContent.results.map((x) => x.kind), ['chart_only']);
  await assert.rejects(d.callTool({ name: 'search_symbols', arguments: { query: 'a', limit: 2.5 } }),
    (e) => e.code === -32602);
});

test('while offline only stored quotes and the local index answer', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,read_portfolio', '--offline'] });
  const c = await listedClient(t, h);
  const stored = await c.callTool({ name: 'get_quote', arguments: { tickers: ['AAPL'] } });
  assert.equal(stored.structuredContent.quotes[0].last, '190.12');
  const live = refusal(await c.callTool({ name: 'get_quote', arguments: { tickers: ['AAPL', 'NVDA'] } }));
  assert.deepEqual(live, { code: 'network_offline', message: 'Vek reports the machine is offline', retryable: false });
  const local = await c.callTool({ name: 'search_symbols', arguments: { query: 'a' } });
  assert.equal(local.structuredContent.results.length, 3);
  const remote = refusal(await c.callTool({ name: 'search_symbols', arguments: { query: 'a', remote: true } }));
  assert.equal(remote.code, 'network_offline');
});

test('the notes tools save, list and delete through the note writer, audited as the agent', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'notes,read_portfolio'] });
  const c = await listedClient(t, h);

  const saved = await c.callTool({
    name: 'save_note',
    arguments: { title: 'Conformance note', body: 'text', links: [{ kind: 'security', id: 'aapl' }] },
  });
  assert.notEqual(saved.isError, true, JSON.stringify(saved));
  const note = saved.structuredContent;
  assert.equal(note.scope, 'security');
  assert.equal(note.ticker, 'AAPL');
  assert.deepEqual(note.links, [{ kind: 'security', id: 'AAPL', label: 'AAPL' }]);
  assert.equal(note.path, null); // a note created by this call has no file yet

  const listed = await c.callTool({ name: 'list_notes', arguments: { ticker: 'aapl' } });
  const ids = listed.structuredContent.notes.map((n) => n.id);
  assert.ok(ids.includes(note.id), JSON.stringify(ids));
  assert.equal(listed.structuredContent.notes.find((n) => n.id === note.id).path, 'Conformance note.md');

  const updated = await c.callTool({ name: 'save_note', arguments: { note_id: note.id, title: 'Renamed' } });
  assert.equal(updated.structuredContent.body, 'text');

  const scope = refusal(await c.callTool({ name: 'list_notes', arguments: { scope: 'Security' } }));
  assert.equal(scope.message, "invalid scope 'Security', expected one of security,account,portfolio");

  const deleted = await c.callTool({ name: 'delete_note', arguments: { note_id: note.id } });
  assert.deepEqual(deleted.structuredContent, { id: note.id, deleted: true });
  const again = refusal(await c.callTool({ name: 'delete_note', arguments: { note_id: note.id } }));
  assert.deepEqual(again, { code: 'not_found', message: `unknown user event: ${note.id}`, retryable: false });

  const audit = await c.callTool({ name: 'get_audit_log', arguments: { actor: 'agent' } });
  const actions = audit.structuredContent.entries.map((e) => e.action);
  for (const a of ['user_event.created', 'user_event.updated', 'user_event.deleted']) assert.ok(actions.includes(a), a);
});

test('a note title naming other folders is filed inside the vault under its file-name rule', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'notes'] });
  const c = await listedClient(t, h);
  for (const [title, file] of [['../../x', 'x.md'], ['a/b', 'ab.md']]) {
    const saved = await c.callTool({ name: 'save_note', arguments: { title } });
    assert.notEqual(saved.isError, true, JSON.stringify(saved));
    const listed = await c.callTool({ name: 'list_notes', arguments: {} });
    assert.equal(listed.structuredContent.notes.find((n) => n.id === saved.structuredContent.id).path, file);
    await access(join(h.dataDir, 'vault', file));
  }
  await assert.rejects(access(join(h.dataDir, '..', 'x.md')));
});

test('save_tag creates a tag with its members and delete_tag removes it', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'tags,read_portfolio'] });
  const c = await listedClient(t, h);

  const created = await c.callTool({
    name: 'save_tag',
    arguments: { name: '#Conformance', color: 'teal', add_members: ['aapl', ' nvda '] },
  });
  assert.notEqual(created.isError, true, JSON.stringify(created));
  const r = created.structuredContent;
  assert.equal(r.created, true);
  assert.deepEqual(r.tag, { id: r.tag.id, name: 'Conformance', color: 'teal', shown_color: 'teal', description: null, pinned: false, members: null });
  assert.deepEqual(r.added, ['AAPL', 'NVDA']);

  const conflict = refusal(await c.callTool({ name: 'save_tag', arguments: { name: 'conformance' } }));
  assert.deepEqual(conflict, { code: 'conflict', message: "a tag named 'Conformance' already exists", retryable: false });

  const deleted = await c.callTool({ name: 'delete_tag', arguments: { tag_id: r.tag.id } });
  assert.deepEqual(deleted.structuredContent, { id: r.tag.id, deleted: true });
  const gone = refusal(await c.callTool({ name: 'delete_tag', arguments: { tag_id: r.tag.id } }));
  assert.equal(gone.message, `no tag with id '${r.tag.id}'`);

  const audit = await c.callTool({ name: 'get_audit_log', arguments: { actor: 'agent' } });
  const actions = audit.structuredContent.entries.map((e) => e.action);
  for (const a of ['tag.create', 'tag.member.add', 'tag.delete']) assert.ok(actions.includes(a), a);
});
