/*
 * Builds the state that chart workspace tests change and records what reaches the store hooks.
 * SetUp makes the page state, hands the base fixture's clock and scheduler to ctx, installs the
 * hooks and seeds a two-pane workspace, in that order. seed, put and edit write straight to the
 * page's signals, so they leave no record; a record appears when a workspace function calls a hook
 * held in ctx. Tests empty records in place, because the installed hooks keep their own pointer to
 * that same vector.
 */
#pragma once
// The chart page's workspace changes over a window state of their own: a workspace "ws-1"
// of a few panes made current, a manual clock, a scheduler fired by hand, and store hooks
// that record what they were handed (any subset of the three saves installed).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/chart/page_state.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::testing {

// What the hooks heard, in call order.
struct SaveRecord {
  enum class Hook : uint8_t { Save, Audit, Many } hook;
  core::ChartWorkspace workspace;
  // Empty for Save. It can be empty for Many too, as after a reordering, so hook and not events
  // tells which save ran.
  std::vector<workspace::ChartAuditEvent> events;  // Audit: the one event
};

// Single bits, so they combine with | and the values 0 to 7 cover the eight subsets of hooks.
inline constexpr uint8_t kSave = 1;
inline constexpr uint8_t kAudit = 2;
inline constexpr uint8_t kMany = 4;
inline constexpr uint8_t kAllHooks = kSave | kAudit | kMany;

inline core::DrawingId did(std::string text) { return core::DrawingId(std::move(text)); }

// n counts from 0 at 1 January 2024: day(2) is 3 January, day(2, 6) the same day at 06:00.
inline core::Instant day(int n, int hours = 0) {
  return core::Instant(std::chrono::sys_days(std::chrono::year{2024} / 1 / 1) + std::chrono::days(n) +
                       std::chrono::hours(hours));
}

// Prices come as text so that a test can choose the spelling, such as 100 or 100.00.
inline core::Drawing trend(std::string id, core::Instant t1, const char* p1, core::Instant t2,
                           const char* p2) {
  core::Drawing d;
  d.kind = core::Drawing::Kind::TrendLine;
  d.id = did(std::move(id));
  d.from = {"AAPL", t1, core::dec(p1)};
  d.to = {"AAPL", t2, core::dec(p2)};
  return d;
}

inline core::Drawing horizontal(std::string id, const char* price) {
  core::Drawing d;
  d.kind = core::Drawing::Kind::Horizontal;
  d.id = did(std::move(id));
  d.y = core::dec(price);
  return d;
}

inline core::Drawing vertical(std::string id, core::Instant t) {
  core::Drawing d;
  d.kind = core::Drawing::Kind::Vertical;
  d.id = did(std::move(id));
  d.at = {"AAPL", t, core::Decimal()};
  return d;
}

inline core::IndicatorInstance indicator(core::IndicatorKind kind, std::string param, std::string value,
                                         core::IndicatorTarget target = core::IndicatorTarget::Main) {
  core::IndicatorInstance i;
  i.kind = kind;
  // An empty param leaves params empty and drops value; the Obv indicator is built that way.
  if (!param.empty()) i.params[param] = std::move(value);
  i.target = target;
  return i;
}

