// The Sync section without a display: the last-sync values, the attempt sentence and its
// colour, the resync button (disabled without credentials, inert while resyncing), the
// reconnect's stand-in, the transaction sync lines on a fixed today, and the automatic
// sync switch reaching the scheduler's flag before Save, with Discard turning it back.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/sync.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::settings {
namespace {
namespace sync_section_test {

using T = core::theme::ThemeToken;

// A text that does not parse leaves the user layer as default-built, so a slip in a case's TOML
// shows up as default values, not as a parse error.
core::config::LayeredConfig sync_user_layer(const std::string& toml) {
  core::config::LayeredConfig layers;
  if (auto u = core::config::parse_toml(toml); u.ok()) layers.user = *u;
  return layers;
}

// The action holds a reference to n, so the counter must outlive every copy of the returned
// pointer; the tests keep both in one body or declare the counter before installing the action.
SectionAction counting(int& n) {
  return std::make_shared<const std::function<void()>>([&n] { ++n; });
}

core::Date day(int y, unsigned m, unsigned d) {
  return core::Date(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
}

}  // namespace sync_section_test
using namespace sync_section_test;

// Stamps are written in UTC and shown in local time to the minute. A missing stamp reads "Never",
// while one that is present but unreadable gives a dash, so the two states stay apart.
TEST(SyncSection, LastSyncValuesAndTheAttemptSentence) {
  testing::EnvGuard env;
  // UTC0 is a zone without offset, and tzset makes the C library read it. Without both, 14:03Z
  // would print in the machine's own zone and the expected texts would hold only where that zone
  // is UTC.
  env.set("TZ", "UTC0");
  ::tzset();
  EXPECT_EQ(last_sync_label(std::nullopt), "Never");
  EXPECT_EQ(last_sync_label(std::string("2026-03-05T14:03:00Z")), "Mar 5, 2026 14:03");
  EXPECT_EQ(last_sync_label(std::string("yesterday")), "\u2014") << "an unparseable stamp shows no time";

  struct Case {
    const char* name;
    std::optional<BrokerageSyncAttempt> attempt;
    std::string sentence;
    T token;
  };
  const std::string at = "2026-03-05T09:14:00Z";
  // An attempt is given as stamp, automatic or not, error, and failures in a row. What makes it a
  // failure is that an error is present, not that it has text: the empty string still reads
  // "failed:" and takes the warning colour. A count of 0 or 1 gives the 15 minute sentence; from 2
  // on the count itself is named. An unreadable stamp is shown as it stands, unlike in the
  // last-sync label.
  const Case cases[] = {
      {"no attempt", std::nullopt, "No sync attempted yet this install.", T::TextSecondary},
      {"manual success", BrokerageSyncAttempt{at, false, std::nullopt, 0},
       "Last attempt: Mar 5, 2026 09:14 (manual), completed.", T::TextSecondary},
      {"automatic success", BrokerageSyncAttempt{at, true, std::nullopt, 0},
       "Last attempt: Mar 5, 2026 09:14 (automatic), completed.", T::TextSecondary},
      {"one failure", BrokerageSyncAttempt{at, true, std::string("The broker timed out."), 1},
       "Last attempt: Mar 5, 2026 09:14 (automatic) failed: The broker timed out. Retrying in about 15 "
       "minutes while Vek is open.",
       T::TextWarning},
      {"two in a row", BrokerageSyncAttempt{at, false, std::string("Connection disabled."), 2},
       "Last attempt: Mar 5, 2026 09:14 (manual) failed: Connection disabled. 2 attempts in a row have "
       "failed; retries continue with a longer wait each time.",
       T::TextWarning},
      {"a streak of 0 counts as one", BrokerageSyncAttempt{at, false, std::string("Timed out."), 0},
       "Last attempt: Mar 5, 2026 09:14 (manual) failed: Timed out. Retrying in about 15 minutes while Vek "
       "is "
       "open.",
       T::TextWarning},
      {"three in a row", BrokerageSyncAttempt{at, true, std::string("Timed out."), 3},
       "Last attempt: Mar 5, 2026 09:14 (automatic) failed: Timed out. 3 attempts in a row have failed; "
       "retries continue with a longer wait each time.",
       T::TextWarning},
      {"an empty error keeps both separators", BrokerageSyncAttempt{at, false, std::string(), 1},
       "Last attempt: Mar 5, 2026 09:14 (manual) failed:  Retrying in about 15 minutes while Vek is open.",
       T::TextWarning},
      {"a time that does not parse", BrokerageSyncAttempt{"last tuesday", false, std::nullopt, 0},
       "Last attempt: last tuesday (manual), completed.", T::TextSecondary},
  };
  // Sentence and colour come from two separate functions, so both are checked on the same attempt;
  // a change to one that forgets the other fails here.
  for (const Case& c : cases) {
    EXPECT_EQ(sync_status_sentence(c.attempt), c.sentence) << c.name;
    EXPECT_EQ(sync_status_token(c.attempt), c.token) << c.name;
  }
  // The C library can keep the zone it last read, so the variable is removed and read again; later
  // tests in this process would otherwise still run in UTC.
  env.set("TZ", std::nullopt);
  ::tzset();
}

// Gives each test its own reactive scope under the root, so the two signals end with the test.
// Only the signals are filled in; the tests rely on the inputs otherwise starting unconfigured and
// with no actions.
class SyncInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      in.resyncing = reactive::create_signal(false);
      in.relink_notice = reactive::create_signal(std::optional<std::string>());
    });
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  SyncInputs in;
};

