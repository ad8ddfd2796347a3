// The settings start-up reads before the window exists: the start-up state and what it
// means, the agent switches with their one-time writes, the window's own flags, and the
// registered brokerage user handed to the window.
#include <gtest/gtest.h>

#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/startup/startup_settings.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/mailbox/flow_notices.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"

namespace vek::app::jobs {
namespace {

// The readers run against a real settings table, with the runtime, repository, mailbox and waker
// that WriteJobs provides. `settings()` sorts by key, so expected rows have to be written in key
// order.
class StartupReads : public testing::WriteJobs {
 protected:
  void set(const std::string& key, const std::string& value) {
    ASSERT_TRUE(data::repo::set_setting(*repo, key, value).ok());
  }
  std::vector<std::string> settings() { return lines("SELECT key, value FROM settings ORDER BY key"); }
};

TEST_F(StartupReads, AnEmptyTableMeansAFirstStartWithEncryptionOn) {
  const StartupState s = load_startup_state(runtime->handle(), *repo);
  for (const SettingRead* r :
       {&s.onboarding_completed, &s.onboarding_step, &s.last_yahoo_at, &s.last_snaptrade_at,
        &s.last_elapsed_ms, &s.last_at, &s.encryption_enabled, &s.demo_seeded}) {
    // A missing row is a successful read without a value, which is kept apart from a read that
    // failed.
    ASSERT_TRUE(r->ok());
    EXPECT_FALSE(r->value().has_value());
  }
  EXPECT_FALSE(s.onboarding_done());
  EXPECT_TRUE(s.encryption_on());
  EXPECT_FALSE(s.demo());
  EXPECT_TRUE(s.first_start());
  EXPECT_EQ(s.last_sync_text(core::Date{}), std::nullopt);
  EXPECT_EQ(s.last_startup_line(), std::nullopt);
}

// The readings differ by key. Encryption goes off only for the exact text "false", so "FALSE"
// leaves it on. For onboarding_completed and demo_seeded a row is enough, even "no" or an empty
// one. A last_at of blanks counts as no earlier start, and an unknown step such as "elsewhere" is
// not resumed.
TEST_F(StartupReads, StoredTextsReadAsTheStartUpUsesThem) {
  const struct {
    std::string key, value;
    std::function<bool(const StartupState&)> holds;
  } cases[] = {
      {"encryption_enabled", "FALSE", [](const StartupState& s) { return s.encryption_on(); }},
      {"encryption_enabled", "false", [](const StartupState& s) { return !s.encryption_on(); }},
      {"startup.last_at", "   ", [](const StartupState& s) { return s.first_start(); }},
      {"startup.last_at", "2026-03-01T08:00:00Z", [](const StartupState& s) { return !s.first_start(); }},
      {"onboarding_completed", "no", [](const StartupState& s) { return s.onboarding_done(); }},
      {"demo_seeded", "", [](const StartupState& s) { return s.demo(); }},
      {"onboarding_step", "connect",
       [](const StartupState& s) {
         return s.resumed_onboarding_step(true) == "connect" && !s.resumed_onboarding_step(false);
       }},
      {"onboarding_step", "elsewhere",
       [](const StartupState& s) { return !s.resumed_onboarding_step(true); }},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM settings");
    set(c.key, c.value);
    EXPECT_TRUE(c.holds(load_startup_state(runtime->handle(), *repo))) << c.key << " = '" << c.value << "'";
  }
  set("onboarding_step", "tour");
  set("onboarding_completed", "true");
  // Once onboarding is completed, a stored step no longer counts.
  EXPECT_EQ(load_startup_state(runtime->handle(), *repo).resumed_onboarding_step(true), std::nullopt);
}

TEST_F(StartupReads, TheLastSyncIsTheLaterReadableTime) {
  // Written as the status bar writes it after a sync, in local time.
  const core::Date today = std::chrono::year{2026} / 3 / 3;
  const auto shown = [&](std::string_view rfc3339) {
    return window::last_sync_label_text(core::parse_rfc3339(rfc3339).value(), today);
  };
  const std::string march2 = shown("2026-03-02T09:30:00Z");
  // Two readable times give the later one, and an unreadable text gives way to a readable time.
  // With two unreadable texts nothing is shown, but one alone is shown as it stands: "yesterday"
  // becomes "Last sync: yesterday".
  const struct {
    std::optional<std::string> yahoo, brokerage, shown;
  } cases[] = {
      {"2026-03-01T08:00:00Z", "2026-03-02T09:30:00Z", march2},
      {"2026-03-03T08:00:00Z", "2026-03-02T09:30:00Z", shown("2026-03-03T08:00:00Z")},
      {"yesterday", "2026-03-02T09:30:00Z", march2},
      {std::nullopt, "2026-03-02T09:30:00Z", march2},
      {"soon", "later", std::nullopt},
      {std::nullopt, "yesterday", "Last sync: yesterday"},
      {"2026-03-02T09:30:00Z", std::nullopt, march2},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    StartupState s;
    if (c.yahoo) s.last_yahoo_at = c.yahoo;
    if (c.brokerage) s.last_snaptrade_at = c.brokerage;
    EXPECT_EQ(s.last_sync_text(today), c.shown)
        << c.yahoo.value_or("-") << " / " << c.brokerage.value_or("-");
  }
  StartupState s;
  s.last_elapsed_ms = std::optional<std::string>("812");
  s.last_at = std::optional<std::string>("2026-03-05T09:14:00Z");
  // The startup's day as a person reads dates, never "2026-03-05".
  const std::string line = s.last_startup_line().value_or("");
  EXPECT_EQ(line, "812 ms — " + window::local_timestamp_text(
                                    std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                        core::parse_rfc3339("2026-03-05T09:14:00Z").value())));
  // The local time zone can move 09:14 UTC to a neighbouring day but not out of 2026, so looking
  // for the year works anywhere.
  EXPECT_TRUE(line.find(", 2026 ") != std::string::npos) << line;
  EXPECT_EQ(line.find("2026-03"), std::string::npos) << line;
}

TEST_F(StartupReads, AFailedReadLeavesTheOthers) {
  set("demo_seeded", "1");
  set("encryption_enabled", "false");
  // Results come back in the order of these keys, one for each, which is why index 0 below is
  // demo_seeded.
  std::vector<std::string_view> keys = {"demo_seeded", "encryption_enabled"};
  // Renaming the table away makes the reads fail but keeps its rows, so the same two keys can be
  // read again once the name is restored.
  exec("ALTER TABLE settings RENAME TO settings_gone");
  auto failed = read_settings_together(runtime->handle(), *repo, keys);
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_FALSE(failed[0].ok());
  exec("ALTER TABLE settings_gone RENAME TO settings");
  auto read = read_settings_together(runtime->handle(), *repo, keys);
  EXPECT_EQ(setting_text(read[0]), "1");
  EXPECT_EQ(setting_text(read[1]), "false");
  // A failed read counts as no row.
  StartupState s;
  // The stored text is "false", yet the failed read leaves encryption on: an error must not switch
  // it off.
  s.encryption_enabled = failed[1];
  EXPECT_TRUE(s.encryption_on());
}

// Resolving can write to the table, so each case checks both the switches and the rows left
// behind. Defaults are written when access is on and no capability has a row; a single stored one,
// even "false", stops them. An old agent.cap.ui row becomes agent.cap.app, unless that key has its
// own row, which then wins and leaves the old row in place. With nothing stored, defaults_pending
// is set and no row is written.
TEST_F(StartupReads, AgentSwitchesResolveWithTheirOneTimeWrites) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const struct {
    std::string name;
    Rows stored;
    AgentSwitches expected;
    std::vector<std::string> after;
  } cases[] = {
      {"nothing stored", {}, {.defaults_pending = true}, {}},
      {"access on, no capability: only what reads",
       {{"agent.enabled", "true"}},
       {.enabled = true, .read_portfolio = true, .research = true},
       {"agent.cap.app|false", "agent.cap.notes|false", "agent.cap.read_portfolio|true",
        "agent.cap.research|true", "agent.cap.tags|false", "agent.enabled|true"}},
      {"one capability stored",
       {{"agent.enabled", "true"}, {"agent.cap.notes", "false"}},
       {.enabled = true},
       {"agent.cap.notes|false", "agent.enabled|true"}},
      {"old app key", {{"agent.cap.ui", "true"}}, {.app = true}, {"agent.cap.app|true"}},
      {"both app keys",
       {{"agent.cap.app", "false"}, {"agent.cap.ui", "true"}},
       {},
       {"agent.cap.app|false", "agent.cap.ui|true"}},
      {"only the exact text is on",
       {{"agent.enabled", "True"}, {"agent.cap.research", "1"}, {"agent.cap.tags", "true"}},
       {.tags = true},
       {"agent.cap.research|1", "agent.cap.tags|true", "agent.enabled|True"}},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM settings");
    for (const auto& [k, v] : c.stored) set(k, v);
    const auto values = load_agent_settings(runtime->handle(), *repo);
    EXPECT_EQ(resolve_agent_switches(runtime->handle(), *repo, values), c.expected) << c.name;
    EXPECT_EQ(settings(), c.after) << c.name;
  }
}

