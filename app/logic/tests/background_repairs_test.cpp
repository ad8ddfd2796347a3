// The two repair passes that run at the start of cycles until each has once succeeded:
// the security reclassification and the name backfill.

#include <gtest/gtest.h>

#include "app/logic/services/background/backfill_names.h"
#include "app/logic/services/background/reclassify.h"
#include "app/logic/tests/background_fixture.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using testing::PhaseFixture;

// Runs the reclassification and the name backfill directly on the repository with a fake market,
// and then through run_cycle with no other phases. The fake holds the search hits and records the
// lookups in order, so the tests see which securities were asked about as well as what was
// written. Two flags on the loop, reclassified and names_backfilled, keep a finished pass from
// running again in later cycles.
SymbolHit hit(const char* symbol, const char* name, const char* type = "EQUITY") {
  return SymbolHit{symbol, name, "NMS", type};
}

struct Repairs : PhaseFixture {
  void add(const char* id, std::optional<std::string> ticker, const char* name, const char* type = "stock") {
    exec("INSERT INTO securities (id, ticker, name, security_type, currency) VALUES (?, ?, ?, ?, 'USD')",
         {id, ticker, name, type});
  }
  // Gives "name|type", or an empty string when there is no such row, so a missing security shows
  // up as a failed comparison and not as a crash.
  std::string row(const char* id) {
    auto r = lines("SELECT name, security_type FROM securities WHERE id = ?", {id});
    return r.empty() ? "" : r.front();
  }
};

TEST_F(Repairs, StocksWhoseQuoteTypeSaysOtherwiseAreRetyped) {
  add("VTI", "VTI", "Vanguard Total", "stock");
  add("AAPL", "AAPL", "Apple", "stock");
  add("QQQ", "QQQ", "Invesco QQQ", "etf");
  add("SWEEP", "SWVXX", "Schwab Value Advantage Money", "stock");
  add("NOTICK", std::nullopt, "No ticker", "stock");
  // The foreign listing comes first and says EQUITY. The second hit has to win, because its symbol
  // is the ticker itself in another letter case.
  market->hits["VTI"] = {hit("VTI.MX", "Mexico", "EQUITY"), hit("vti", "Vanguard", "ETF")};
  market->hits["AAPL"] = {hit("AAPL", "Apple Inc.", "EQUITY")};
  // This answer would make QQQ a stock if it were looked up.
  market->hits["QQQ"] = {hit("QQQ", "Invesco", "EQUITY")};

  auto changed = reclassify_stock_securities(*repo, *market);
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(*changed, 1u);
  EXPECT_EQ(row("VTI"), "Vanguard Total|etf");
  EXPECT_EQ(row("AAPL"), "Apple|stock");
  EXPECT_EQ(row("QQQ"), "Invesco QQQ|etf") << "only stocks are candidates, never retyped to stock";
  EXPECT_EQ(market->classified, (std::vector<std::string>{"VTI", "AAPL"}))
      << "cash-like and ticker-less securities are not looked up";
}

TEST_F(Repairs, NamesThatAreBlankOrRepeatTheTickerAreResolved) {
  add("AAPL", "AAPL", "aapl");
  // The stored ticker has spaces around it, and the search below is expected for the trimmed form.
  // The name is blank, which counts as missing.
  add("MSFT", " MSFT ", "  ");
  add("GOOG", "GOOG", "Alphabet");
  add("APCX", "AAPLX", "AAPLX");
  add("__benchmark_SPY__", "SPY", "SPY", "etf");
  add("CASH", "CASH", "cash");
  add("ODD", "ODD", "ODD", "other");
  add("NOTE", "NOTE", "note");
  // The first hit belongs to another listing and is passed over. The name of the second is trimmed
  // before it is written.
  market->hits["AAPL"] = {hit("AAPL.MX", "Apple Mexico"), hit("aapl", "  Apple Inc.  ")};
  market->hits["MSFT"] = {hit("MSFT", "Microsoft Corporation")};
  market->hits["AAPLX"] = {hit("AAPL.MX", "Apple Mexico"), hit("APC", "Apple Frankfurt")};
  market->hits["NOTE"] = {hit("NOTE", "note")};

  auto written = backfill_security_names(*repo, *market);
  ASSERT_TRUE(written.ok());
  // Four securities are searched for, but only the two whose name really changed are counted.
  EXPECT_EQ(*written, 2u);
  EXPECT_EQ(row("AAPL"), "Apple Inc.|stock");
  EXPECT_EQ(row("MSFT"), "Microsoft Corporation|stock");
  EXPECT_EQ(row("GOOG"), "Alphabet|stock");
  EXPECT_EQ(row("APCX"), "AAPLX|stock") << "no hit for the ticker itself";
  EXPECT_EQ(row("NOTE"), "note|stock") << "a hit that only repeats the ticker";
  EXPECT_EQ(market->searches, (std::vector<std::string>{"AAPL", "MSFT", "AAPLX", "NOTE"}))
      << "the benchmark row, cash-like and Other securities keep their names";
  for (size_t limit : market->search_limits) EXPECT_EQ(limit, kNameSearchLimit);
}