TEST_F(SyncInputsTest, ResyncRunsOnlyWhenConfiguredIdleAndGiven) {
  int runs = 0;
  // The arguments are resyncing, configured and action given. Of the eight combinations only
  // false, true, true should enable the button; each of the three refusals here breaks at least
  // one of those conditions.
  EXPECT_TRUE(resync_disabled(false, false, true)) << "without credentials";
  EXPECT_TRUE(resync_disabled(true, true, true)) << "while resyncing";
  EXPECT_TRUE(resync_disabled(false, true, false)) << "without an action";
  EXPECT_FALSE(resync_disabled(false, true, true));
  EXPECT_EQ(resync_button_label(true), "Resyncing...");
  EXPECT_EQ(resync_button_label(false), "Resync SnapTrade Now");

  in.resync = counting(runs);
  // The click checks the conditions again by itself and does not count on the button being
  // disabled. The counter therefore goes 0 (not configured), 0 (already resyncing), 1 (idle), and
  // stays 1 once the action is gone.
  resync_click(in);
  EXPECT_EQ(runs, 0) << "not configured";
  in.configured = true;
  in.resyncing.set(true);
  resync_click(in);
  EXPECT_EQ(runs, 0) << "a click racing a running resync";
  in.resyncing.set(false);
  resync_click(in);
  EXPECT_EQ(runs, 1);
  // A null action must end the click before the pointer is followed; here everything else would
  // allow the run.
  in.resync = nullptr;
  resync_click(in);
  EXPECT_EQ(runs, 1);
}

// The button takes whichever action this returns, and null means there is nothing to run. Both
// counters ending at 1 shows that each call reached a different action.
TEST_F(SyncInputsTest, ReconnectFallsBackToTheConnectAction) {
  int reconnects = 0;
  int connects = 0;
  EXPECT_EQ(reconnect_or_connect(in), nullptr) << "neither: the button is disabled";
  in.connect = counting(connects);
  (*reconnect_or_connect(in))();
  // The connect action is still set at this point, so the second call also proves that reconnect
  // is preferred when both exist.
  in.reconnect = counting(reconnects);
  (*reconnect_or_connect(in))();
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(reconnects, 1);
}

