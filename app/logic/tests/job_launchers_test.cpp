// Every write launcher main installs on the window state, started once from a headless
// state with a real database, a one-worker runtime and fakes for the dialogs: each returns
// at once and its job leaves its mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "app/logic/services/launchers/job_launchers.h"
#include "app/logic/services/launchers/workspace_hooks.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/workspace_toml.h"
#include "data/repo/settings.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;
using std::chrono::year;

// Answers both dialogs at once with the one path it was given, so an export followed by an import
// goes through the same file. The answer is never empty, so a job goes on as after a confirmed
// dialog.
class AnswerChooser final : public platform::FileChooser {
 public:
  explicit AnswerChooser(std::filesystem::path answer) : answer_(std::move(answer)) {}
  std::optional<std::filesystem::path> save_file(const std::string&) override { return answer_; }
  std::optional<std::filesystem::path> open_panel(const platform::FilePanel&) override { return answer_; }

 private:
  std::filesystem::path answer_;
};

// Adds to the write-jobs fixture an environment that points at its directory and an empty window
// state for the launchers to be installed on.
class JobLaunchers : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    // Answers a single variable with the fixture's directory and reports others as unset, so the
    // jobs do not depend on the environment of the machine running them.
    env.env = data::Env{[this](std::string_view name) -> std::optional<std::string> {
                          if (name == "VEK_DATA_DIR") return dir.path().string();
                          return std::nullopt;
                        },
                        [] { return std::optional<std::string>(); }};
    // The scope has to exist first, because the state's signals are created while it is the
    // running one.
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  // Undoes SetUp in reverse: the scope with the state's signals goes before the database and
  // runtime of the base fixture.
  void TearDown() override {
    scope.dispose();
    WriteJobs::TearDown();
  }
  std::string setting(const std::string& key) {
    return data::repo::get_setting(*repo, key).value().value_or("<none>");
  }

  reactive::Scope scope;
  state::AppState s;
};

TEST_F(JobLaunchers, EveryLauncherOnTheStateStartsItsJobAndReturnsAtOnce) {
  auto usage = std::make_shared<UsageShared>();
  // Raised by a queued task and read by the test body, possibly on different threads, hence
  // atomic.
  std::atomic<int> startup_runs{0};
  install_job_launchers(s,
                        {runtime->handle(), env, usage, [&](steady_clock::time_point) { ++startup_runs; }});
  const state::ListSaverSlots& lists = s.shared->callbacks.list_savers;
  // The export writes this file and the import in the second round reads it back through the same
  // chooser.
  const auto file = dir.path() / "ws.toml";
  install_workspace_hooks(s.shared->callbacks,
                          {runtime->handle(), env, std::make_shared<AnswerChooser>(file)});
  const auto& j = s.shared->callbacks.jobs;

  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-1");
  ws.name = "One";
  const std::vector<data::config::MetricPref> prefs = {{"value", true, false}};
  data::views::SavedView view;
  view.id = "v1";
  view.scope = "holdings";
  const core::Instant at = time_point_cast<nanoseconds>(testing::kJobsWall);
  const auto note =
      core::UserEvent::create(core::UserEventId("ue-1"), core::NoteScope::portfolio(), year{2026} / 3 / 14,
                              std::nullopt, "Note", std::nullopt, std::nullopt, at, at)
          .value();

  // Keeps the single worker busy until the gate is set, so the launchers below can only queue
  // their jobs. A launcher that waited for its job would hang here.
  auto gate = hold();
  (*lists.save_overview_metric_prefs)(prefs);
  (*lists.save_performance_metric_prefs)({});
  (*lists.save_security_modules)(prefs);
  (*lists.save_security_header_stats)(prefs);
  (*j.preferences.save_tag_detail_modules)(prefs);
  (*j.preferences.save_overview_ui_pref)("overview.preset", "balanced");
  (*j.preferences.save_performance_ui_pref)("performance.trades_view", "true");
  (*j.preferences.save_chart_ui_pref)("chart.legend_hidden", "true");
  (*j.preferences.save_research_controls)("security.module_state", "{}");
  (*j.settings.save_encryption_toggle)(false);
  (*j.settings.persist_agent_setting)("agent.enabled", "true");
  (*j.settings.persist_onboarding_progress)("connect", false);
  (*j.saved_views.save_saved_view)(view);
  (*j.saved_views.star_saved_view)("v1");
  (*j.notes.save_note)(note);
  (*j.workspaces.save_workspace)(ws);
  (*j.workspaces.save_workspace_with_audit)(ws, "chart.renamed", "One");
  (*j.workspaces.save_workspace_with_audit_many)(ws, {{"chart.a", "1"}});
  (*j.workspace_files.export_workspace)(ws.id, "One.toml", "");
  (*j.settings.measure_usage)();
  (*s.shared->callbacks.startup_tasks.retry_portfolio_load)();
  // Nothing has run yet: every launcher returned before its job.
  EXPECT_EQ(setting("chart.legend_hidden"), "<none>");
  EXPECT_EQ(startup_runs.load(), 0);
  // The gate must open before settle, since the queued jobs cannot finish while the worker is
  // held.
  gate.set_value();
  settle();

  EXPECT_EQ(setting("overview.metric_prefs"), data::config::MetricPref::write_list(prefs));
  EXPECT_EQ(setting("performance.metric_prefs"), "[]");
  // The same preferences went into these lists, so their stored text must match and one key can
  // serve as the expected value for the others.
  EXPECT_EQ(setting("security.modules"), setting("overview.metric_prefs"));
  EXPECT_EQ(setting("security.header_stats"), setting("overview.metric_prefs"));
  EXPECT_EQ(setting("tag_detail.modules"), setting("overview.metric_prefs"));
  EXPECT_EQ(setting("overview.preset"), "balanced");
  EXPECT_EQ(setting("performance.trades_view"), "true");
  EXPECT_EQ(setting("chart.legend_hidden"), "true");
  EXPECT_EQ(setting("security.module_state"), "{}");
  EXPECT_EQ(setting("encryption_enabled"), "false");
  EXPECT_EQ(setting("agent.enabled"), "true");
  EXPECT_EQ(setting("onboarding_step"), "connect");
  // The value 1 shows that the star job found the row stored by the save job launched before it.
  EXPECT_EQ(lines("SELECT id, starred FROM saved_views"), std::vector<std::string>{"v1|1"});
  // Takes what the first round delivered, so the take after the delete shows the newer list and
  // not this one.
  EXPECT_EQ(box().notes.take()->notes.size(), 1u);
  EXPECT_EQ(core::workspace_toml::parse(testing::read_text(file)).value().name, "One");
  EXPECT_TRUE(usage->value.has_value());
  EXPECT_EQ(startup_runs.load(), 1);

  // The second round: the deletes, the import and the rest, after what they act on.
  (*j.saved_views.delete_saved_view)("v1");
  (*j.notes.delete_note)(core::UserEventId("ue-1"));
  (*j.workspace_files.import_workspace)("");
  (*j.workspaces.delete_workspace)(ws.id);
  (*j.preferences.forget_column_mappings)();
  settle();
  EXPECT_TRUE(lines("SELECT id FROM saved_views").empty());
  EXPECT_TRUE(box().notes.take()->notes.empty());
  // The import is launched before the delete and arrives as a copy. It outlives the delete of
  // ws-1, so it must have an id of its own.
  EXPECT_EQ(box().workspace_import.take()->name, "One (copy)");
  EXPECT_EQ(lines("SELECT name FROM chart_workspaces"), std::vector<std::string>{"One (copy)"});
  ASSERT_EQ(toasts_shown().size(), 2u);  // exported, no mappings to forget

  (*j.settings.persist_onboarding_progress)("personalize", true);  // returns once stored
  EXPECT_EQ(setting("onboarding_completed"), "true");
  // Completing does not move the stored step: "personalize" was passed, yet the earlier "connect"
  // remains.
  EXPECT_EQ(setting("onboarding_step"), "connect");
}