// A quit waits for the worker a cycle holds: each lookup is paced, so a pass over hundreds
// of securities must end once the runtime stops rather than go through all of them.
TEST_F(Repairs, APassEndsAtTheNextSecurityOnceTheRuntimeStops) {
  add("AAA", "AAA", "AAA");
  add("BBB", "BBB", "BBB");
  add("CCC", "CCC", "CCC");
  // The stop check comes before each lookup: after AAA the count is 1, so BBB is not asked about.
  // The backfill below stops at 2 in the same way. A stopped pass still returns success.
  ASSERT_TRUE(
      reclassify_stock_securities(*repo, *market, [&] { return market->classified.size() == 1; }).ok());
  EXPECT_EQ(market->classified, (std::vector<std::string>{"AAA"}));
  ASSERT_TRUE(backfill_security_names(*repo, *market, [&] { return market->searches.size() == 2; }).ok());
  EXPECT_EQ(market->searches, (std::vector<std::string>{"AAA", "BBB"}));
}

TEST_F(Repairs, EachPassIsMarkedDoneOnlyAfterItsListingSucceeded) {
  // The service answers (with no quote): the repairs run only once it has.
  market->unknown_is_not_network = true;
  add("VTI", "VTI", "VTI");
  market->hits["VTI"] = {hit("VTI", "Vanguard Total Stock Market ETF", "ETF")};
  // A blob where the listing reads a text name makes the listing itself fail. Both flags then stay
  // false and the next cycle tries again.
  exec("UPDATE securities SET name = X'00' WHERE id = 'VTI'");
  CyclePhases none;
  Cycle first;
  run_cycle(loop(), first, none);
  EXPECT_FALSE(loop().reclassified);
  EXPECT_FALSE(loop().names_backfilled);
  EXPECT_TRUE(market->classified.empty());

  exec("UPDATE securities SET name = 'VTI' WHERE id = 'VTI'");
  Cycle second;
  run_cycle(loop(), second, none);
  EXPECT_TRUE(loop().reclassified);
  EXPECT_TRUE(loop().names_backfilled);
  // Both passes worked on the same row within one cycle, one taking the type from the hit and the
  // other its name.
  EXPECT_EQ(row("VTI"), "Vanguard Total Stock Market ETF|etf");
  const auto lines = activity();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Reclassified 1 securities via Yahoo quoteType"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Resolved display names for 1 securities"), lines.end());

  // Done for this run: later cycles look at nothing, even after a failed search.
  Cycle third;
  run_cycle(loop(), third, none);
  // The counts are still those of the second cycle, so the third made no lookup.
  EXPECT_EQ(market->classified.size(), 1u);
  EXPECT_EQ(market->searches.size(), 1u);
}

TEST_F(Repairs, AFailedSearchSkipsTheSecurityButTheBackfillStillCountsAsDone) {
  market->unknown_is_not_network = true;
  add("AAPL", "AAPL", "AAPL");
  market->search_fails = true;
  log::Capture logs;
  CyclePhases none;
  Cycle cycle;
  run_cycle(loop(), cycle, none);
  // A failed search does not hold the flag back, unlike a failed listing. AAPL keeps its ticker as
  // its name, and later cycles of this run do not search for it again.
  EXPECT_TRUE(loop().names_backfilled);
  EXPECT_EQ(row("AAPL"), "AAPL|stock");
  EXPECT_EQ(logs.count("name backfill symbol search failed"), 1u);
}

}  // namespace
}  // namespace vek::app::background
