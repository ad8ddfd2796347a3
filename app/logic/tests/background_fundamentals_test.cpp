// The fundamentals refresh: which symbols are synced in which order, eight a cycle, and
// what a cycle leaves behind against Yahoo's time series on loopback.

#include <gtest/gtest.h>

#include "app/logic/services/background/fundamentals_refresh.h"
#include "app/logic/tests/background_fixture.h"
#include "app/logic/tests/background_yahoo_fake.h"
#include "log/log.h"

namespace vek::app::background {
namespace {

using namespace std::chrono_literals;
using testing::PhaseFixture;

// The same instant the fixture's clock starts at.
const core::Instant kNow = core::Instant(testing::monday_1500_utc());

// A stored row last fetched `age` before kNow, so the age limits can be written directly as
// durations.
data::repo::FundamentalsMeta meta(const char* symbol, const char* coverage, std::chrono::seconds age) {
  return {symbol, coverage, kNow - age};
}

// Symbols without a stored row come first in alphabetical order, then the aged ones from the
// oldest on, until eight are taken.
TEST(DueFundamentals, NeverSyncedFirstThenTheOldestAgedEightInAll) {
  using Meta = std::vector<data::repo::FundamentalsMeta>;
  struct Case {
    const char* what;
    std::set<std::string> symbols;
    Meta stored;
    std::vector<std::string> due;
  };
  // In the mixed case three new symbols leave five places: S9, at 8 days 9 hours, goes first and
  // S5 last, while S0 to S4 have to wait. In the age case exactly 3 or 7 days is not yet due but
  // one second more is, and FULL-7D1S precedes NONE-3D1S because it is older.
  const Case cases[] = {
      {"ten never synced: the eight alphabetically first",
       {"J", "I", "H", "G", "F", "E", "D", "C", "B", "AB"},
       {},
       {"AB", "B", "C", "D", "E", "F", "G", "H"}},
      {"a prefix sorts first", {"ABC", "AB"}, {}, {"AB", "ABC"}},
      {"three never synced, then the five oldest of ten aged",
       {"N1", "N2", "N3", "S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"},
       {meta("S0", "full", 8 * 24h + 0h), meta("S1", "full", 8 * 24h + 1h), meta("S2", "full", 8 * 24h + 2h),
        meta("S3", "full", 8 * 24h + 3h), meta("S4", "full", 8 * 24h + 4h), meta("S5", "full", 8 * 24h + 5h),
        meta("S6", "full", 8 * 24h + 6h), meta("S7", "full", 8 * 24h + 7h), meta("S8", "full", 8 * 24h + 8h),
        meta("S9", "full", 8 * 24h + 9h)},
       {"N1", "N2", "N3", "S9", "S8", "S7", "S6", "S5"}},
      {"age limits: 3 days for none, 7 for the rest, the limit itself not aged",
       {"NONE-3D1S", "NONE-3D", "PARTIAL-6D", "FULL-7D", "FULL-7D1S"},
       {meta("NONE-3D1S", "none", 3 * 24h + 1s), meta("NONE-3D", "none", 3 * 24h),
        meta("PARTIAL-6D", "partial", 6 * 24h), meta("FULL-7D", "full", 7 * 24h),
        meta("FULL-7D1S", "full", 7 * 24h + 1s)},
       {"FULL-7D1S", "NONE-3D1S"}},
      {"stored symbols are matched upper-cased", {"AAPL"}, {meta("aapl", "full", 1h)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(due_fundamentals(c.symbols, c.stored, kNow), c.due);
  }
}

struct Fundamentals : PhaseFixture {
  void SetUp() override {
    PhaseFixture::SetUp();
    // Points the loop at the fake service and gives it the fixture's clock, which makes the stored
    // fetch times exact.
    loop().fundamentals = yahoo.fundamentals(clock);
  }
  std::vector<std::string> stored() {
    return lines("SELECT symbol, coverage, fetched_at FROM fundamentals_meta ORDER BY symbol");
  }
  testing::FakeYahooServices yahoo;
};

// The list holds ten entries but nine symbols, since aapl and AAPL are one. The first call takes
// eight in alphabetical order, which leaves MSFT for the second.
TEST_F(Fundamentals, EachUpperCasedSymbolOnceEightACycle) {
  Cycle cycle;
  cycle.quote_list = {"aapl", "AAPL", "msft"};
  for (const char* t : {"J", "I", "H", "G", "F", "E", "D"}) cycle.quote_list.push_back(t);
  refresh_fundamentals(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix),
            (std::vector<std::string>{"AAPL", "D", "E", "F", "G", "H", "I", "J"}));
  EXPECT_EQ(activity(), (std::vector<std::string>{"Refreshed fundamentals for 8 security(ies)"}));
  EXPECT_EQ(bg->handle.activity->snapshot().back().kind, activity::ActivityKind::Fetch);

  // Moves time so that MSFT's row gets its own timestamp, while the eight others stay far below
  // their age limit.
  clock->advance(5min);
  refresh_fundamentals(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix).back(), "MSFT");
  // The fake's log covers the whole test: eight requests from the first call plus one.
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix).size(), 9u);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], "AAPL|full|2026-03-16T15:00:00+00:00");
  EXPECT_EQ(rows[8], "MSFT|full|2026-03-16T15:05:00+00:00");

  refresh_fundamentals(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix).size(), 9u) << "nothing aged yet";
}

TEST_F(Fundamentals, FailuresAreRetriedAndOfflineCyclesSyncNothing) {
  Cycle cycle;
  cycle.quote_list = {"AAPL", "BAD"};
  // Both symbols fail on the server's side; the cycle itself is not marked offline.
  yahoo.series("AAPL", testing::status_answer(500));
  yahoo.series("BAD", testing::status_answer(500));
  log::Capture logs;
  refresh_fundamentals(loop(), cycle);
  EXPECT_EQ(logs.count("fundamentals fetch failed"), 2u);
  EXPECT_EQ(logs.count("fundamentals refresh cycle ended with errors"), 1u);
  EXPECT_TRUE(activity().empty());
  // No row is written for a failure, so both symbols still count as never synced and are due again
  // at once, without waiting for an age limit.
  EXPECT_TRUE(stored().empty());

  cycle.offline = true;
  refresh_fundamentals(loop(), cycle);
  // Still the two requests from before: an offline cycle returns without asking, even though both
  // symbols are due.
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix).size(), 2u);

  cycle.offline = false;
  // Only AAPL recovers. BAD is asked again and fails again, which brings the total to four
  // requests with one stored row.
  yahoo.series("AAPL", data::testing::answer_text(testing::two_years_of_revenue()));
  refresh_fundamentals(loop(), cycle);
  EXPECT_EQ(yahoo.asked(testing::kSeriesPrefix).size(), 4u) << "both asked again";
  EXPECT_EQ(stored(), std::vector<std::string>{"AAPL|full|2026-03-16T15:00:00+00:00"});
  // The line counts the symbols that were synced, not the two that were tried.
  EXPECT_EQ(activity(), (std::vector<std::string>{"Refreshed fundamentals for 1 security(ies)"}));
}

}  // namespace
}  // namespace vek::app::background
