/*
 * Checks the activity list and the short texts the window shows about running work, saving,
 * syncing and exchange rates. Entries get their time from a hand-set clock, so expected times are
 * exact. The list tests push through the same free function, which stores an entry, writes a log
 * line and wakes the window, and then read the result back by snapshot or by taking what is
 * unread. The text tests call pure functions with literal inputs, two of them through tables whose
 * rows carry the expected result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/status/status_text.h"
#include "app/logic/tests/toast_fixture.h"
#include "log/log.h"

namespace vek::app {
namespace {

using namespace std::chrono_literals;
using activity::ActivityEntry;
using activity::ActivityKind;
using core::Currency;

TEST(ActivityEntries, BuildersSetStateOutcomeAndGrowingSequences) {
  data::ManualClock clock;
  const ActivityEntry running = activity::activity_entry(ActivityKind::Fetch, "Fetching AAPL", clock);
  // A running entry already carries the succeeded outcome, so the outcome alone does not say that
  // work is done; the state must be read with it.
  EXPECT_EQ(running.outcome, activity::kSucceeded);
  EXPECT_EQ(running.state, activity::kRunning);
  EXPECT_EQ(running.message, "Fetching AAPL");
  const ActivityEntry failed =
      activity::activity_entry_with_outcome(ActivityKind::Sync, activity::kFailed, "x", clock);
  EXPECT_EQ(failed.state, activity::kFinished);
  EXPECT_EQ(failed.outcome, activity::kFailed);
  // Sequences come from one counter shared by both builders, which is why entries built by
  // different functions can still be ordered.
  EXPECT_GT(failed.sequence, running.sequence);
  EXPECT_GE(running.sequence, 1u);

  // Built at the same moment on two threads: still two numbers.
  ActivityEntry a, b;
  // Each thread writes its own variable, and both are joined before the comparison, so the
  // numbering is the one thing the threads contend for. The clock is not moved in between, so the
  // times match and just the sequence tells the entries apart.
  std::thread ta([&] { a = activity::activity_entry(ActivityKind::Ui, "a", clock); });
  std::thread tb([&] { b = activity::activity_entry(ActivityKind::Ui, "b", clock); });
  ta.join();
  tb.join();
  EXPECT_NE(a.sequence, b.sequence);
  EXPECT_EQ(a.time, b.time);
}

TEST(ActivityEntries, TimeTextIsTwentyFourHourWithMidnightAsZero) {
  // Filling the fields by hand keeps the time zone out of this half of the test; it checks zero
  // padding and that hour 0 prints as 00, not 12.
  std::tm tm{};
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 5;
  EXPECT_EQ(activity::time_text(tm), "00:00:05");
  tm.tm_hour = 23;
  tm.tm_min = 59;
  tm.tm_sec = 59;
  EXPECT_EQ(activity::time_text(tm), "23:59:59");

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2026-01-02 00:07:09 UTC
  const auto midnight = std::chrono::sys_days(std::chrono::year{2026} / 1 / 2) + 7min + 9s;
  // The entry's text is local time, so the expected value holds because the zone was set to UTC
  // first: midnight plus 7 min 9 s gives 00:07:09.
  data::ManualClock clock(midnight);
  EXPECT_EQ(activity::activity_entry(ActivityKind::Ui, "m", clock).time, "00:07:09");
}

TEST(ActivityEntries, EachKindAndOutcomeLogsAtItsLevelAndTarget) {
  struct Case {
    ActivityKind kind;
    bool failed;
    log::Level level;
    std::string_view target;
  };
  // A failure of Sync, Fetch or Ui becomes an Error under vek::ui, while a failed Import stays at
  // Info under its own target. Reset warns even when it succeeded. The cast value 9 checks that a
  // kind given as a bare number still logs, here like a failed Ui line.
  const Case cases[] = {
      {ActivityKind::Sync, false, log::Level::Info, "vek::sync"},
      {ActivityKind::Fetch, false, log::Level::Info, "vek::fetch"},
      {ActivityKind::Sync, true, log::Level::Error, "vek::ui"},
      {ActivityKind::Fetch, true, log::Level::Error, "vek::ui"},
      {ActivityKind::Import, true, log::Level::Info, "vek::import"},
      {ActivityKind::Reset, false, log::Level::Warn, "vek::reset"},
      {ActivityKind::Ui, false, log::Level::Info, "vek::ui"},
      {ActivityKind::Ui, true, log::Level::Error, "vek::ui"},
      {static_cast<ActivityKind>(9), true, log::Level::Error, "vek::ui"},
  };
  for (const auto& c : cases) {
    // A new capture for each row keeps earlier lines out, so exactly one record is expected and
    // records[0] belongs to this row.
    log::Capture capture;
    activity::log_activity(c.kind, c.failed, "line");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, c.level) << static_cast<int>(c.kind) << c.failed;
    EXPECT_EQ(records[0].target, c.target) << static_cast<int>(c.kind) << c.failed;
    EXPECT_EQ(records[0].message, "line");
  }
}

TEST(ActivityList, KeepsTheNewestFiftyAndWakesTheWindowForEach) {
  auto waker = std::make_shared<testing::CountingWaker>();
  activity::ActivityList list(waker, std::make_shared<data::ManualClock>());
  log::Capture capture;
  // One push more than the list holds: 51 go in, "1" falls out, and "2" to "51" remain, oldest
  // first.
  for (int i = 1; i <= 51; ++i)
    activity::push_activity(list, ActivityKind::Fetch, activity::kSucceeded, std::to_string(i));
  const auto entries = list.snapshot();
  ASSERT_EQ(entries.size(), 50u);
  EXPECT_EQ(entries.front().message, "2");
  EXPECT_EQ(entries.back().message, "51");
  EXPECT_EQ(entries.back().state, activity::kFinished);
  // The push that drops the oldest entry wakes the window too, so the count is 51 and not the 50
  // entries kept.
  EXPECT_EQ(waker->wakes, 51);
  EXPECT_EQ(capture.count("51"), 1u);

  // The same limit applied to a plain vector: 60 entries numbered 0 to 59 leave the last fifty,
  // which start at 10.
  std::vector<ActivityEntry> window;
  for (int i = 0; i < 60; ++i) {
    ActivityEntry e;
    e.message = std::to_string(i);
    activity::append_trimmed(window, std::move(e));
  }
  ASSERT_EQ(window.size(), 50u);
  EXPECT_EQ(window.front().message, "10");
}

TEST(ActivityList, HandsOverWhatWasPushedSinceTheLastTakeOnce) {
  // The list also has to work without a waker, so a null one is passed here.
  activity::ActivityList list(nullptr, std::make_shared<data::ManualClock>());
  auto messages = [](const std::vector<ActivityEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.message);
    return out;
  };
  EXPECT_TRUE(list.take_unread().empty());
  activity::push_activity(list, ActivityKind::Sync, activity::kSucceeded, "a");
  activity::push_activity(list, ActivityKind::Sync, activity::kFailed, "b");
  // Failed and succeeded entries come out alike, in the order they were pushed.
  EXPECT_EQ(messages(list.take_unread()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(list.take_unread().empty());
  activity::push_activity(list, ActivityKind::Sync, activity::kSucceeded, "c");
  EXPECT_EQ(messages(list.take_unread()), (std::vector<std::string>{"c"}));
  EXPECT_EQ(list.snapshot().size(), 3u);  // taking leaves the list as it was

  // More than the list keeps between two takes: only the newest fifty come out.
  for (int i = 1; i <= 55; ++i)
    activity::push_activity(list, ActivityKind::Fetch, activity::kSucceeded, std::to_string(i));
  // Unread entries are bounded like the list itself: of 55 pushed since the last take, 1 to 5 are
  // lost and 6 to 55 come out.
  const auto unread = list.take_unread();
  ASSERT_EQ(unread.size(), 50u);
  EXPECT_EQ(unread.front().message, "6");
  EXPECT_EQ(unread.back().message, "55");
}

TEST(StatusTexts, SyncAndSavingLabels) {
  // A sync in progress hides the text of the last one; "Not synced" appears when nothing runs and
  // there is no earlier text.
  EXPECT_EQ(status::sync_label(true, "Synced 2 min ago"), "Syncing...");
  EXPECT_EQ(status::sync_label(false, "Synced 2 min ago"), "Synced 2 min ago");
  EXPECT_EQ(status::sync_label(false, std::nullopt), "Not synced");

  using Phase = status::SaveStatus::Phase;
  // Idle ignores the detail text, while Saved appends it after the separator even when it is
  // empty.
  EXPECT_EQ(status::saving_label({Phase::Idle, "x"}), "");
  EXPECT_EQ(status::saving_label({Phase::Saving, ""}), "Saving…");
  EXPECT_EQ(status::saving_label({Phase::Saved, "10:42"}), "Saved · 10:42");
  EXPECT_EQ(status::saving_label({Phase::Saved, ""}), "Saved · ");
  // Two conditions must both hold: the Notes view is showing and the phase is not Idle. The next
  // two checks break one condition each.
  EXPECT_TRUE(status::saving_indicator_shown(state::View::Notes, {Phase::Saved, ""}));
  EXPECT_FALSE(status::saving_indicator_shown(state::View::Overview, {Phase::Saving, ""}));
  EXPECT_FALSE(status::saving_indicator_shown(state::View::Notes, {Phase::Idle, ""}));
}

TEST(StatusTexts, ActivityGlyphsAndFailureColour) {
  using core::theme::ThemeToken;
  // The second argument steps the spinner. The expected glyphs fit a cycle of ten: 12 lands on
  // step 2 and 10 is back at step 0.
  EXPECT_EQ(status::activity_glyph(activity::kRunning, 12).text, "⠹");
  EXPECT_EQ(status::activity_glyph(activity::kRunning, 10).text, "⠋");
  EXPECT_EQ(status::activity_glyph(activity::kRunning, 0).color, ThemeToken::TextSecondary);
  EXPECT_EQ(status::activity_glyph(activity::kFinished, 3).text, "✓");
  EXPECT_EQ(status::activity_glyph(activity::kFinished, 3).color, ThemeToken::TextPositive);
  EXPECT_EQ(status::activity_glyph(activity::kStateFailed, 0).text, "✗");
  // A state passed as the bare number 7 takes the failure colour, not the finished or running one.
  EXPECT_EQ(status::activity_glyph(7, 0).color, ThemeToken::TextNegative);

  ActivityEntry e;
  e.outcome = activity::kFailed;
  e.state = activity::kRunning;
  // While the entry runs its failed outcome is ignored: it does not count as failed and still
  // shows the spinner.
  EXPECT_FALSE(status::entry_failed(e));
  EXPECT_EQ(status::entry_glyph(e, 12).text, "⠹");
  // A failure pushed as finished: its glyph says failed, as its message's colour does.
  e.state = activity::kFinished;
  EXPECT_EQ(status::entry_glyph(e, 0).text, "✗");
  EXPECT_EQ(status::entry_glyph(e, 0).color, ThemeToken::TextNegative);
  e.outcome = activity::kSucceeded;
  EXPECT_EQ(status::entry_glyph(e, 0).text, "✓");
  e.state = activity::kRunning;
  e.outcome = activity::kFailed;
  e.state = activity::kFinished;
  EXPECT_TRUE(status::entry_failed(e));
  e.outcome = activity::kSucceeded;
  EXPECT_FALSE(status::entry_failed(e));
  // The failed state is enough by itself, since the outcome here is still succeeded. Otherwise a
  // failure needs both the finished state and the failed outcome.
  e.state = activity::kStateFailed;
  EXPECT_TRUE(status::entry_failed(e));
}

TEST(StatusTexts, ExchangeRateNotice) {
  using std::chrono::day;
  using std::chrono::year;
  using std::chrono::year_month_day;
  // Rate ages are counted from this fixed day, so the table does not depend on when the test runs.
  const year_month_day today = year{2026} / 3 / 10;
  struct Case {
    const char* name;
    status::FxStatus fx;
    bool shown;
    bool warning;
    std::string text;
  };
  // The base currency is left out of the listed ones, and with nothing to convert the notice is
  // hidden. Age is in whole days: 10 March minus 7 March gives "3d", while a date ahead of today
  // reads "today". Refreshing comes before missing, as its row also names EUR as missing, and
  // missing comes before the date. The warning flag is separate from visibility: the first row is
  // hidden yet still warns.
  const Case cases[] = {
      {"base only", {{Currency::USD}, {Currency::EUR}, std::nullopt, true, Currency::USD}, false, true, ""},
      {"no base, one currency", {{Currency::EUR}, {}, std::nullopt, false, std::nullopt}, false, false, ""},
      {"no base, two",
       {{Currency::USD, Currency::EUR}, {}, std::nullopt, false, std::nullopt},
       true,
       false,
       "● FX USD, EUR"},
      {"current today",
       {{Currency::USD, Currency::EUR}, {}, today, false, Currency::EUR},
       true,
       false,
       "● FX USD · today"},
      {"three days old",
       {{Currency::USD, Currency::EUR}, {}, year{2026} / 3 / 7, false, Currency::EUR},
       true,
       false,
       "● FX USD · 3d"},
      {"future date",
       {{Currency::USD, Currency::EUR}, {}, year{2026} / 3 / 12, false, Currency::EUR},
       true,
       false,
       "● FX USD · today"},
      {"no date",
       {{Currency::USD, Currency::EUR}, {}, std::nullopt, false, Currency::EUR},
       true,
       false,
       "● FX USD"},
      {"order, base left out",
       {{Currency::USD, Currency::EUR, Currency::GBP}, {}, std::nullopt, false, Currency::USD},
       true,
       false,
       "● FX EUR, GBP"},
      {"refreshing wins",
       {{Currency::USD, Currency::EUR}, {Currency::EUR}, std::nullopt, true, Currency::USD},
       true,
       true,
       "● FX refreshing"},
      {"missing",
       {{Currency::USD, Currency::EUR, Currency::JPY},
        {Currency::EUR, Currency::JPY},
        today,
        false,
        Currency::USD},
       true,
       true,
       "● FX missing: EUR, JPY"},
  };
  for (const auto& c : cases) {
    const auto n = status::fx_notice(c.fx, today);
    EXPECT_EQ(n.shown, c.shown) << c.name;
    EXPECT_EQ(n.warning, c.warning) << c.name;
    EXPECT_EQ(n.text, c.text) << c.name;
    // A hidden notice keeps its tooltip.
    EXPECT_FALSE(n.tooltip.empty()) << c.name;
  }
  // Index 9 is the "missing" row, the last of the table; adding or moving rows above it changes
  // which tooltip this compares.
  EXPECT_EQ(status::fx_notice(cases[9].fx, today).tooltip,
            "No exchange rate yet for these currencies; their value is left out of portfolio totals.");
}

}  // namespace
}  // namespace vek::app
