// The tool bodies as a host meets them: vek-agent-harness with its seeded portfolio,
// reached through vek-mcp by the client library, which checks every structured result
// against the tool's published output schema.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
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
  assert.equal(t3.amount, '-2.40');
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

test('the portfolio tools are refused while read_portfolio is off', async (t) => {
  const h = await startHarness(t, { args: ['--caps', 'research,notes,tags,app,charts'] });
  const c = await listedClient(t, h);
  for (const name of ['list_transactions', 'get_audit_log']) {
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
