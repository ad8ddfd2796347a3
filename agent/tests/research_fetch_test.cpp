// The company research fetch over stored overviews of several ages and the canned
// research source: what is served from storage, what costs a token, the fallbacks, and
// at most four fetches at once.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "agent/readonly/market.h"
#include "agent/tests/company_research.h"
#include "agent/tests/fake_research.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/session_harness.h"
#include "agent/tools/research_fetch.h"
#include "data/clock.h"

namespace vek::agent::testing {
namespace {

using namespace std::chrono_literals;
using tools::OverviewOutcome;

// The fixed present from which the age of each stored copy is measured. It is separate from the
// manual clock, which drives the token bucket.
core::Instant fetch_now() { return *core::parse_rfc3339("2026-06-01T12:00:00Z"); }

// The name doubles as a marker: "stored" for a database row and "live" for an answer of the
// source, so the results show where each overview came from.
core::CompanyOverview named_overview(const std::string& symbol, const std::string& name,
                                     core::Instant fetched_at) {
  core::CompanyOverview o;
  o.symbol = symbol;
  o.name = name;
  o.fetched_at = fetched_at;
  return o;
}

struct FetchBed {
  ReadOnlyDb db;
  // Declared before the budget because members are set up in this order and the budget's
  // initializer uses the clock. Nothing here moves it forward, so the bucket does not refill and
  // token counts are exact.
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<RateBucket> budget;
  std::shared_ptr<FakeResearch> source;

