// The settings-row jobs on a real database: preference rows and their failure lines, the
// forgotten column maps and their toast, the base-currency rebuild, and the encryption,
// agent and onboarding switches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/services/jobs/preference_jobs.h"
#include "app/logic/services/jobs/setting_jobs.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/effects/service_effects.h"
#include "data/repo/settings.h"
#include "data/tests/short_busy_wait.h"
#include "reactive/reactive.h"

namespace vek::app::jobs {
namespace {

using toast::ToastKind;

class SettingJobs : public testing::WriteJobs {
 protected:
  std::vector<std::string> settings() { return lines("SELECT key, value FROM settings ORDER BY key"); }
  std::vector<std::pair<ToastKind, std::string>> bodies() {
    std::vector<std::pair<ToastKind, std::string>> out;
    for (auto& t : toasts_shown()) {
      EXPECT_EQ(t.title, "Column mappings");
      out.emplace_back(t.kind, t.body.value_or(""));
    }
    return out;
  }
};

TEST_F(SettingJobs, PreferenceRowsAreWrittenWholeAndAFailureOnlyLogsItsLine) {
  ui_pref_save_job(env, {"chart.legend_hidden", "true", kChartUiPrefFailure});
  ui_pref_save_job(env, {"chart.legend_hidden", "false", kChartUiPrefFailure});
  ui_pref_save_job(env, {"overview.metric_prefs", "[]", kOverviewMetricPrefsFailure});
  EXPECT_EQ(settings(), (std::vector<std::string>{"chart.legend_hidden|false", "overview.metric_prefs|[]"}));

  refuse("settings", "UPDATE");
  refuse("settings", "INSERT");
  ui_pref_save_job(env, {"chart.legend_hidden", "true", kChartUiPrefFailure});
  ui_pref_save_job(env, {"security.module_state", "{}", kResearchControlsFailure});
  EXPECT_EQ(settings(), (std::vector<std::string>{"chart.legend_hidden|false", "overview.metric_prefs|[]"}));
  const auto records = logged.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "chart ui pref save failed: refused");
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "vek");
  EXPECT_EQ(records[1].message, "research controls save failed: refused");
  EXPECT_TRUE(toasts_shown().empty());
}

TEST_F(SettingJobs, ForgettingColumnMappingsCountsThemInItsToast) {
  const struct {
    int stored;
    ToastKind kind;
    std::string body;
  } cases[] = {
      {1, ToastKind::Success, "Forgot 1 remembered column mapping."},
      {3, ToastKind::Success, "Forgot 3 remembered column mappings."},
      {0, ToastKind::Info, "No remembered mappings to forget."},
  };
  ASSERT_TRUE(data::repo::set_setting(*repo, "import.other", "x").ok());
  for (const auto& c : cases) {
    for (int i = 0; i < c.stored; ++i)
      ASSERT_TRUE(data::repo::set_setting(*repo, "import.column_map.h" + std::to_string(i), "{}").ok());
    forget_column_mappings_job(env);
    EXPECT_EQ(bodies(), (std::vector<std::pair<ToastKind, std::string>>{{c.kind, c.body}})) << c.stored;
  }
  EXPECT_EQ(settings(), std::vector<std::string>{"import.other|x"});

  ASSERT_TRUE(data::repo::set_setting(*repo, "import.column_map.h", "{}").ok());
  refuse("settings", "DELETE");
  forget_column_mappings_job(env);
  EXPECT_EQ(bodies(), (std::vector<std::pair<ToastKind, std::string>>{{ToastKind::Error, "refused"}}));
  EXPECT_EQ(logged.records().size(), 0u);
}

TEST_F(SettingJobs, ANewBaseCurrencyRebuildsOverTheConfiguredBenchmark) {
  testing::TempHome home;
  home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
  std::filesystem::create_directories(home.home() / "config");
  std::ofstream(home.home() / "config" / "user.toml") << "[charts]\nbenchmark_symbol = \" qqq \"\n";
  std::vector<std::pair<std::string, core::Currency>> asked;
  services::SnapshotRebuild rebuild = [&](const std::string& benchmark, core::Currency base) {
    asked.emplace_back(benchmark, base);
    std::optional<state::PortfolioSnapshot> s;
    if (base == core::Currency::EUR) s.emplace().benchmark_symbol = benchmark;
    return s;
  };
  base_currency_snapshot_job(env, rebuild, core::Currency::EUR);
  base_currency_snapshot_job(env, rebuild, core::Currency::CHF);  // its build failed
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, core::Currency>>{{"QQQ", core::Currency::EUR},
                                                                        {"QQQ", core::Currency::CHF}}));
  auto posted = box().snapshot.take();
  ASSERT_TRUE(posted.has_value());
  EXPECT_EQ(posted->benchmark_symbol, "QQQ");
  EXPECT_EQ(waker->wakes.load(), 1);
}