// Without a chooser or start-up tasks their providers are absent, not missing; without the
// usage record the settings launchers lack one member, which the start-up check names.
TEST_F(JobLaunchers, WithoutAChooserOrStartUpTasksTheirProvidersAreAbsent) {
  // The two null arguments are the usage record and the start-up tasks.
  install_job_launchers(s, {runtime->handle(), env, nullptr, nullptr});
  install_workspace_hooks(s.shared->callbacks, {runtime->handle(), env, nullptr});
  const state::CallbackSlots& c = s.shared->callbacks;
  EXPECT_FALSE(c.jobs.workspace_files.export_workspace || c.jobs.workspace_files.import_workspace);
  EXPECT_FALSE(c.startup_tasks.retry_portfolio_load);
  EXPECT_TRUE(c.jobs.workspaces.save_workspace);
  std::vector<std::string> named;
  // A provider left out as a whole is not named at all, whereas one lacking a member is named with
  // that member, as in "settings.measure_usage".
  for (const state::MissingSlot& m : state::missing_slots(c)) named.push_back(state::describe(m));
  for (const char* absent : {"workspace_files", "startup_tasks"})
    EXPECT_EQ(std::count(named.begin(), named.end(), absent), 0) << absent;
  EXPECT_EQ(std::count(named.begin(), named.end(), "settings.measure_usage"), 1);
  // Compares the start of each name, so a single unfilled member of these groups would be caught
  // as well as the group itself.
  for (const char* whole : {"workspaces", "preferences", "saved_views", "notes", "list_savers"})
    EXPECT_EQ(
        std::count_if(named.begin(), named.end(), [&](const std::string& n) { return n.starts_with(whole); }),
        0)
        << whole;
}

TEST_F(JobLaunchers, TheBaseCurrencyLauncherStartsOneRebuild) {
  std::atomic<int> rebuilds{0};
  // The rebuild is passed in by the test, which leaves the launcher's own part to check: run it
  // once on the runtime and deliver what it returns.
  auto launch =
      base_currency_snapshot_launcher(runtime->handle(), env, [&](const std::string&, core::Currency base) {
        ++rebuilds;
        state::PortfolioSnapshot built;
        built.base_currency = base;
        return std::optional<state::PortfolioSnapshot>(std::move(built));
      });
  launch(core::Currency::EUR);
  settle();
  EXPECT_EQ(rebuilds.load(), 1);
  // The built snapshot waits in the box to be taken; nothing here applies it to the window state.
  EXPECT_TRUE(box().snapshot.pending());
}

}  // namespace
}  // namespace vek::app::services
