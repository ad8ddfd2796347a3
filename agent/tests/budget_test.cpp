// The research budget on a manual clock, the selector resolution and the text forms of
// result values.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "agent/rate.h"
#include "agent/selectors/resolve.h"
#include "agent/tools/record.h"
#include "data/clock.h"

namespace vek::agent {
namespace {

using namespace std::chrono_literals;

// The bucket runs on a clock that moves when a test advances it, so waits come out exact without
// sleeping. `clock` must stay declared before `bucket`: members are initialised in declaration
// order, and the bucket is built from the pointer.
struct BucketBed {
  std::shared_ptr<vek::data::ManualClock> clock = std::make_shared<vek::data::ManualClock>();
  RateBucket bucket{clock, kResearchBurst, kResearchPerMinute};
};

TEST(ResearchBudget, FiveAtOnceThenOneEveryTwoSeconds) {
  BucketBed b;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.bucket.try_take(), std::nullopt) << i;
  auto wait = b.bucket.try_take();
  ASSERT_TRUE(wait);
  // At 30 tokens a minute one token takes 60 / 30 = 2 s, and the fifth take left the bucket empty.
  EXPECT_EQ(*wait, 2s);
  EXPECT_EQ(rate_limited(*wait).message, "research rate limit exceeded, retry after 2s");
  // Waiting the time it names is enough.
  b.clock->advance(*wait);
  EXPECT_EQ(b.bucket.try_take(), std::nullopt);
}

TEST(ResearchBudget, HalfATokenLeftMeansASecondsWait) {
  BucketBed b;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(b.bucket.try_take(), std::nullopt);
  b.clock->advance(1s);  // half a token at 30 a minute
  auto wait = b.bucket.try_take();
  ASSERT_TRUE(wait);
  // The missing half token arrives at half a token a second, so the wait is 1 s and not the full 2
  // s.
  EXPECT_EQ(*wait, 1s);
  EXPECT_EQ(rate_limited(*wait).message, "research rate limit exceeded, retry after 1s");
}

TEST(ResearchBudget, RefusalsTakeNothingAndReportShrinkingWaits) {
  BucketBed b;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(b.bucket.try_take(), std::nullopt);
  auto first = b.bucket.try_take();
  b.clock->advance(300ms);
  auto second = b.bucket.try_take();
  ASSERT_TRUE(first && second);
  // The waits are 2 s and 1.7 s. Had the first refusal taken a token or restarted the refill, the
  // second would not be exactly the elapsed 300 ms shorter.
  EXPECT_EQ(*first - *second, 300ms);
  // 0.2 s rounds up to a whole second.
  EXPECT_EQ(rate_limited(200ms).message, "research rate limit exceeded, retry after 1s");
  // A wait that is already whole stays as it is; rounding up must not turn 3 s into 4 s.
  EXPECT_EQ(rate_limited(3s).message, "research rate limit exceeded, retry after 3s");
}

TEST(ResearchBudget, NeverHoldsMoreThanItsCapacity) {
  BucketBed b;
  ASSERT_EQ(b.bucket.try_take(), std::nullopt);
  // A day at 30 a minute would bring 43200 tokens; the cap cuts that to five, so the sixth take
  // below is refused.
  b.clock->advance(24h);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.bucket.try_take(), std::nullopt) << i;
  EXPECT_TRUE(b.bucket.try_take());
  EXPECT_LE(b.bucket.tokens(), 5.0);
}

TEST(ResearchBudget, SessionsSharingTheBucketShareItsTokens) {
  // Two sessions of one server start hold the same bucket; concurrent takers never get
  // more than the five tokens between them.
  BucketBed b;
  std::atomic<int> granted{0};
  std::vector<std::thread> sessions;
  for (int s = 0; s < 2; ++s)
    sessions.emplace_back([&] {
      // Twenty attempts compete for five tokens, and with the clock standing still no refill can
      // add a sixth grant.
      for (int i = 0; i < 10; ++i)
        if (!b.bucket.try_take()) ++granted;
    });
  // The threads use `b` and `granted` by reference, so they are joined before the count is read
  // and before either goes out of scope.
  for (auto& t : sessions) t.join();
  EXPECT_EQ(granted.load(), 5);
}

