// The chart page's workspace commands over the real window: on the seeded M portfolio the
// command slots (as the keys reach them) switch and cycle the chart type, a drawing is
// added, copied, pasted and the paste undone, and a new tab opens; after a restart the
// stored workspaces match what the window held and the audit log lists the changes in
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/logic/pages/chart/chart_commands.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "data/repo/repository.h"

namespace vek::app::testing {
namespace {

// Drives the chart commands through two starts of the program under one harness. In the first,
// `step` makes a change and waits until the audit table has grown by one row, so expected_audit
// fills in the order the rows land, and the workspaces in memory are then copied to `held`. The
// second start compares what it loaded with `held`, and afterwards the tail of the log is compared
// with expected_audit. Both the waits and that last check read the log through chart_audit, which
// gives an empty list when the connection or the query fails.
std::vector<std::string> chart_audit(data::SqliteRepository& repo) {
  std::vector<std::string> out;
  auto conn = repo.connection();
  if (!conn) return out;
  auto rows = (*conn)->query("SELECT action FROM audit_log WHERE action LIKE 'chart.%' ORDER BY id");
  if (!rows) return out;
  for (const auto& r : *rows) out.push_back(r.get<std::string>("action").value_or(""));
  return out;
}

TEST(ChartMutationsEndToEnd, CommandsChangeTheWorkspaceAndSurviveARestart) {
  Harness harness(Seed::M);
  std::map<core::WorkspaceId, core::ChartWorkspace> held;
  std::vector<std::string> expected_audit;
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.chart.current_workspace.get_untracked().has_value(); }));
    const core::WorkspaceId id = *s.chart.current_workspace.get_untracked();
    // A start from Line, held in memory only.
    s.chart.workspaces.update([&](auto& map) { map.at(id).panes.at(0).chart_type = core::ChartType{}; });
    // The log may already hold chart rows, so later waits count from here: with 3 rows now, the
    // second step waits for 3 + 2 = 5.
    const size_t before = chart_audit(app.repository()).size();
    workspace::Context ctx;
    ctx.page = chart::make_page_state(s);
    ctx.hooks = workspace::hooks_of(s.shared->callbacks.jobs);
    state::PageSlots& slots = s.shared->callbacks.pages;
    // The handlers have to be in the slots before a step dereferences one. The selection and paste
    // point set below go through this same ctx.page.
    chart_commands::install_command_handlers(ctx, slots);
    const auto callbacks = chart_commands::page_callbacks(ctx);
    auto pane0 = [&] { return s.chart.workspaces.get_untracked().at(id).panes.at(0); };
    // Each change's audit row lands before the next change starts, so their order is fixed.
    auto step = [&](const char* action, const std::function<void()>& change) {
      // A failed ASSERT in here leaves just this lambda, so the test body goes on to its next
      // step.
      change();
      expected_audit.push_back(action);
      ASSERT_TRUE(app.wait_until([&] {
        return chart_audit(app.repository()).size() == before + expected_audit.size();
      })) << action;
    };

    step("chart.type_changed",
         [&] { (*slots.chart_set_type)(core::ChartType{core::ChartType::Kind::Candlestick}); });
    step("chart.type_changed", [&] { (*slots.chart_cycle_type)(core::keymap::CycleDirection::Forward); });
    EXPECT_EQ(pane0().chart_type, core::ChartType{core::ChartType::Kind::HollowCandlestick});

    core::Drawing line;
    line.kind = core::Drawing::Kind::TrendLine;
    line.id = core::DrawingId::mint();
    line.from = {"", core::Instant(std::chrono::sys_days(std::chrono::year{2024} / 1 / 2)), core::dec("100")};
    line.to = {"", core::Instant(std::chrono::sys_days(std::chrono::year{2024} / 2 / 1)), core::dec("120")};
    // commit_drawings is handed the pane's whole list, so the new line is appended to a copy of
    // what is there.
    auto drawings = pane0().drawings;
    drawings.push_back(line);
    step("chart.drawing_created", [&] { callbacks.commit_drawings(0, drawings); });
    // Selections are keyed by workspace and pane index; the copy below depends on the line being
    // selected first.
    ctx.page.selected_drawings.update([&](auto& sel) { sel[{id, 0}] = {line.id}; });
    (*slots.chart_copy_drawings)();
    ctx.page.paste_points.update([&](auto& map) {
      map[{id, 0}] = {core::Instant(std::chrono::sys_days(std::chrono::year{2024} / 6 / 1)),
                      core::dec("150")};
    });
    step("chart.drawing_created", [&] { (*slots.chart_paste_drawings)(); });
    EXPECT_EQ(pane0().drawings.size(), drawings.size() + 1);
    step("chart.drawing_deleted", [&] { (*slots.chart_undo_drawing)(); });
    // The undo takes back the paste alone: the count returns to `drawings`, which already includes
    // the first line, and the log shows a deletion.
    EXPECT_EQ(pane0().drawings.size(), drawings.size());

    const size_t tabs = s.chart.workspace_list.get_untracked().size();
    // Called outside `step`: if opening a tab logged a "chart." action, the tail comparison at the
    // end would fail.
    callbacks.new_workspace();
    EXPECT_EQ(s.chart.workspace_list.get_untracked().size(), tabs + 1);
    const core::WorkspaceId fresh = *s.chart.current_workspace.get_untracked();
    // The list in memory grows at once, but the restart sees what was written, so the new tab must
    // reach the repository before this run ends.
    ASSERT_TRUE(app.wait_until([&] {
      auto listed = data::repo::list_workspaces(app.repository());
      return listed &&
             std::any_of(listed->begin(), listed->end(), [&](const auto& w) { return w.id == fresh; });
    }));
    held = s.chart.workspaces.get_untracked();
    chart_commands::clear_command_handlers(slots);
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    // Equal sizes, together with the lookup of each held id below, mean both starts have the same
    // set of workspaces.
    ASSERT_TRUE(app.wait_until([&] { return s.chart.workspaces.get_untracked().size() == held.size(); }));
    for (const auto& [id, ws] : held) {
      const auto loaded = s.chart.workspaces.get_untracked();
      ASSERT_TRUE(loaded.contains(id)) << id.str();
      EXPECT_EQ(loaded.at(id), ws) << id.str();
    }
  });
  ASSERT_TRUE(second.clean()) << second.error << " status " << second.status;
  EXPECT_TRUE(harness.with_repository([&](data::SqliteRepository& repo) {
    const auto audit = chart_audit(repo);
    // Guards the iterator arithmetic below, which would step before the beginning of a shorter
    // log.
    ASSERT_GE(audit.size(), expected_audit.size());
    EXPECT_EQ(std::vector<std::string>(audit.end() - static_cast<std::ptrdiff_t>(expected_audit.size()),
                                       audit.end()),
              expected_audit);
  }));
}

}  // namespace
}  // namespace vek::app::testing
