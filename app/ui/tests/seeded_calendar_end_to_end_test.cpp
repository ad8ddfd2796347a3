// A harness start reads the day its options name, whatever the real calendar says: the
// overview's date line shows it, and on the default day (a month after the seeded prices end)
// the Performance page's YTD chip, pressed in the window, charts the seeded year with a
// headline of its own. Both stay so on every real day, so the windows the other end-to-end
// tests open hold the same prices all year.
#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/clock.h"

namespace vek::app::testing {
namespace {
namespace seeded_calendar_end_to_end_test {

using namespace std::chrono;
using ui::test_support::pointer_click;
using ui::test_support::visible_named;
using ui::toolkit::TextLabel;

std::string shown_text(Running& app, const char* name) {
  QWidget* w = visible_named(app.window(), QString::fromUtf8(name));
  auto* label = qobject_cast<TextLabel*>(w);
  return label ? label->text().toStdString() : std::string();
}

TEST(SeededCalendarEndToEnd, TheWindowReadsTheDayTheHarnessNames) {
  struct Case {
    core::Date today;
    const char* date_line;  // how the overview starts its date line on that day
  };
  const Case cases[] = {
      {seeded_today(), "Thu Jul 30"},
      {core::Date{year{2027}, July, day{30}}, "Fri Jul 30"},
      {core::Date{year{2031}, January, day{1}}, "Wed Jan 1"},
  };
  const core::Instant real = core::now_utc();
  for (const Case& c : cases) {
    SCOPED_TRACE(core::format_date(c.today));
    {
      Harness harness(HarnessOptions{.seed = Seed::S, .today = c.today});
      EXPECT_EQ(data::local_today(), c.today);
      EXPECT_TRUE(harness
                      .run([&](Running& app) {
                        ASSERT_TRUE(app.wait_for_startup());
                        app.open(state::View::Overview);
                        EXPECT_TRUE(app.wait_until([&] {
                          return shown_text(app, "overview-date").starts_with(c.date_line);
                        })) << shown_text(app, "overview-date");
                      })
                      .clean());
    }
    // The real clock is back once the harness is gone.
    EXPECT_LT(abs(core::now_utc() - real), hours(1));
  }
}

TEST(SeededCalendarEndToEnd, YtdChartsTheSeededYearOnAnyRealDay) {
  Harness harness(Seed::M);
  ASSERT_TRUE(
      harness
          .run([&](Running& app) {
            ASSERT_TRUE(app.wait_for_startup());
            app.open(state::View::Performance);
            std::string max_headline;
            ASSERT_TRUE(app.wait_until([&] {
              max_headline = shown_text(app, "performance-headline-value");
              return shown_text(app, "performance-chart-subtitle").starts_with("All accounts \u00B7 MAX") &&
                     !max_headline.empty() && max_headline != "—";
            })) << shown_text(app, "performance-chart-subtitle");

            QWidget* chip = visible_named(app.window(), QStringLiteral("performance-range-YTD"));
            ASSERT_NE(chip, nullptr);
            pointer_click(&app.window(), ui::test_support::centre_in_window(chip));
            // The year so far ends after the seeded prices: the subtitle says where they end.
            EXPECT_TRUE(app.wait_until([&] {
              const std::string headline = shown_text(app, "performance-headline-value");
              return shown_text(app, "performance-chart-subtitle") ==
                         "All accounts \u00B7 YTD \u00B7 Data to Jun 30" &&
                     !headline.empty() && headline != "—" && headline != max_headline;
            })) << shown_text(app, "performance-chart-subtitle")
                << " · " << shown_text(app, "performance-headline-value");
          })
          .clean());
}

}  // namespace seeded_calendar_end_to_end_test
}  // namespace
}  // namespace vek::app::testing
