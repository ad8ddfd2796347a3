// The bar fetch over a scripted chart source, a counting rate limiter and a manual clock.

#include <gtest/gtest.h>

#include <deque>

#include "data/repo/prices.h"
#include "data/yahoo/bar_fetch.h"
#include "log/log.h"
#include "portfolio_fixture.h"
#include "yahoo_times.h"

namespace vek::data::yahoo {
namespace {

using core::dec;
using yahoo_testing::kDay;
using yahoo_testing::kJan6;
using namespace std::chrono_literals;

// Open, high, low and close share one price. Without adjclose the adjusted close equals the close,
// as on a day with no adjustment.
ChartQuote q(int64_t ts, const char* close, const char* adjclose = nullptr, int64_t volume = 1000) {
  ChartQuote c;
  c.timestamp = ts;
  c.open = c.high = c.low = c.close = dec(close);
  c.adjclose = dec(adjclose ? adjclose : close);
  c.volume = volume;
  return c;
}

// Each call is recorded, costs `delay` on the manual clock and takes the next scripted answer. The
// deadline passed in is ignored, so a late answer reaches the client as a success and the client
// has to notice the time itself.
class ScriptedSource final : public ChartHistorySource {
 public:
  using Answer = vek::Result<std::vector<ChartQuote>, ChartHistoryError>;
  struct Request {
    std::string symbol;
    int64_t start, end;
    std::string interval;
  };
  explicit ScriptedSource(ManualClock& clock) : clock_(clock) {}

  // Answers in order; when none is left, an empty quote list.
  std::deque<Answer> answers;
  std::chrono::nanoseconds delay{0};  // how long each request takes on the clock
  std::vector<Request> requests;

  Answer chart_history(std::string_view symbol, int64_t start, int64_t end, std::string_view interval,
                       std::chrono::steady_clock::time_point) override {
    requests.push_back({std::string(symbol), start, end, std::string(interval)});
    clock_.advance(delay);
    if (answers.empty()) return std::vector<ChartQuote>{};
    Answer a = std::move(answers.front());
    answers.pop_front();
    return a;
  }

