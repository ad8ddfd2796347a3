// The portfolio tools over a ledger longer than a list shows: 60,000 transactions whose
// opening buys are the oldest 10,000. get_performance and the cost-basis entries of
// list_holdings are those of the whole ledger, as the computations give them on the rows
// in memory; list_transactions reaches the rows past the newest 50,000 page by page.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/readonly/fx.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tools/holdings.h"
#include "agent/tools/performance.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/record.h"
#include "agent/tools/transactions.h"
#include "agent/tools/warm_up.h"
#include "core/cost_basis.h"
#include "core/valuation.h"
#include "data/repo/read_cache.h"
#include "data/tests/long_ledger.h"

namespace vek::agent::testing {
namespace {

// Checks the portfolio tools against expected results computed directly from the rows in memory.
// Each test gets its own database copy and passes it to the tool bodies through source(), whose
// clock is fixed. Two tests first prove that the newest rows alone give a different answer, so a
// tool that dropped old rows could not pass. Two more count the reads of the cache behind the
// pool, before and after a warm-up, to show what is shared and what a commit makes stale. The last
// follows cursors from page to page and compares the collected ids with a scan of the ledger.
const vek::core::Instant kLedgerNow = vek::core::parse_rfc3339("2026-01-05T12:00:00Z").value();
// Has to stay the day of kLedgerNow: some tests pass this date straight to the history calls,
// while the tool bodies are given the clock.
const vek::core::Date kLedgerToday = vek::core::parse_date("2026-01-05").value();

struct WholeLedgerTools : ::testing::Test {
  // The ledger in memory is shared by reference and only read. The database is a copy made for
  // each test, so the rows one test inserts or deletes do not reach the next.
  const vek::data::testing::LongLedger& ledger = vek::data::testing::long_ledger();
  ReadOnlyDb db{[](const std::filesystem::path& file) {
    vek::data::testing::copy_long_ledger_db("agent tools", ReadOnlyDb::make_empty, file.parent_path());
  }};
  tools::PortfolioSource source() const {
    return {db.pool(), db.folder(), [] { return kLedgerNow; }, {}};
  }

  std::span<const vek::core::Transaction> all() const { return ledger.transactions; }
  // Relies on the rows being ordered newest first and on there being at least kLedgerWindow of
  // them, since first() on a shorter span is undefined.
  std::span<const vek::core::Transaction> newest() const { return all().first(tools::kLedgerWindow); }