  explicit FetchBed(uint32_t per_minute = kResearchPerMinute)
      : budget(std::make_shared<RateBucket>(clock, kResearchBurst, per_minute)) {
    const core::Instant now = fetch_now();
    // FRESH lies one minute inside the one-day limit and DAY exactly on it. BAD is inserted as raw
    // SQL because its JSON breaks off after the key; it is twelve hours old, so its age is not
    // what rules it out.
    db.exec_all({overview_row(named_overview("FRESH", "stored", now - 23h - 59min)),
                 overview_row(named_overview("DAY", "stored", now - 24h)),
                 overview_row(named_overview("OLD", "stored", now - 72h)),
                 overview_row(named_overview("HOUR", "stored", now - 1h)),
                 overview_row(named_overview("AAPL", "stored", now - 1h)),
                 "INSERT INTO security_overview (symbol, fetched_at, payload_json) VALUES ('BAD', "
                 "'2026-06-01T00:00:00Z', '{\"symbol\":')"});
    // BAD has no canned answer, so fetching it gives an error. The live aapl is keyed in lower
    // case while its stored row is AAPL, which lets a test see which spelling is used where.
    FakeResearch::Canned canned;
    for (const char* s : {"DAY", "NEW", "aapl", "OLD", "HOUR", "L1", "L2", "L3", "L4", "L5", "L6"})
      canned.overviews[s] = named_overview(s, "live", now);
    source = std::make_shared<FakeResearch>(std::move(canned));
  }
  tools::ResearchScope scope(bool limited = true) const {
    tools::ResearchScope s;
    s.pool = db.pool();
    s.source = source;
    // Without a budget the scope charges no tokens.
    if (limited) s.budget = budget;
    s.now = fetch_now;
    return s;
  }
};

// Turns the callback into a plain return value. The callback holds the promise by reference, and
// f.get() keeps this function from returning before the promise is set.
AgentResult<std::vector<OverviewOutcome>> fetch(const tools::ResearchScope& scope,
                                                std::vector<std::string> tickers, bool refresh = false) {
  std::promise<AgentResult<std::vector<OverviewOutcome>>> p;
  auto f = p.get_future();
  tools::research_fetch(scope, std::move(tickers), refresh, CancelToken{},
                        [&](AgentResult<std::vector<OverviewOutcome>> r) { p.set_value(std::move(r)); });
  EXPECT_EQ(f.wait_for(kDeadline), std::future_status::ready);
  return f.get();
}

// "ticker: name" or "ticker: name stale" for an overview, "ticker: !message" for an error.
std::vector<std::string> shown(const std::vector<OverviewOutcome>& outcomes) {
  std::vector<std::string> out;
  for (const auto& o : outcomes)
    out.push_back(o.ticker + ": " +
                  (o.result ? o.result->overview.name + (o.result->stale ? " stale" : "")
                            : "!" + o.result.error().message));
  return out;
}

TEST(ResearchFetch, StoredCopiesTokensAndFallbacks) {
  struct Case {
    const char* name;
    std::vector<std::string> tickers;
    bool refresh = false;
    bool exhausted = false;
    bool failing = false;
    std::vector<std::string> want;
    size_t fetches = 0;
  };
  // The refused HOUR copy is not stale because it is an hour old, while OLD, at 72 hours, is past
  // the day and is marked. Outcomes carry the ticker as asked, so aapl stays lower case even when
  // the AAPL row answers.
  const std::vector<Case> cases = {
      {"a copy 23 h 59 min old is served", {"FRESH"}, false, false, false, {"FRESH: stored"}, 0},
      {"a copy exactly a day old is fetched", {"DAY"}, false, false, false, {"DAY: live"}, 1},
      {"refresh with a refusing budget gives the stored copy, not stale",
       {"HOUR"},
       true,
       true,
       false,
       {"HOUR: stored"},
       0},
      {"a failed fetch falls back to a copy three days old, stale",
       {"OLD"},
       false,
       false,
       true,
       {"OLD: stored stale"},
       1},
      {"aapl is looked up under AAPL", {"aapl"}, false, false, false, {"aapl: stored"}, 0},
      {"and fetched as aapl on refresh", {"aapl"}, true, false, false, {"aapl: live"}, 1},
      {"an undecodable payload counts as no copy",
       {"BAD"},
       false,
       false,
       false,
       {"BAD: !yahoo overview empty for BAD"},
       1},
      {"a ticker twice is read, charged and fetched twice",
       {"NEW", "NEW"},
       false,
       false,
       false,
       {"NEW: live", "NEW: live"},
       2},
      {"nothing asked, nothing done", {}, false, false, false, {}, 0},
  };
  for (const auto& c : cases) {
    // A new bed for each case, so fetch counts and tokens start afresh.
    FetchBed bed;
    // try_take gives back an empty value when it takes a token and a wait when it refuses, so the
    // loop ends at the first refusal.
    if (c.exhausted)
      while (!bed.budget->try_take()) {}
    if (c.failing) bed.source->fail_with(AgentError{"network error: boom", true, ErrorCode::UpstreamError});
    auto out = fetch(bed.scope(), c.tickers, c.refresh);
    ASSERT_TRUE(out) << c.name << ": " << out.error().message;
    EXPECT_EQ(shown(*out), c.want) << c.name;
    EXPECT_EQ(bed.source->counts().overviews, c.fetches) << c.name;
    // One token for each fetch, a failed one included; a stored copy costs none. An exhausted case
    // is left out because its bucket was drained beforehand.
    if (!c.exhausted) {
      EXPECT_EQ(bed.budget->tokens(), double(kResearchBurst - c.fetches)) << c.name;
    }
  }
}

TEST(ResearchFetch, ARefusedTokenFailsOnlyTheTickerWithoutACopy) {
  FetchBed bed(25);  // an empty bucket waits 2.4 s
  while (!bed.budget->try_take()) {}
  auto out = fetch(bed.scope(), {"NEW", "FRESH", "OLD"});
  ASSERT_TRUE(out);
  // 60 s over 25 tokens is 2.4 s, which the message rounds up to 3. FRESH needs no token, and OLD
  // falls back to its old copy.
  EXPECT_EQ(shown(*out), (std::vector<std::string>{"NEW: !research rate limit exceeded, retry after 3s",
                                                   "FRESH: stored", "OLD: stored stale"}));
  EXPECT_EQ(out->at(0).result.error().code, ErrorCode::RateLimited);
  EXPECT_EQ(bed.source->counts().overviews, 0u);

  // The limit counts entries, not distinct tickers, and applies even though AAPL has a fresh copy.
  // It fails the whole call instead of single tickers.
  auto many = fetch(bed.scope(), std::vector<std::string>(21, "AAPL"));
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error(), AgentError::invalid_params("at most 20 tickers per call, got 21"));
}

TEST(ResearchFetch, ALiveCopyIsNotStored) {
  FetchBed bed;
  auto out = fetch(bed.scope(), {"DAY", "NEW"});
  ASSERT_TRUE(out);
  EXPECT_EQ(shown(*out), (std::vector<std::string>{"DAY: live", "NEW: live"}));
  // The row read back still holds the old copy, so a later call for DAY would fetch and be charged
  // again.
  auto day = readonly::get_overview(bed.db.pool(), "DAY");
  ASSERT_TRUE(day);
  EXPECT_EQ((*day)->name, "stored");
  EXPECT_EQ(*readonly::get_overview(bed.db.pool(), "NEW"), std::nullopt);
}

TEST(ResearchFetch, AtMostFourFetchesRunAtOnceAndOutcomesKeepTheirOrder) {
  FetchBed bed;
  bed.source->hold(true);
  // The fetch helper would wait for the answer, so the promise is set up by hand to look at the
  // state in between.
  std::promise<AgentResult<std::vector<OverviewOutcome>>> p;
  auto f = p.get_future();
  // No budget here, so what holds back the fifth fetch is the limit on fetches at once and not a
  // missing token.
  tools::research_fetch(bed.scope(false), {"L1", "L2", "L3", "L4", "L5", "L6", "FRESH"}, false, CancelToken{},
                        [&](AgentResult<std::vector<OverviewOutcome>> r) { p.set_value(std::move(r)); });
  EXPECT_EQ(bed.source->counts().overviews, 4u);
  bed.source->release();  // the first four answer; the fifth and sixth start
  EXPECT_EQ(bed.source->counts().overviews, 6u);
  // The callback has not run although five outcomes are known by now: it gets the full list once,
  // not partial results.
  EXPECT_EQ(f.wait_for(0s), std::future_status::timeout);
  bed.source->release();
  ASSERT_EQ(f.wait_for(kDeadline), std::future_status::ready);
  auto out = f.get();
  ASSERT_TRUE(out);
  // FRESH needed no fetch yet stays last, since outcomes follow the order asked and not the order
  // of completion.
  EXPECT_EQ(shown(*out), (std::vector<std::string>{"L1: live", "L2: live", "L3: live", "L4: live", "L5: live",
                                                   "L6: live", "FRESH: stored"}));
  EXPECT_EQ(bed.source->counts().most_open, 4u);
}

}  // namespace
}  // namespace vek::agent::testing