 private:
  ManualClock& clock_;
};

// Grants at once and counts, so no test waits for real time.
class CountingLimiter final : public RequestRateLimiter {
 public:
  void acquire() override { ++permits; }
  int permits = 0;
};

struct BarFetch : ::testing::Test {
  // Order matters: members are initialised from top to bottom, source dereferences clock, and
  // client takes the other three. The source keeps just a reference, so the clock must also
  // outlive it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>(*clock);
  std::shared_ptr<CountingLimiter> limiter = std::make_shared<CountingLimiter>();
  YahooClient client{YahooClientConfig{}, source, limiter, clock};
};

// The start rounds down and the end moves to the next boundary strictly above it: 172800, itself a
// midnight, becomes 259200, and in 300-second buckets 1000 to 1000 becomes 900 to 1200. Negative
// times round down too, so -1 starts at -86400, not 0. The interval's case counts, hence 1D gets
// five-minute buckets. An end before its start is aligned all the same, and bounds at the int64
// limits stay there instead of overflowing.
TEST(BarWindow, AlignsToDayOrFiveMinuteBuckets) {
  struct Case {
    const char* interval;
    int64_t start, end, aligned_start, aligned_end;
  };
  const Case cases[] = {
      {"1d", 90000, 172800, 86400, 259200},
      {"1h", 1000, 1000, 900, 1200},
      {"1D", 1000, 1000, 900, 1200},
      {"1d", -1, 0, -86400, 86400},
      {"1wk", 5, 4, 0, 86400},
      {"", 300, 599, 300, 600},
      {"3mo", INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(align_period_bounds(c.interval, c.start, c.end), std::pair(c.aligned_start, c.aligned_end))
        << c.interval << " " << c.start << " " << c.end;
}

TEST_F(BarFetch, QuotesBecomeBarsInTheServicesOrderWithGapsSplitsAndDuplicateDays) {
  // Monday and Tuesday, a gap to Friday, a 2:1 split on Friday (raw close halves, the
  // adjusted close does not), Friday again later in the day, an adjusted close of 0.
  source->answers.push_back(std::vector<ChartQuote>{
      q(kJan6 + 14 * 3600, "200", "100"), q(kJan6 + kDay + 14 * 3600, "202", "101"),
      q(kJan6 + 4 * kDay + 14 * 3600, "102", "102"), q(kJan6 + 4 * kDay + 20 * 3600, "103", "103"),
      q(kJan6 + 5 * kDay, "104", "0")});
  auto bars = fetch_bars(client, "aapl", "1d", kJan6, kJan6 + 7 * kDay);
  ASSERT_TRUE(bars.ok()) << bars.error().fmt();
  // The missing days are not filled in and the two Friday quotes are not merged.
  ASSERT_EQ(bars->size(), 5u);
  EXPECT_EQ((*bars)[0].security_id.str(), "aapl");  // the symbol as given
  EXPECT_EQ((*bars)[0].ts, core::Instant(std::chrono::seconds(kJan6 + 14 * 3600)));
  EXPECT_EQ((*bars)[0].close, dec("200"));
  EXPECT_EQ((*bars)[0].adjclose, dec("100"));
  EXPECT_EQ((*bars)[0].volume, 1000);
  EXPECT_EQ((*bars)[0].source, "yahoo");
  EXPECT_EQ((*bars)[3].close, dec("103"));
  EXPECT_FALSE((*bars)[4].adjclose.has_value());  // a zero adjusted close is not stored
  ASSERT_EQ(source->requests.size(), 1u);
  // The aligned window goes out, the one the cache key names.
  EXPECT_EQ(source->requests[0].start, kJan6);
  // The requested end is itself a day boundary, so alignment moves it from day 7 to day 8.
  EXPECT_EQ(source->requests[0].end, kJan6 + 8 * kDay);
  EXPECT_EQ(limiter->permits, 1);
}

// With 1d both windows, 9:00 to 20:00 and 17:00 to 21:00, align to the same day and share a key.
// With 1h the starts fall into different five-minute buckets, so the second call goes out. The
// interval is part of the key, so the 1d answer does not serve the 1h case.
TEST_F(BarFetch, WindowsInOneBucketShareTheCachedAnswer) {
  struct Case {
    const char* interval;
    int requests;
  };
  const Case cases[] = {{"1d", 1}, {"1h", 2}};
  for (const Case& c : cases) {
    source->requests.clear();
    limiter->permits = 0;
    source->answers.push_back(std::vector<ChartQuote>{q(kJan6, "1")});
    auto first = fetch_bars(client, "AAPL", c.interval, kJan6 + 9 * 3600, kJan6 + 20 * 3600);
    auto second = fetch_bars(client, "AAPL", c.interval, kJan6 + 17 * 3600, kJan6 + 21 * 3600);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(static_cast<int>(source->requests.size()), c.requests) << c.interval;
    EXPECT_EQ(limiter->permits, c.requests) << c.interval;  // a cached answer takes no permit
    if (c.requests == 1) {
      EXPECT_EQ(*second, *first);
    }
  }
}

TEST_F(BarFetch, AnEmptyAnswerIsCachedAndWarnedOnce) {
  log::Capture capture;
  auto first = fetch_bars(client, "DELISTED", "1d", kJan6, kJan6 + kDay);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->empty());
  // One second short of an hour the entry still serves; the 2s added further down bring its age to
  // 3601 seconds.
  clock->advance(3599s);
  auto second = fetch_bars(client, "DELISTED", "1d", kJan6, kJan6 + kDay);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(source->requests.size(), 1u);
  ASSERT_EQ(capture.count("yahoo returned 0 bars"), 1u);
  const auto records = capture.records();
  for (const auto& r : records)
    if (r.message == "yahoo returned 0 bars") {
      EXPECT_EQ(r.target, "vek_data::yahoo");
      // The warning names the window as the caller gave it; the aligned end would be a day later.
      EXPECT_EQ(r.fields,
                (std::vector<std::pair<std::string, std::string>>{{"ticker", "DELISTED"},
                                                                  {"start", std::to_string(kJan6)},
                                                                  {"end", std::to_string(kJan6 + kDay)},
                                                                  {"interval", "1d"}}));
    }
  // Past its lifetime the entry is fetched again.
  clock->advance(2s);
  ASSERT_TRUE(fetch_bars(client, "DELISTED", "1d", kJan6, kJan6 + kDay).ok());
  EXPECT_EQ(source->requests.size(), 2u);
}

// A time of -20'000'000'000 seconds, over 600 years before 1970, is inside the range a request
// accepts but outside what a bar's time can hold. It is dropped like INT64_MAX while the good
// quotes around it survive: four quotes, two skipped, two bars.
TEST_F(BarFetch, QuotesWithTimesOutsideTheInstantRangeAreSkippedAndCounted) {
  source->answers.push_back(std::vector<ChartQuote>{q(kJan6, "10"), q(INT64_MAX, "11"),
                                                    q(-20'000'000'000, "12"), q(kJan6 + kDay, "13")});
  log::Capture capture;
  auto bars = fetch_bars(client, "AAPL", "1d", kJan6, kJan6 + 2 * kDay);
  ASSERT_TRUE(bars.ok());
  ASSERT_EQ(bars->size(), 2u);
  EXPECT_EQ((*bars)[1].close, dec("13"));
  ASSERT_EQ(capture.count("skipped yahoo bars with out-of-range times"), 1u);
  for (const auto& r : capture.records()) {
    if (r.message == "skipped yahoo bars with out-of-range times") {
      EXPECT_EQ(r.fields, (std::vector<std::pair<std::string, std::string>>{
                              {"ticker", "AAPL"}, {"interval", "1d"}, {"skipped", "2"}}));
    }
  }
}

// Each case fails once and then repeats the call; two requests show that the failure left no cache
// entry. A timeout has one text whether the client finds the clock too late or the source reports
// TimedOut, whose own message is dropped. An unreadable answer is not a network error.
TEST_F(BarFetch, FailuresAreReportedAndNothingIsCached) {
  struct Case {
    const char* what;
    std::optional<ChartHistoryError> error;  // none: an answer that arrives too late
    std::chrono::nanoseconds delay;
    bool network;
    const char* message;
  };
  const Case cases[] = {
      {"late answer", std::nullopt, 16s, true, "network error: yahoo bars fetch for MSFT: request timed out"},
      {"source gave up", ChartHistoryError{ChartHistoryError::Kind::TimedOut, "deadline"}, 0s, true,
       "network error: yahoo bars fetch for MSFT: request timed out"},
      {"request failed", ChartHistoryError{ChartHistoryError::Kind::Request, "HTTP 429 Too Many Requests"},
       1s, true, "network error: yahoo bars fetch for MSFT: HTTP 429 Too Many Requests"},
      {"unreadable", ChartHistoryError{ChartHistoryError::Kind::Unreadable, "empty data set"}, 0s, false,
       "yahoo bars parse for MSFT: empty data set"},
  };
  for (const Case& c : cases) {
    source->requests.clear();
    source->delay = c.delay;
    if (c.error)
      source->answers.push_back(Err(*c.error));
    else
      source->answers.push_back(std::vector<ChartQuote>{q(kJan6, "1")});
    auto r = fetch_bars(client, "MSFT", "1d", kJan6, kJan6 + kDay);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().is<core::CoreError::Network>(), c.network) << c.what;
    EXPECT_EQ(r.error().fmt(), c.message) << c.what;
    // The next call asks again.
    source->delay = 0s;
    // No answer is scripted for this call, so it gets an empty list, which is a success and is
    // cached. Without the two-hour step below, the next case, with the same symbol and window,
    // would be served from the cache.
    ASSERT_TRUE(fetch_bars(client, "MSFT", "1d", kJan6, kJan6 + kDay).ok());
    EXPECT_EQ(source->requests.size(), 2u) << c.what;
    clock->advance(2h);  // let the successful answer expire before the next case
  }
}

// The permit is taken before the bounds are checked, so a refused window still costs one although
// the source is not asked.
TEST_F(BarFetch, AWindowOutsideTheRequestRangeFailsAfterThePermit) {
  struct Case {
    int64_t start, end;
    const char* prefix;
  };
  // The first two cases lie one second beyond an accepted edge; in the third both bounds are wrong
  // and the start is the one reported.
  const Case cases[] = {{-377705116801, 0, "invalid start timestamp: "},
                        {0, 253402300800, "invalid end timestamp: "},
                        {INT64_MIN, INT64_MAX, "invalid start timestamp: "}};
  for (const Case& c : cases) {
    const int permits = limiter->permits;
    auto r = fetch_bars(client, "AAPL", "1d", c.start, c.end);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().is<core::CoreError::InvalidInput>());
    EXPECT_TRUE(r.error().fmt().starts_with(c.prefix)) << r.error().fmt();
    EXPECT_EQ(limiter->permits, permits + 1);
  }
  EXPECT_TRUE(source->requests.empty());
  // The edges of the range are fine.
  EXPECT_TRUE(fetch_bars(client, "AAPL", "1d", -377705116800, 253402300799).ok());
}

// The limit is 1,024 entries. When a new key meets a full cache, expired entries are dropped, and
// if there are none the oldest one is.
TEST_F(BarFetch, TheCacheIsBoundedExpiredEntriesFirst) {
  // A key holds the symbol, the interval and the aligned window, so a fetch from kJan6 to kJan6 is
  // found under an end one day later.
  auto key_of = [](int i) {
    return std::string("S") + std::to_string(i) + ":1d:" + std::to_string(kJan6) + ":" +
           std::to_string(kJan6 + kDay);
  };
  // A millisecond apart, so that "oldest" is never a tie.
  auto fetch = [&](int i) {
    ASSERT_TRUE(fetch_bars(client, "S" + std::to_string(i), "1d", kJan6, kJan6).ok());
    clock->advance(1ms);
  };
  // Five entries that will have expired, then the rest of 1,024 fifty minutes later.
  for (int i = 0; i < 5; ++i) fetch(i);
  clock->advance(3000s);
  for (int i = 5; i < 1024; ++i) fetch(i);
  EXPECT_EQ(client.bar_cache().size(), 1024u);
  // The first five entries are now about 3701 seconds old and expired, the others about 701 at
  // most. The next fetch drops five and adds one: 1024 - 5 + 1 = 1020.
  clock->advance(700s);
  fetch(1024);
  EXPECT_EQ(client.bar_cache().size(), 1020u);
  EXPECT_FALSE(client.bar_cache().contains(key_of(0)));
  EXPECT_TRUE(client.bar_cache().contains(key_of(5)));

  // None expired: the single oldest goes.
  for (int i = 1025; i < 1029; ++i) fetch(i);
  EXPECT_EQ(client.bar_cache().size(), 1024u);
  // S0 to S4 are gone, so S5 is the oldest and makes way for this one.
  fetch(1029);
  EXPECT_EQ(client.bar_cache().size(), 1024u);
  EXPECT_FALSE(client.bar_cache().contains(key_of(5)));
  EXPECT_TRUE(client.bar_cache().contains(key_of(6)));
  EXPECT_TRUE(client.bar_cache().contains(key_of(1029)));
}

// Fetched bars with a gap, a split and two bars of one day go into the store as they
// come; a later fetch of the same day replaces both.
struct BarFetchIntoStore : portfolio_testing::PortfolioFixture {};

// Both day 3 bars of the first call are stored. The second fetch starts on day 3 instead of day 0,
// so it has another cache key and the source is asked again. Storing its single bar removes both
// earlier bars of that day, leaving 3 - 2 + 1 = 2 rows, and day 0 keeps its close of 200 and
// adjusted close of 100.
TEST_F(BarFetchIntoStore, DuplicateDaysAreKeptWithinOneCallAndReplacedByTheNext) {
  add_security("AAPL");
  auto clock = std::make_shared<ManualClock>();
  auto source = std::make_shared<ScriptedSource>(*clock);
  YahooClient client{YahooClientConfig{}, source, std::make_shared<CountingLimiter>(), clock};
  source->answers.push_back(std::vector<ChartQuote>{q(kJan6, "200", "100"), q(kJan6 + 3 * kDay, "101", "101"),
                                                    q(kJan6 + 3 * kDay + 6 * 3600, "102", "102")});
  auto bars = fetch_bars(client, "AAPL", "1d", kJan6, kJan6 + 4 * kDay);
  ASSERT_TRUE(bars.ok());
  ASSERT_TRUE(repo::store_bars(*repo, *bars).ok());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM prices"), 3);

  source->answers.push_back(std::vector<ChartQuote>{q(kJan6 + 3 * kDay + 21 * 3600, "103", "103")});
  auto later = fetch_bars(client, "AAPL", "1d", kJan6 + 3 * kDay, kJan6 + 4 * kDay);
  ASSERT_TRUE(later.ok());
  ASSERT_TRUE(repo::store_bars(*repo, *later).ok());
  auto recent = repo::load_recent_prices(*repo, core::SecurityId("AAPL"), 10);
  ASSERT_TRUE(recent.ok());
  ASSERT_EQ(recent->size(), 2u);
  EXPECT_EQ(recent->front().close, dec("103"));
  EXPECT_EQ(recent->back().close, dec("200"));
  EXPECT_EQ(recent->back().adjclose, dec("100"));
}

}  // namespace
}  // namespace vek::data::yahoo