TEST_F(StartupReads, TheSkillsExportStateIsReadTogether) {
  set("agent.skills.export_dir", "/srv/skills");
  auto [folder, version] = read_skills_export_state(runtime->handle(), *repo);
  EXPECT_EQ(setting_text(folder), "/srv/skills");
  ASSERT_TRUE(version.ok());
  // No version was stored, so this read succeeds without a value while the folder beside it has
  // one.
  EXPECT_EQ(*version, std::nullopt);
}

TEST_F(StartupReads, WindowFlagsAreOnOnlyForTheExactText) {
  set("performance.metrics_minimized", "TRUE");
  set("performance.widgets_visible", "true");
  set("chart.rail.tools_collapsed", "true");
  set("chart.legend_hidden", "yes");
  set("performance.widget_selected", "returns");
  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    auto s = state::AppState::create_empty();
    // Starting from true shows that a stored text other than "true" turns the flag off: "yes" ends
    // as false. With a start of false the check could pass without the row being applied.
    s.chart.legend_hidden.set(true);
    // Without a row the window's value stays.
    s.chart.drawings_rail_collapsed.set(true);
    s.layout.performance_trades_chart.set(true);
    const auto texts = startup::apply_window_settings(
        s, read_settings_together(runtime->handle(), *repo, startup::kWindowSettingKeys));
    EXPECT_FALSE(s.layout.performance_metrics_minimized.get_untracked());
    EXPECT_TRUE(s.layout.performance_widgets_visible.get_untracked());
    EXPECT_TRUE(s.layout.performance_trades_chart.get_untracked());
    EXPECT_TRUE(s.chart.drawings_rail_collapsed.get_untracked());
    EXPECT_TRUE(s.chart.tools_rail_collapsed.get_untracked());
    EXPECT_FALSE(s.chart.legend_hidden.get_untracked());
    // Settings that are not flags come back to the caller as stored text, and a key without a row
    // as no value.
    EXPECT_EQ(texts.widget_selected, "returns");
    EXPECT_EQ(texts.widget_timeframes, std::nullopt);
  });
  scope.dispose();
}