class ChartWorkspaceTest : public UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // Moves the clock on by the span from the epoch to 1 June 2025, so that a stamp taken from it
    // differs from the Instant{} that put writes.
    clock->advance(std::chrono::sys_days(std::chrono::year{2025} / 6 / 1).time_since_epoch());
    scope.run([&] {
      app = state::AppState::create_empty(clock);
      ctx.page = chart::make_page_state(app);
    });
    ctx.clock = clock;
    ctx.scheduler = scheduler;
    install_hooks(kAllHooks);
    seed(2);
  }

  // A current workspace "ws-1" of `panes` Line panes, auto-named, listed first.
  void seed(size_t panes, std::string id = "ws-1") {
    core::ChartWorkspace ws;
    ws.id = core::WorkspaceId(id);
    // auto_named is not set here; the rename test relies on its default being true.
    ws.name = "Unnamed workspace";
    ws.time_range = {core::TimeRange::Kind::Year1};
    ws.panes.resize(panes);
    const auto cells = core::placements(panes == 1   ? core::LayoutPreset::Single
                                        : panes == 2 ? core::LayoutPreset::TwoHorizontal
                                        : panes == 3 ? core::LayoutPreset::Three
                                                     : core::LayoutPreset::TwoByTwo);
    // Panes beyond the preset's cells keep their default layout. A count other than 1, 2 or 3 gets
    // TwoByTwo.
    for (size_t i = 0; i < panes && i < cells.size(); ++i) ws.panes[i].layout = cells[i];
    ws.layout = panes == 1   ? core::LayoutPreset::Single
                : panes == 2 ? core::LayoutPreset::TwoHorizontal
                : panes == 3 ? core::LayoutPreset::Three
                             : core::LayoutPreset::TwoByTwo;
    put(ws);
    // Set last, so that the workspace is already loaded when its id becomes current.
    ctx.page.current_workspace_id.set(ws.id);
  }

  void put(const core::ChartWorkspace& ws) {
    ctx.page.open_workspaces.update([&](auto& map) { map.insert_or_assign(ws.id, ws); });
    ctx.page.workspace_list.update([&](auto& rows) {
      // The old row goes first so that an id is listed once. A workspace put again moves to the
      // end and its stamp is reset.
      std::erase_if(rows, [&](const auto& r) { return r.id == ws.id; });
      rows.push_back({ws.id, ws.name, core::Instant{}});
    });
  }

  void install_hooks(uint8_t mask) {
    using workspace::ChartAuditEvent;
    // Starts from no hooks, so a second call replaces the subset instead of adding to it.
    ctx.hooks = {};
    // The hooks share the vector through this copy and do not capture the fixture.
    auto log = records;
    if (mask & kSave)
      ctx.hooks.save = std::make_shared<const std::function<void(const core::ChartWorkspace&)>>(
          [log](const core::ChartWorkspace& ws) {
            log->push_back({SaveRecord::Hook::Save, ws, {}});
          });
    if (mask & kAudit)
      ctx.hooks.save_with_audit = std::make_shared<
          const std::function<void(const core::ChartWorkspace&, const std::string&, const std::string&)>>(
          [log](const core::ChartWorkspace& ws, const std::string& a, const std::string& d) {
            log->push_back({SaveRecord::Hook::Audit, ws, {{a, d}}});
          });
    if (mask & kMany)
      ctx.hooks.save_with_audit_many = std::make_shared<
          const std::function<void(const core::ChartWorkspace&, const std::vector<ChartAuditEvent>&)>>(
          [log](const core::ChartWorkspace& ws, const std::vector<ChartAuditEvent>& events) {
            log->push_back({SaveRecord::Hook::Many, ws, events});
          });
  }

  // Returns a copy of the present state; at() throws when the id is not loaded.
  core::ChartWorkspace ws(const std::string& id = "ws-1") const {
    return ctx.page.open_workspaces.get_untracked().at(core::WorkspaceId(id));
  }
  core::Pane pane(size_t i) const { return ws().panes.at(i); }
  // Changes a loaded workspace in place but not its list row, so a test can make the two differ.
  void edit(const std::function<void(core::ChartWorkspace&)>& f, const std::string& id = "ws-1") {
    ctx.page.open_workspaces.update([&](auto& map) { f(map.at(core::WorkspaceId(id))); });
  }
  void set_config(std::string_view toml) {
    core::config::LayeredConfig layers;
    auto table = core::config::parse_toml(toml);
    // A failed ASSERT leaves only this function; the test then goes on with the config it had.
    ASSERT_TRUE(table.ok()) << toml;
    layers.user = *table;
    ctx.page.config.set(layers);
  }
  // The action names and details of the last record's events.
  std::vector<std::string> last_events() const {
    std::vector<std::string> out;
    if (records->empty()) return out;
    for (const auto& e : records->back().events) out.push_back(e.action + " | " + e.detail);
    return out;
  }

  state::AppState app;
  workspace::Context ctx;
  std::shared_ptr<std::vector<SaveRecord>> records = std::make_shared<std::vector<SaveRecord>>();
};

}  // namespace vek::app::testing
