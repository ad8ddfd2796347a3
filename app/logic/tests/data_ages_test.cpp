// Every age in days the window shows counts the same days: a rate dated one day and a
// quote or a fetch taken on that day read one age, whichever corner shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/logic/kit/status/status_text.h"
#include "app/logic/pages/holdings/holdings_table.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/pages/security/research_texts.h"
#include "core/data_age.h"
#include "core/tests/time_helpers.h"
#include "data/clock.h"

namespace vek::app {
namespace {

using namespace std::chrono;

::testing::AssertionResult ends_with(const std::string& text, const std::string& end) {
  if (text.ends_with(end)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" does not end in \"" << end << "\"";
}

TEST(DataAges, ARateAndAQuoteOfOneDayReadOneAgeEverywhere) {
  struct Case {
    const char* tz;
    sys_seconds now;
    sys_seconds taken;    // the quote's and the fetch's moment
    year_month_day rate;  // the rate's date
    int64_t days;
  };
  const sys_days jan4 = sys_days{year{2027} / 1 / 4};
  const Case cases[] = {
      // 187 days and 21.5 hours, but taken on June 30th: 188 calendar days ago, as the rate.
      {"UTC0", jan4 + 17h + 30min, sys_days{year{2026} / 6 / 30} + 20h, year{2026} / 6 / 30, 188},
      // A day and a half: taken the day before yesterday.
      {"UTC0", jan4 + 1h, sys_days{year{2027} / 1 / 2} + 13h, year{2027} / 1 / 2, 2},
      // The local dates count: an hour east, 23:30 UTC is already the next day.
      {"UTC-1", jan4 - 30min, sys_days{year{2027} / 1 / 2} + 22h, year{2027} / 1 / 2, 2},
  };
  for (const Case& c : cases) {
    const core::time_testing::ZoneForTest zone(c.tz);
    const std::string d = std::to_string(c.days) + "d";
    EXPECT_EQ(core::days_old(core::Instant(c.taken), core::Instant(c.now)), c.days) << c.tz;
    EXPECT_EQ(core::days_old(c.rate, core::calendar_date(core::Instant(c.now))), c.days) << c.tz;

    status::FxStatus fx;
    fx.currencies = {core::Currency::USD, core::Currency::EUR};
    fx.base = core::Currency::USD;
    fx.as_of = c.rate;
    EXPECT_TRUE(ends_with(status::fx_notice(fx, core::calendar_date(core::Instant(c.now))).text, " · " + d))
        << c.tz;

    const std::string stamp = core::format_rfc3339_z(core::Instant(c.taken));
    EXPECT_TRUE(ends_with(overview_grid::date_line_text(c.now, stamp), " · quotes as of " + d + " ago"))
        << c.tz;
    EXPECT_EQ(holdings::relative_age(stamp, c.now), d + " ago") << c.tz;
    data::ManualClock clock(c.now);
    EXPECT_EQ(security::as_of_age_text(clock, core::Instant(c.taken)), "as of " + d + " ago") << c.tz;
  }
}

}  // namespace
}  // namespace vek::app
