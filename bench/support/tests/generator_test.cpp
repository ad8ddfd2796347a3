// The benchmark portfolios: the same seed gives the same portfolio, the shapes hold,
// the log never sells what is not held, and a portfolio goes into a fresh database
// through the stores and reads back as written, notes, tags, quotes and company research
// included.
#include <gtest/gtest.h>

#include <map>

#include <set>

#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/fundamentals/comps.h"
#include "core/lots.h"
#include "data/repo/fundamentals.h"
#include "data/repo/holdings.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/notes.h"
#include "data/repo/overviews.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"

namespace vek::bench {
namespace {

// Two runs with the default seed must agree part by part, which fails as soon as the generator
// depends on the clock or on an unstable order. For the other seed one differing part is enough,
// and the transaction log is the one compared.
TEST(BenchPortfolio, SameSeedSamePortfolioOtherSeedAnother) {
  const Portfolio a = generate(Size::S), b = generate(Size::S), c = generate(Size::S, 66);
  EXPECT_EQ(a.transactions, b.transactions);
  EXPECT_EQ(a.bars, b.bars);
  EXPECT_EQ(a.holdings, b.holdings);
  EXPECT_EQ(a.notes, b.notes);
  EXPECT_EQ(a.quotes, b.quotes);
  EXPECT_NE(a.transactions, c.transactions);
}

// The bounds leave the generator some room. The log may be 5% off 2,000 rows, and the bar count
// must exceed 20 * 260 * 3 = 15,600, where five full years for 20 securities would be about
// 26,000.
TEST(BenchPortfolio, SmallShapeAndMixHold) {
  const Portfolio p = generate(Size::S);
  EXPECT_EQ(p.accounts.size(), 1u);
  EXPECT_EQ(p.securities.size(), 20u);
  EXPECT_GE(p.transactions.size(), 1'900u);
  EXPECT_LE(p.transactions.size(), 2'100u);
  std::map<core::TransactionKind, int> kinds;
  // A kind that never occurs reads back as 0 from the map in the loop below and fails there, so a
  // missing kind cannot go unnoticed.
  for (const auto& t : p.transactions) ++kinds[t.kind];
  for (auto k : {core::TransactionKind::Buy, core::TransactionKind::Sell, core::TransactionKind::Dividend,
                 core::TransactionKind::Transfer})
    EXPECT_GT(kinds[k], 20) << core::key(k);
  // Weekdays over five years for each listed security, exchange rates for three currencies.
  EXPECT_GT(p.bar_count(), 20u * 260u * 3u);
  // One rate per currency and date makes the count a multiple of three. Zero rows would pass this
  // as well, so the next check is needed with it.
  EXPECT_EQ(p.fx.size() % 3, 0u);
  EXPECT_FALSE(p.fx.empty());
}

// Replays the log into a running quantity per account and security, then compares the end state
// with the generated holdings.
TEST(BenchPortfolio, LogNeverSellsBeyondThePositionAndLeavesTheHoldings) {
  const Portfolio p = generate(Size::S);
  std::map<std::pair<std::string, std::string>, core::Decimal> held;
  // In the ledger's order: within a day buys, the split, shares in, sells, shares out.
  for (const core::Transaction* row : core::lots::transaction_order(p.transactions)) {
    const core::Transaction& t = *row;
    core::Decimal& q = held[{t.account_id.str(), t.security_id.str()}];
    // Transfers carry their sign, so shares out are added as a negative quantity. A split
    // multiplies, which is why the order within a day matters: 10 held, 5 bought and then a split
    // of 2 gives 30, while the split first would give 25. Kinds such as dividends leave the
    // quantity alone.
    switch (t.kind) {
      case core::TransactionKind::Buy: q += t.quantity; break;
      case core::TransactionKind::Sell: q -= t.quantity; break;
      case core::TransactionKind::Transfer: q += t.quantity; break;
      case core::TransactionKind::Split: q *= t.quantity; break;
      default: break;
    }
    // Checked after every row and not just at the end: selling 10 before buying 10 also ends at 0,
    // but passes through -10.
    ASSERT_FALSE(q.is_negative()) << t.id.str();
  }
  // A position sold down to zero stays in the map but has no holding, so only positive ones are
  // counted. The count catches a position without a holding, and the loop after it a holding with
  // the wrong quantity.
  size_t positive = 0;
  for (const auto& [key, q] : held) positive += q.is_positive() ? 1 : 0;
  EXPECT_EQ(p.holdings.size(), positive);
  for (const auto& h : p.holdings) EXPECT_EQ((held[{h.account_id.str(), h.security_id.str()}]), h.quantity);
}

// Each holding is what the ledger derives from its own rows, shares and open lots' cost, so
// the first write to an account re-derives nothing; M and L hold splits with buys on their day.
TEST(BenchPortfolio, HoldingsAreWhatTheLedgerDerives) {
  for (const Size size : {Size::S, Size::M, Size::L}) {
    SCOPED_TRACE(size_name(size));
    const Portfolio p = generate(size);
    std::map<std::pair<std::string, std::string>, std::vector<core::Transaction>> rows;
    // Appending keeps the log's order within each account and security, the unit for which
    // ledger_position derives one position.
    for (const auto& t : p.transactions) rows[{t.account_id.str(), t.security_id.str()}].push_back(t);
    size_t open = 0;
    for (const auto& [key, own] : rows) {
      const core::lots::LedgerPosition derived = core::lots::ledger_position(own);
      ASSERT_TRUE(derived.complete) << key.first << " " << key.second;
      open += derived.quantity.is_positive() ? 1 : 0;
    }
    EXPECT_EQ(p.holdings.size(), open);
    for (const auto& h : p.holdings) {
      // A holding without any transactions would get an empty list here and so be compared with a
      // position derived from no rows.
      const core::lots::LedgerPosition derived =
          core::lots::ledger_position(rows[{h.account_id.str(), h.security_id.str()}]);
      EXPECT_EQ(h.quantity, derived.quantity) << h.id.str();
      EXPECT_EQ(h.cost_basis.amount, derived.cost_basis) << h.id.str();
    }
  }
  // The second half repeats the check on a stored database. built gives this test a copy of its
  // own, so the call below may write to it without touching what other tests read.
  auto db = TempDatabase::built(Size::M);
  ASSERT_TRUE(db.ok()) << db.error().fmt();
  const Portfolio m = generate(Size::M);
  std::vector<core::AccountId> accounts;
  for (const auto& a : m.accounts) accounts.push_back(a.id);
  // Runs the ledger's own update over all accounts at once. If the generator's shares or cost
  // differed from the ledger's, this would rewrite holdings, and the count of changes would not be
  // 0.
  auto changed = (*db)->repo().with_transaction(
      [&](data::sql::Connection& conn) { return data::repo::follow_ledger_positions_on(conn, accounts); });
  ASSERT_TRUE(changed.ok()) << changed.error().fmt();
  EXPECT_EQ(changed->changed, 0u);
  auto after = data::repo::list_holdings((*db)->repo());
  ASSERT_TRUE(after.ok());
  std::map<std::string, core::Holding> written;
  for (const auto& h : m.holdings) written.emplace(h.id.str(), h);
  for (const auto& h : *after) {
    const auto it = written.find(h.id.str());
    // Reports the unknown holding and moves on, since the comparisons below would dereference the
    // end iterator.
    if (it == written.end()) {
      ADD_FAILURE() << "not generated: " << h.id.str();
      continue;
    }
    // The rows were listed after the update, so this compares what the ledger left in the database
    // with what was generated, cost included.
    EXPECT_EQ(h.quantity, it->second.quantity) << h.id.str();
    EXPECT_EQ(h.cost_basis, it->second.cost_basis) << h.id.str() << " " << h.cost_basis.amount.to_string()
                                                   << " " << it->second.cost_basis.amount.to_string();
  }
}

// Starts from open and not from seeded or built, so that write_portfolio itself runs here and its
// error is shown if it fails.
TEST(BenchPortfolio, WritesThroughTheStoresIntoAFreshDatabase) {
  const Portfolio p = generate(Size::S);
  auto db = TempDatabase::open();
  ASSERT_TRUE(db.ok()) << db.error().fmt();
  auto written = write_portfolio((*db)->repo(), p);
  ASSERT_TRUE(written.ok()) << written.error().fmt();

  auto holdings = data::repo::list_holdings((*db)->repo());
  ASSERT_TRUE(holdings.ok());
  EXPECT_EQ(holdings->size(), p.holdings.size());
  // Size S has a single account, so the list for that one account must be the whole log.
  auto txns = data::repo::list_transactions_for_account((*db)->repo(), p.accounts.front().id);
  ASSERT_TRUE(txns.ok());
  EXPECT_EQ(txns->size(), p.transactions.size());
  std::vector<core::SecurityId> ids;
  for (const auto& s : p.securities) ids.push_back(s.id);
  // The limit lies well above the roughly 26,000 bars that 20 securities have over five years of
  // weekdays, so it cannot cut the series short and spoil the count.
  auto bars = data::repo::load_price_series((*db)->repo(), ids, 100'000);
  ASSERT_TRUE(bars.ok());
  size_t n = 0;
  for (const auto& [id, series] : *bars) n += series.size();
  EXPECT_EQ(n, p.bar_count());

  // What the user adds by hand reads back through the same stores.
  EXPECT_FALSE(p.notes.empty());
  auto notes = data::repo::list_user_events((*db)->repo());
  ASSERT_TRUE(notes.ok());
  EXPECT_EQ(notes->size(), p.notes.size());
  // Links are summed over all notes because the number of notes alone would still match if their
  // links had been lost.
  size_t links = 0, stored_links = 0;
  for (const auto& note : p.notes) links += note.links.size();
  for (const auto& note : *notes) stored_links += note.links.size();
  EXPECT_EQ(stored_links, links);
  auto quotes = data::repo::list_live_quotes((*db)->repo());
  ASSERT_TRUE(quotes.ok());
  EXPECT_EQ(quotes->size(), p.quotes.size());
  auto tags = data::repo::list_tags((*db)->repo());
  ASSERT_TRUE(tags.ok());
  EXPECT_EQ(tags->size(), p.tags.size() + 1);  // and the starter tag of every new database
}

// The seed test does not compare research, so its repeatability is checked here, along with the
// references inside it: related symbols, accession numbers and the facts symbol must all lead to
// something in the same portfolio.
TEST(BenchPortfolio, CompanyResearchCoversEverySecurityFromItsOwnUniverse) {
  const Portfolio p = generate(Size::S), again = generate(Size::S);
  const Research& r = p.research;
  EXPECT_EQ(r.overviews, again.research.overviews);
  EXPECT_EQ(r.earlier, again.research.earlier);
  EXPECT_EQ(r.periods, again.research.periods);
  ASSERT_EQ(r.overviews.size(), p.securities.size());
  // Three earlier fetches and the latest make four snapshots for each security, the number the
  // read-back test expects in the snapshot tables.
  EXPECT_EQ(r.earlier.size(), 3 * p.securities.size());

  std::set<std::string> universe;
  for (const auto& s : p.securities) universe.insert(s.id.str());
  for (const auto& o : r.overviews) {
    EXPECT_TRUE(o.estimates && o.ownership && o.short_interest && o.earnings) << o.symbol;
    EXPECT_FALSE(o.institutions.empty());
    EXPECT_FALSE(o.insider_holders.empty());
    ASSERT_FALSE(o.related.empty());
    for (const auto& rel : o.related) EXPECT_TRUE(universe.count(rel.symbol)) << rel.symbol;
  }
  std::set<std::pair<core::PeriodFreq, core::PeriodSource>> kinds;
  std::set<std::string> accessions;
  for (const auto& f : r.filings) accessions.insert(f.accession);
  for (const auto& fp : r.periods) {
    kinds.insert({fp.freq, fp.source});
    // Compares two conditions, so it fails both for an Edgar period without an accession number
    // and for a period of another source that has one.
    EXPECT_EQ(fp.accession.has_value(), fp.source == core::PeriodSource::Edgar);
    if (fp.accession) {
      EXPECT_TRUE(accessions.count(*fp.accession)) << *fp.accession;
    }
  }
  // Two frequencies times two sources give four pairs, so each source must appear with both annual
  // and quarterly periods.
  EXPECT_EQ(kinds.size(), 4U);
  EXPECT_TRUE(universe.count(r.facts_symbol));
  // The facts symbol must be among the holdings too; being in the universe is not enough, as a
  // security can be listed without being held.
  bool facts_held = false;
  for (const auto& h : p.holdings) facts_held = facts_held || h.security_id.str() == r.facts_symbol;
  EXPECT_TRUE(facts_held);
}

// Rates are fractions per year: revenue going from 100 to 133.1 in three years is a rate of 0.10,
// since 1.1 cubed is 1.331.
TEST(BenchPortfolio, EachCompanysRevenueGrowsAtItsOwnRate) {
  const Portfolio p = generate(Size::S);
  core::PeriodsByTicker periods;
  std::vector<std::string> tickers;
  for (const auto& fp : p.research.periods) periods[fp.symbol].push_back(fp);
  for (const auto& s : p.securities) tickers.push_back(s.id.str());
  core::MetricValues growth = core::comps_input::build_growth("", tickers, periods);
  const auto& rates = growth[core::ScatterMetric::RevCagr3y];
  // A company with too little history to compute a rate would be missing from the result, so equal
  // sizes mean that every ticker got one.
  ASSERT_EQ(rates.size(), tickers.size());
  std::set<core::Decimal> distinct;
  for (const auto& [ticker, rate] : rates) {
    EXPECT_GE(rate, core::dec("-0.13")) << ticker;
    EXPECT_LE(rate, core::dec("0.36")) << ticker;
    distinct.insert(rate);
  }
  // A flat history would put every company at 0 on a growth axis.
  EXPECT_GT(distinct.size(), tickers.size() / 2);
  EXPECT_EQ(growth[core::ScatterMetric::RevYoy].size(), tickers.size());
}

TEST(BenchPortfolio, ResearchReadsBackWithHistoriesAndOneCompanyFromRealFacts) {
  const Portfolio p = generate(Size::S);
  auto db = TempDatabase::open();
  ASSERT_TRUE(db.ok()) << db.error().fmt();
  // Without the document the company would keep its synthetic periods and the accession checks
  // further down would fail, so a build that does not name it stops here with a clearer reason.
  ASSERT_FALSE(facts_fixture_path().empty());
  auto written = write_portfolio((*db)->repo(), p);
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  data::SqliteRepository& repo = (*db)->repo();
  const std::string& facts = p.research.facts_symbol;

  auto overview = data::repo::get_overview(repo, facts);
  ASSERT_TRUE(overview.ok() && overview->has_value());
  for (const auto& o : p.research.overviews)
    if (o.symbol == facts) {
      EXPECT_EQ(**overview, o);  // the latest fetch, not an earlier one
    }

  // The real company's annual periods, with its own accession numbers.
  auto annual = data::repo::list_fundamental_periods(repo, facts, core::PeriodFreq::Annual);
  ASSERT_TRUE(annual.ok());
  ASSERT_GT(annual->size(), 3U);
  // Every annual row must be a real one. A single synthetic period left beside them would show
  // that the writer had merged the lists instead of replacing one.
  for (const auto& fp : *annual) {
    EXPECT_EQ(fp.source, core::PeriodSource::Edgar);
    ASSERT_TRUE(fp.accession);
    // An accession number starts with a CIK padded to ten digits, so the generated facts_cik
    // 1640147 appears as 0001640147.
    EXPECT_TRUE(fp.accession->starts_with("0001640147-")) << *fp.accession;
  }
  auto filings = data::repo::list_filings(repo, facts);
  ASSERT_TRUE(filings.ok());
  ASSERT_FALSE(filings->empty());
  EXPECT_EQ(filings->front().cik, p.research.facts_cik);
  // Compares neighbours, newest first; equal dates are allowed because several filings can share a
  // day.
  for (size_t i = 1; i < filings->size(); ++i)
    EXPECT_GE((*filings)[i - 1].filing_date, (*filings)[i].filing_date);

  // A synthetic company of the other source has periods and no filings.
  const std::string other = p.securities[3].id.str();
  auto quarterly = data::repo::list_fundamental_periods(repo, other, core::PeriodFreq::Quarterly);
  ASSERT_TRUE(quarterly.ok());
  // Twelve quarters are three years of history, all kept, and the first row shows that they come
  // from the source without filings.
  EXPECT_EQ(quarterly->size(), 12U);
  EXPECT_EQ(quarterly->front().source, core::PeriodSource::Yahoo);

  auto conn = repo.connection();
  ASSERT_TRUE(conn.ok());
  // Holder snapshots have a row per holder, so distinct report dates are counted to get the number
  // of fetches; short interest has one row per fetch and is counted directly. Both must give 3
  // earlier + 1 latest = 4, which also shows that the later fetches did not overwrite the earlier
  // ones.
  auto reports =
      (*conn)->query("SELECT COUNT(DISTINCT report_date) FROM holder_snapshots WHERE symbol = ?", {other});
  auto shorts = (*conn)->query("SELECT COUNT(*) FROM short_interest_snapshots WHERE symbol = ?", {other});
  ASSERT_TRUE(reports.ok() && shorts.ok());
  EXPECT_EQ(*reports->at(0).at(0).integer(), 4);
  EXPECT_EQ(*shorts->at(0).at(0).integer(), 4);
}

}  // namespace
}  // namespace vek::bench