TEST(SyncSection, TransactionSyncLinesOnAFixedToday) {
  // The colour depends on the distance from today, so today is passed in and fixed; with the real
  // date the two and three day cases would drift into warnings.
  const core::Date today = day(2026, 3, 10);
  struct Case {
    const char* name;
    TransactionSyncRow row;
    TransactionSyncLines lines;
  };
  // A row is account name, missing trades, synced-through date and latest activity. Against March
  // 10, March 8 is two days old and stays plain, March 7 is three days old and warns. February 28,
  // 2025 is 375 days back, which a comparison of day numbers alone (10 against 28) would get
  // wrong. A date ahead of today, or text that is no date, is shown without a warning.
  const Case cases[] = {
      {"pending",
       {"Brokerage ··1234", {}, std::nullopt, std::nullopt},
       {"Pending initial transaction sync", T::TextWarning, std::nullopt, std::nullopt}},
      {"pending with activity",
       {"Roth IRA", {}, std::nullopt, std::string("2026-03-09")},
       {"Pending initial transaction sync", T::TextWarning, std::string("Latest activity Mar 9, 2026"),
        std::nullopt}},
      {"two days",
       {"A", {}, std::string("2026-03-08"), std::nullopt},
       {"Synced through Mar 8, 2026", T::TextSecondary, std::nullopt, std::nullopt}},
      {"three days",
       {"A", {}, std::string("2026-03-07"), std::nullopt},
       {"Synced through Mar 7, 2026", T::TextWarning, std::nullopt, std::nullopt}},
      {"a year back across a month end",
       {"A", {}, std::string("2025-02-28"), std::nullopt},
       {"Synced through Feb 28, 2025", T::TextWarning, std::nullopt, std::nullopt}},
      {"ahead of today",
       {"A", {}, std::string("2026-03-12"), std::nullopt},
       {"Synced through Mar 12, 2026", T::TextSecondary, std::nullopt, std::nullopt}},
      {"not a date",
       {"A", {}, std::string("early March"), std::nullopt},
       {"Synced through early March", T::TextSecondary, std::nullopt, std::nullopt}},
      {"missing trades joined",
       {"A", {"AAPL buy 2026-02-03", "MSFT sell 2026-02-05"}, std::string("2026-03-09"), std::nullopt},
       {"Synced through Mar 9, 2026", T::TextSecondary, std::nullopt,
        std::string("Trades missing from history: AAPL buy 2026-02-03, MSFT sell 2026-02-05")}},
  };
  for (const Case& c : cases) EXPECT_EQ(transaction_sync_lines(c.row, today), c.lines) << c.name;

  // Noon UTC lies well inside March 10, and with the zone set to UTC0 the local day must be the
  // same one.
  data::ManualClock clock(std::chrono::sys_days(day(2026, 3, 10)) + std::chrono::hours(12));
  testing::EnvGuard env;
  env.set("TZ", "UTC0");
  ::tzset();
  EXPECT_EQ(local_today(clock), day(2026, 3, 10));
  env.set("TZ", std::nullopt);
  ::tzset();
}

TEST(SyncSection, SwitchValuesFallBackToTheirDefaults) {
  struct Case {
    const char* toml;
    bool auto_sync, skip;
  };
  // The two switches have opposite defaults, on for the daily sync and off for skipping the
  // review. The second case reverses both, so a reader that ignored the file would fail; in the
  // third, a string and the integer 1 are not booleans and count as unset.
  const Case cases[] = {
      {"", true, false},
      {"[sync]\nsnaptrade_auto_daily = false\n[import]\nskip_review_for_known_layouts = true\n", false, true},
      {"[sync]\nsnaptrade_auto_daily = \"daily\"\n[import]\nskip_review_for_known_layouts = 1\n", true,
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(auto_sync_on(sync_user_layer(c.toml)), c.auto_sync) << c.toml;
    EXPECT_EQ(skip_review_on(sync_user_layer(c.toml)), c.skip) << c.toml;
  }
}

TEST(SyncSection, TheAutomaticSwitchReachesTheSchedulerBeforeSaveAndDiscardTurnsItBack) {
  panic_hook::set_main_thread();
  reactive::Scope scope = reactive::Scope::root().child();
  state::AppState s = state::AppState::create_empty();
  // Shared ownership lets the follower write the same atomic that the test reads, standing in for
  // the scheduler's side.
  auto flag = std::make_shared<std::atomic<bool>>(true);
  reactive::Signal<bool> on;
  SettingsDraft draft;
  scope.run([&] {
    window::ConfigFollowers followers;
    followers.base_currency = std::make_shared<window::BaseCurrencyCell>();
    followers.daily_resync = flag;
    window::install_config_followers(s, followers);
    draft = create_draft();
    // Read untracked because only the starting value is wanted here. The same value starts the
    // signal and is given to the binding, so the two begin in agreement and nothing counts as
    // changed yet.
    const bool now = auto_sync_on(s.prefs.config.get_untracked());
    on = reactive::create_signal(now);
    bind_live_switch(draft, s.prefs.config, on, now, kAutoSyncKey);
  });
  EXPECT_TRUE(flag->load());
  // Only the switch is set; the change has to travel through the binding into the config and from
  // there through the follower to the flag, with no save in between.
  on.set(false);
  EXPECT_FALSE(flag->load()) << "previewed before Save";
  EXPECT_TRUE(has_unsaved_changes(draft));
  // Discard gets the draft and the config but not the switch, so the switch returning to true
  // shows that what the binding set up works in this direction as well.
  discard(draft, s.prefs.config);
  EXPECT_TRUE(on.get_untracked());
  EXPECT_TRUE(flag->load());
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::settings