// A failed rebuild ends the window's wait for figures in its base (the build's own notice
// says why); a wait for another base is left alone.
TEST_F(SettingJobs, AFailedRebuildEndsTheWindowsWaitForItsBase) {
  reactive::Scope scope = reactive::Scope::root().child();
  auto waiting =
      scope.run([] { return reactive::create_signal(std::optional<core::Currency>(core::Currency::CHF)); });
  services::SnapshotRebuild failing = [](const std::string&, core::Currency) {
    return std::optional<state::PortfolioSnapshot>();
  };
  base_currency_snapshot_job(env, failing, core::Currency::EUR, waiting);
  base_currency_snapshot_job(env, failing, core::Currency::CHF, waiting);
  std::vector<std::function<void()>> work = std::exchange(box().finished_work, {});
  ASSERT_EQ(work.size(), 2u);
  work[0]();
  EXPECT_EQ(waiting.get_untracked(), core::Currency::CHF) << "the build failed was another base's";
  work[1]();
  EXPECT_EQ(waiting.get_untracked(), std::nullopt);
  EXPECT_FALSE(box().snapshot.pending());
  scope.dispose();
}

TEST_F(SettingJobs, TheEncryptionSwitchIsStoredAndAuditedOnlyWhenStored) {
  encryption_toggle_job(env, false);
  encryption_toggle_job(env, true);
  EXPECT_EQ(settings(), std::vector<std::string>{"encryption_enabled|true"});
  EXPECT_EQ(
      lines("SELECT action, detail, actor, created_at FROM audit_log ORDER BY id"),
      (std::vector<std::string>{
          "custom:encryption|encryption at rest disabled (applies at quit)|user|2026-03-14T09:00:00+00:00",
          "custom:encryption|encryption at rest enabled (applies at quit)|user|2026-03-14T09:00:00+00:00"}));

  exec("DELETE FROM audit_log");
  refuse("settings", "UPDATE");
  encryption_toggle_job(env, false);
  EXPECT_EQ(logged.count("failed to persist encryption toggle: refused"), 1u);
  EXPECT_TRUE(audit().empty());
  EXPECT_EQ(settings(), std::vector<std::string>{"encryption_enabled|true"});

  exec("DROP TRIGGER refuse_settings_UPDATE");
  refuse("audit_log");
  encryption_toggle_job(env, false);
  EXPECT_EQ(settings(), std::vector<std::string>{"encryption_enabled|false"});
  EXPECT_EQ(logged.count("failed to audit encryption toggle: refused"), 1u);
}

TEST_F(SettingJobs, AgentAndOnboardingWritesLogTheirOwnFailures) {
  agent_setting_save_job(env, "agent.enabled", "true");
  onboarding_step_job(env, "connect");
  EXPECT_EQ(settings(), (std::vector<std::string>{"agent.enabled|true", "onboarding_step|connect"}));

  refuse("settings", "UPDATE");
  agent_setting_save_job(env, "agent.enabled", "false");
  onboarding_step_job(env, "tour");
  EXPECT_EQ(settings(), (std::vector<std::string>{"agent.enabled|true", "onboarding_step|connect"}));
  const auto records = logged.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "agent setting save failed: refused");
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[1].message, "failed to persist onboarding step: refused");
  EXPECT_EQ(records[1].level, log::Level::Warn);
  EXPECT_EQ(records[1].target, "vek::onboarding");
  EXPECT_TRUE(toasts_shown().empty());
}

// Over a database whose busy wait is short, so another program's hold refuses a write at once.
class HeldSettingJobs : public SettingJobs {
 protected:
  data::testing::ShortBusyWait short_wait;
};