TEST(Selectors, ResolveAgainstTheVocabulary) {
  using Names = std::vector<std::string>;
  struct Case {
    std::string_view tool;
    std::optional<Names> requested;
    std::vector<std::string_view> selection;  // empty: refused with `error`
    std::string_view error;
  };
  // Absent and empty requests both give the tool's default selection. A request comes back without
  // duplicates and in vocabulary order: related, profile, related becomes profile, related.
  // Matching is exact, so a capital or a leading space is refused, and the error names the first
  // unknown value, `bogus` and not `worse`.
  const Case cases[] = {
      {"get_company", std::nullopt, {"profile"}, ""},
      {"get_company", Names{}, {"profile"}, ""},
      {"get_performance", std::nullopt, {"returns", "metrics"}, ""},
      {"list_filings", std::nullopt, {"annual", "quarterly", "current", "proxy", "other"}, ""},
      {"get_company", Names{"related", "profile", "related"}, {"profile", "related"}, ""},
      {"get_company",
       Names{"Profile"},
       {},
       "unknown sections value 'Profile'; accepted: profile, estimates, ownership, related, in_portfolio"},
      {"get_portfolio",
       Names{"summary", "bogus", "worse"},
       {},
       "unknown include value 'bogus'; accepted: summary, accounts, tags"},
      {"compare_companies",
       Names{" growth"},
       {},
       "unknown templates value ' growth'; accepted: trading_multiples, growth, profitability, leverage"},
  };
  for (const Case& c : cases) {
    const ParamVocabulary* row = find_vocabulary(c.tool);
    ASSERT_NE(row, nullptr) << c.tool;
    auto got = selectors::resolve(*row, c.requested);
    if (c.selection.empty()) {
      ASSERT_FALSE(got) << c.tool;
      EXPECT_EQ(got.error().code, ErrorCode::InvalidParams);
      EXPECT_FALSE(got.error().retryable);
      EXPECT_EQ(got.error().message, c.error);
    } else {
      ASSERT_TRUE(got) << c.tool << ": " << got.error().message;
      EXPECT_EQ(*got, c.selection) << c.tool;
    }
  }
}

TEST(ResultTexts, InstantsDecimalsDatesAndFloats) {
  using namespace std::chrono;
  const core::Instant base = sys_days{year{2026} / 3 / 14} + hours(9) + minutes(30);
  struct InstantCase {
    core::Instant t;
    std::string_view text;
  };
  // The fraction has zero, three, six or nine digits, the shortest group that holds the value: 120
  // ms gives `.120` and 5 us gives `.000005`.
  for (const InstantCase& c : {
           InstantCase{base, "2026-03-14T09:30:00+00:00"},
           InstantCase{base + milliseconds(120), "2026-03-14T09:30:00.120+00:00"},
           InstantCase{base + microseconds(5), "2026-03-14T09:30:00.000005+00:00"},
           InstantCase{base + nanoseconds(7), "2026-03-14T09:30:00.000000007+00:00"},
       })
    EXPECT_EQ(record::instant_text(c.t), c.text);

  struct DecimalCase {
    std::string_view in;
    std::string_view text;
  };
  // The scale of the input survives, so `0.00` does not shrink to `0`, and the last digit of a
  // very long fraction is kept.
  for (const DecimalCase& c :
       {DecimalCase{"0.00", "0.00"}, DecimalCase{"-12.50", "-12.50"}, DecimalCase{"1234567.8", "1234567.8"},
        DecimalCase{"100", "100"},
        DecimalCase{"0.0000000000000000000000000001", "0.0000000000000000000000000001"}}) {
    auto d = core::Decimal::parse(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(record::decimal_text(*d), c.text) << c.in;
  }
  EXPECT_EQ(record::date_text(year{2026} / 2 / 3), "2026-02-03");

  struct FloatCase {
    double v;
    std::optional<std::string_view> text;
  };
  // The text is plain digits without an exponent, negative zero loses its sign, and NaN and
  // infinity have no text at all.
  for (const FloatCase& c :
       {FloatCase{0.1, "0.1"}, FloatCase{-2.5, "-2.5"}, FloatCase{1e21, "1000000000000000000000"},
        FloatCase{1.5e-7, "0.00000015"}, FloatCase{0.0, "0"}, FloatCase{-0.0, "0"}, FloatCase{100.0, "100"},
        FloatCase{std::nan(""), std::nullopt}, FloatCase{HUGE_VAL, std::nullopt}}) {
    auto got = record::float_text(c.v);
    EXPECT_EQ(got.has_value(), c.text.has_value()) << c.v;
    if (got && c.text) {
      EXPECT_EQ(*got, *c.text) << c.v;
    }
  }
}

}  // namespace
}  // namespace vek::agent