TEST_F(StartupReads, TheRegisteredBrokerageUserReachesTheWindow) {
  load_snaptrade_user_id(env);
  // Without a registered user nothing is posted and the window is not woken.
  EXPECT_FALSE(box().brokerage_user.pending());
  EXPECT_EQ(waker->wakes.load(), 0);

  ASSERT_TRUE(data::repo::upsert_snaptrade_user(*repo, {"user-7", "keychain:snaptrade", {}}).ok());
  load_snaptrade_user_id(env);
  // One post gives one wake; the call before the user existed added none, so the count is exactly
  // 1.
  EXPECT_EQ(waker->wakes.load(), 1);
  // The drain hands it to the window's signal.
  auto scope = reactive::Scope::root().child();
  scope.run([&] {
    window::DrainContext ctx;
    ctx.app = state::AppState::create_empty();
    ctx.mailbox = env.mailbox;
    window::drain_ui_mailbox(ctx);
    EXPECT_EQ(ctx.app.flows.brokerage_user.get_untracked(), "user-7");
  });
  scope.dispose();
  // Draining takes the value out of its slot, so anything pending after this point could only come
  // from a new post.
  EXPECT_FALSE(box().brokerage_user.pending());

  // The failing read posts nothing, so the user id handed over before is not replaced by an empty
  // one, and the failure shows only in the log.
  exec("ALTER TABLE snaptrade_users RENAME TO gone");
  load_snaptrade_user_id(env);
  EXPECT_FALSE(box().brokerage_user.pending());
  EXPECT_EQ(logged.count("snaptrade user id load failed: "), 1u);
}

}  // namespace
}  // namespace vek::app::jobs