// A script holds the database while the person flips a switch kept in it: the write is tried
// again until the hold ends, and the person hears it waits, then that it was saved; a hold
// past the wait says it was not saved. Before, the switch showed flipped while nothing was
// stored (the quit seals as the stored encryption row says) and only the log heard of it.
TEST_F(HeldSettingJobs, ASwitchAnotherProgramHoldsTheDatabaseAgainstIsStoredOnceItLetsGoOrSaidNotSaved) {
  const struct {
    const char* what;
    std::function<void(const JobEnv&)> flip;
    std::string stored;
    std::string label;
  } cases[] = {
      {"encryption", [](const JobEnv& e) { encryption_toggle_job(e, false); }, "encryption_enabled|false",
       "Encryption setting"},
      {"agent", [](const JobEnv& e) { agent_setting_save_job(e, "agent.enabled", "true"); },
       "agent.enabled|true", "AI agent setting"},
  };
  using Said = std::vector<std::pair<ToastKind, std::string>>;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto other =
        data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(other.ok()) << other.error().message;
    // The flip while another program holds the database, whose toasts are taken meanwhile as
    // the window's intake takes them; the hold ends once the wait was told when `lets_go`,
    // else after the flip gave up. What was said, and the subject of the word of the wait.
    const auto flip_held = [&](bool lets_go) {
      exec("DELETE FROM settings");
      EXPECT_TRUE(other->execute_batch("BEGIN EXCLUSIVE").ok());
      std::vector<toast::Toast> taken;
      std::atomic<bool> flipped{false};
      std::thread intake([&] {
        const auto told = [&] {
          for (const auto& t : taken)
            if (t.kind == ToastKind::Warning) return true;
          return false;
        };
        while (!flipped && !(lets_go && told())) {
          for (auto& t : toasts->take()) taken.push_back(std::move(t));
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (lets_go) (void)other->execute_batch("COMMIT");
      });
      c.flip(env);
      flipped = true;
      intake.join();
      if (!lets_go) {
        EXPECT_TRUE(other->execute_batch("COMMIT").ok());
      }
      for (auto& t : toasts->take()) taken.push_back(std::move(t));
      std::pair<Said, std::string> out;
      for (const auto& t : taken) {
        out.first.emplace_back(t.kind, t.title);
        if (t.kind == ToastKind::Warning) out.second = t.subject;
      }
      return out;
    };

    // Let go of after a moment: stored, and said so.
    env.held_retry_for = std::chrono::seconds(10);
    const auto [saved, saved_wait] = flip_held(true);
    EXPECT_EQ(settings(), std::vector<std::string>{c.stored});
    EXPECT_EQ(saved, (Said{{ToastKind::Warning, c.label + " not saved yet"},
                           {ToastKind::Success, c.label + " saved"}}));
    // The word of the wait goes once it is over, where it stood beside "saved" until its time
    // ran out.
    EXPECT_FALSE(saved_wait.empty());
    EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{saved_wait});

    // Held past the wait: nothing stored, and said so.
    env.held_retry_for = std::chrono::milliseconds(600);
    const auto [refused, refused_wait] = flip_held(false);
    EXPECT_TRUE(settings().empty());
    EXPECT_EQ(refused, (Said{{ToastKind::Warning, c.label + " not saved yet"},
                             {ToastKind::Error, c.label + " not saved"}}));
    EXPECT_EQ(toasts->take_withdrawn(), std::vector<std::string>{refused_wait});
  }
}

TEST_F(SettingJobs, EveryCapabilityDefaultIsWrittenPastOneThatFails) {
  exec("INSERT INTO settings (key, value) VALUES ('agent.cap.research', 'false')");
  exec(
      "CREATE TRIGGER refuse_research BEFORE UPDATE ON settings WHEN OLD.key = 'agent.cap.research' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  window::persist_agent_cap_defaults(*repo);
  EXPECT_EQ(settings(), (std::vector<std::string>{"agent.cap.app|false", "agent.cap.notes|false",
                                                  "agent.cap.read_portfolio|true", "agent.cap.research|false",
                                                  "agent.cap.tags|false"}));
  EXPECT_TRUE(logged.records().empty());
}

TEST_F(SettingJobs, OnboardingCompletionIsAllOrNothing) {
  refuse("audit_log");
  onboarding_completed_job(env);
  EXPECT_TRUE(settings().empty());
  EXPECT_EQ(logged.count("failed to persist onboarding completion: refused"), 1u);

  exec("DROP TRIGGER refuse_audit_log_INSERT");
  onboarding_completed_job(env);
  EXPECT_EQ(settings(), std::vector<std::string>{"onboarding_completed|true"});
  EXPECT_EQ(audit(), std::vector<std::string>{"onboarding.completed|first-run onboarding completed"});
}

}  // namespace
}  // namespace vek::app::jobs