  std::vector<vek::core::ValuePoint> history_of(std::span<const vek::core::Transaction> transactions) const {
    vek::core::valuation::SecurityMap securities;
    for (const auto& s : ledger.securities) securities.emplace(s.id, s);
    vek::core::valuation::BarsMap bars;
    for (const auto& b : ledger.bars) bars[b.security_id].push_back(b);
    return vek::core::valuation::portfolio_value_history(ledger.holdings, transactions, securities, bars, {},
                                                         vek::core::Currency::USD);
  }
  // Each security's running basis on its last trade date up to now.
  std::map<std::string, vek::core::Decimal> basis_of(
      std::span<const vek::core::Transaction> transactions) const {
    // Keyed by the id's text, because the tool's answer carries ids as strings. A security without
    // points gets no entry, as back() needs at least one.
    std::map<std::string, vek::core::Decimal> out;
    for (const auto& [id, points] :
         vek::core::cost_basis::position_lots(transactions, {}, vek::core::Currency::USD))
      if (!points.empty()) out[id.str()] = points.back().cost_basis;
    return out;
  }
};

TEST_F(WholeLedgerTools, PerformanceReplaysEveryTransaction) {
  const auto whole = history_of(all());
  // If both histories were equal, the comparison below would also pass for a tool that replays
  // just the newest rows.
  ASSERT_NE(whole, history_of(newest()));

  auto fx = readonly::load_fx(db.pool(), db.folder());
  ASSERT_TRUE(fx.ok());
  const auto bars = tools::history_bars(db.pool(), kLedgerToday);
  ASSERT_TRUE(bars.ok());
  auto history = tools::reconstruct_performance(db.pool(), {}, *fx, *bars);
  ASSERT_TRUE(history.ok()) << history.error().message;
  EXPECT_EQ(history->values, whole);

  // The valuation series carries the running basis of the whole ledger.
  tools::GetPerformanceParams p;
  p.range = tools::RangeParam{"all", {}, {}};
  p.include = std::vector<std::string>{"valuation_series"};
  p.series = tools::SeriesPageParams{std::nullopt, 1000, std::nullopt};
  auto answer = tools::get_performance_body(source(), "SPY", p);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  ASSERT_TRUE(answer->valuation_series);
  ASSERT_FALSE(answer->valuation_series->points.empty());
  // One date is enough here, since the values were compared in full above; a series started from
  // later rows would open on a later day.
  const auto& first = answer->valuation_series->points.front();
  EXPECT_EQ(first.date, vek::core::format_date(vek::core::local_date(whole.front().at)));
}

TEST_F(WholeLedgerTools, CostBasisEntriesComeFromEveryTransaction) {
  const auto whole = basis_of(all());
  ASSERT_NE(whole, basis_of(newest()));
  tools::ListHoldingsParams p;
  p.include_lots = true;
  auto answer = tools::list_holdings_body(source(), p);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  ASSERT_EQ(answer->holdings.size(), 4u);
  for (const auto& h : answer->holdings) {
    // The lots are tested before their basis is read, so an entry lacking either stops the test
    // instead of dereferencing an empty optional.
    ASSERT_TRUE(h.lots && h.lots->computed_basis_at) << h.security_id;
    EXPECT_EQ(*h.lots->computed_basis_at, whole.at(h.security_id)) << h.security_id;
  }
}

template <class Dto>
std::string text_of(const Dto& dto) {
  std::string out;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(record::record_write(dto, out));
  return out;
}

tools::GetPerformanceParams every_view() {
  tools::GetPerformanceParams p;
  p.range = tools::RangeParam{"all", {}, {}};
  p.include = std::vector<std::string>{"returns", "metrics", "valuation_series", "benchmark"};
  return p;
}

TEST_F(WholeLedgerTools, AfterTheWarmUpTheCallsReadNothingAgainAndAQuoteKeepsTheHistory) {
  const auto repo = readonly::repository_over(db.pool());
  const auto& cache = repo.read_cache();
  // Later counts are compared as differences from this one, so reads made while setting up do not
  // matter.
  const auto before = cache.reads();
  ASSERT_TRUE(tools::warm_portfolio_reads(source(), "SPY", CancelToken{}));
  const auto warmed = cache.reads();
  EXPECT_EQ(warmed.ledger, before.ledger + 1);
  EXPECT_EQ(warmed.series, before.series + 1);

  tools::ListHoldingsParams lots;
  lots.include_lots = true;
  const auto holdings = tools::list_holdings_body(source(), lots);
  ASSERT_TRUE(holdings.ok()) << holdings.error().message;
  const auto performance = tools::get_performance_body(source(), "SPY", every_view());
  ASSERT_TRUE(performance.ok()) << performance.error().message;
  // Compares all the counters at once, so a second read of any counted kind fails, not just one of
  // the ledger.
  EXPECT_EQ(cache.reads(), warmed) << "the calls took what the warm-up kept";

  const auto history = tools::kept_performance_history(db.pool(), vek::core::Currency::USD, kLedgerToday);
  ASSERT_TRUE(history.ok());
  // A commit of a quote alone: the ledger's change count stays, so no ledger row is read
  // again and the history is the one kept.
  db.exec(
      "INSERT INTO quotes_live (security_id, ts, last, day_change, source) "
      "VALUES ('NOPE', '2026-01-05T12:00:00Z', '1', '0', 'test')");
  const auto after_quote = tools::kept_performance_history(db.pool(), vek::core::Currency::USD, kLedgerToday);
  ASSERT_TRUE(after_quote.ok());
  EXPECT_EQ(cache.reads().ledger, warmed.ledger);
  // Compares addresses, not contents: a history rebuilt with equal values would fail. The earlier
  // result is still held, so its address cannot have been reused.
  EXPECT_EQ(after_quote->get(), history->get());

  // A transaction gone: what the calls give is a fresh computation's.
  db.exec("DELETE FROM transactions WHERE id = (SELECT id FROM transactions ORDER BY trade_date LIMIT 1)");
  const auto after = tools::list_holdings_body(source(), lots);
  ASSERT_TRUE(after.ok());
  // One more ledger read in total: the delete made the kept rows stale, and the quote before it
  // added none.
  EXPECT_EQ(cache.reads().ledger, warmed.ledger + 1);
  EXPECT_NE(text_of(*after), text_of(*holdings));
  const auto rebuilt = tools::kept_performance_history(db.pool(), vek::core::Currency::USD, kLedgerToday);
  ASSERT_TRUE(rebuilt.ok());
  // Compares contents this time, since a different address alone would not show that the deleted
  // row changed the history.
  EXPECT_NE(**rebuilt, **history);
  // What a start of its own works out from the same file.
  auto pool = bridge::open_read_only_pool(db.folder() / "vek.db");
  ASSERT_TRUE(pool.ok());
  // Goes through a pool of its own, so the result does not lean on what the first pool has kept.
  const auto fresh = tools::kept_performance_history(*pool, vek::core::Currency::USD, kLedgerToday);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(**rebuilt, **fresh);
}

TEST_F(WholeLedgerTools, ACallDuringTheWarmUpSharesItsReads) {
  const auto repo = readonly::repository_over(db.pool());
  const auto& cache = repo.read_cache();
  const auto before = cache.reads();
  std::thread warm([&] { EXPECT_TRUE(tools::warm_portfolio_reads(source(), "SPY", CancelToken{})); });
  const auto performance = tools::get_performance_body(source(), "SPY", every_view());
  // The join comes before the first ASSERT: a fatal failure returns from the test, and destroying
  // a thread that is still joinable ends the process.
  warm.join();
  ASSERT_TRUE(performance.ok()) << performance.error().message;
  const auto reads = cache.reads();
  // One read in total whichever thread gets there first; two would mean that each had loaded the
  // ledger for itself.
  EXPECT_EQ(reads.ledger, before.ledger + 1);
  EXPECT_EQ(reads.series, before.series + 1);
}

// The opening buys lie past the newest 50,000 rows: one position's, paged 200 at a time,
// are every one of them, newest first, the last page without a cursor.
TEST_F(WholeLedgerTools, TheListReachesRowsPastTheNewest50000PageByPage) {
  const auto& first = ledger.transactions.back();  // the oldest: an opening buy of position 0
  // With 60,000 rows the index is 60,000 - 1 - 9,999 = 50,000, the first row past the newest
  // 50,000 and so the latest of the opening buys.
  const std::string last_opening_day = vek::core::format_date(all()[all().size() - 1 - 9'999].trade_date);
  // Ids are gathered in ledger order, newest first, which is the order the pages must give. Dates
  // are compared as text, which works because year-first dates sort by day.
  std::vector<std::string> want;
  for (const auto& t : all())
    if (t.account_id == first.account_id && t.security_id == first.security_id &&
        t.kind == vek::core::TransactionKind::Buy && vek::core::format_date(t.trade_date) <= last_opening_day)
      want.push_back(t.id.str());
  // The opening buys are split evenly over four positions: 10,000 / 4 = 2,500 ids, or thirteen
  // pages of 200 with the last half full.
  ASSERT_EQ(want.size(), vek::data::testing::kLongLedgerOpeningBuys / 4);
  // Proves that no opening buy falls inside the window: 60,000 - 10,000 leaves 50,000 newer rows.
  ASSERT_GE(all().size() - vek::data::testing::kLongLedgerOpeningBuys, tools::kLedgerWindow);

  std::string ticker;
  for (const auto& s : ledger.securities)
    if (s.id == first.security_id) ticker = s.ticker.value_or("");
  std::vector<std::string> got;
  std::optional<std::string> cursor;
  int calls = 0;
  do {
    tools::ListTransactionsParams p;
    // The filter takes the account's alias, while the expected ids were picked by the stored
    // account id.
    p.account_id = alias::account_alias(first.account_id.str());
    p.ticker = ticker;
    p.kinds = std::vector<std::string>{"buy"};
    p.end = last_opening_day;
    p.limit = 200;
    // Empty on the first pass, then the cursor of the page before; the filters stay the same
    // throughout.
    p.cursor = cursor;
    auto page = tools::list_transactions_body(db.pool(), p);
    ASSERT_TRUE(page.ok()) << page.error().message;
    for (const auto& t : page->transactions) got.push_back(t.id);
    EXPECT_EQ(page->page.truncated, page->page.next_cursor.has_value());
    cursor = page->page.next_cursor;
    // Stops a cursor that never runs out from looping forever; thirteen calls are expected.
    ASSERT_LT(++calls, 100);
  } while (cursor);
  // Comparing whole vectors catches a row skipped or repeated at a page boundary as well as a
  // wrong order.
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vek::agent::testing
