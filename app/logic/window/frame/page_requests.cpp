/*
 * Installs the effects that turn requests held in signals into actions on the window, and the
 * guards that keep page state consistent. A symbol, or a list of symbols, asked for elsewhere is
 * consumed and opens a chart; the list path builds a workspace, registers it, makes it current and
 * switches the view. The guards close the chart's side panel away from the chart and leave a tag
 * page whose tag has gone. In these effects a tracked read names what wakes them, and the other
 * signals are read untracked.
 */
#include "app/logic/window/frame/page_requests.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "app/logic/kit/charts/chart_defaults.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "core/config/sections.h"
#include "reactive/reactive.h"

namespace vek::app::window {

void install_chart_side_panel_guard(const state::NavigationState& nav, const state::ChartState& chart) {
  reactive::create_effect([view = nav.current_view, panel = chart.side_panel] {
    if (view.get() == state::View::Chart) return;
    // The untracked read means that opening the panel does not wake this guard; a view change
    // does.
    if (panel.get_untracked() != state::kChartSidePanelClosed) panel.set(state::kChartSidePanelClosed);
  });
}

void install_tag_page_guard(const state::NavigationState& nav, const state::SubjectState& subject) {
  reactive::create_effect([tags = subject.tags, nav, selected = subject.selected_tag] {
    const auto list = tags.get();
    // The tag list alone wakes this effect. The view and the selection are read untracked, so a
    // change of either does not run the check by itself.
    if (nav.current_view.get_untracked() != state::View::Tag) return;
    const auto id = selected.get_untracked();
    if (!id) return;
    for (const core::Tag& tag : list)
      if (tag.id == *id) return;
    // Reached when no tag in the list has the selected id. The selection is cleared before the
    // view changes, so followers of the view no longer find the missing id. Without a previous
    // view the window goes to Overview.
    selected.set(std::nullopt);
    nav.current_view.set(nav.previous_view.get_untracked().value_or(state::View::Overview));
  });
}

void install_chart_symbol_request_effect(const state::AppState& s) {
  reactive::create_effect([request = s.chart.symbol_request, pair = s.chart.pending_pair,
                           pane = s.chart.pending_pane, shared = s.shared] {
    auto symbol = request.get();
    // Clearing the request below wakes this effect once more, and that run ends here.
    if (!symbol) return;
    // Consumed first, so the same request never runs twice and a new equal one runs again.
    request.set(std::nullopt);
    // The new workspace replaces whatever the chart page was about to do. The pair is
    // written only when set, so its followers are not woken for nothing.
    if (pair.get_untracked()) pair.set(std::nullopt);
    pane.set(std::nullopt);
    // The callback is looked up when a request arrives, not at installation, so one set later is
    // still found. With none set, the request is consumed without opening anything.
    if (const auto& open = shared->callbacks.navigation.open_symbol_chart; open && *open) (*open)(*symbol);
  });
}

core::ChartWorkspace request_workspace(const std::vector<std::string>& symbols, core::WorkspaceId id,
                                       const core::config::LayeredConfig& layers, core::Instant now) {
  std::vector<core::PaneSubject> subjects;
  // Each string becomes a ticker subject; order and duplicates are kept.
  for (const std::string& symbol : symbols) subjects.push_back({core::PaneSubject::Kind::Ticker, symbol});
  return request_workspace(subjects, std::move(id), layers, now);
}

core::ChartWorkspace request_workspace(const std::vector<core::PaneSubject>& subjects, core::WorkspaceId id,
                                       const core::config::LayeredConfig& layers, core::Instant now) {
  core::Pane pane;
  pane.symbols = subjects;
  const charts::ChartDefaults defaults = charts::load_chart_defaults(layers, now);
  const core::TimeRange range = charts::default_range_setting(layers);
  // The number of subjects takes part in choosing the chart type, so the pane's symbols must be
  // filled in before this call.
  pane.chart_type = charts::pane_chart_type(defaults, range, pane.symbols.size(), now);
  core::ChartWorkspace ws;
  ws.id = std::move(id);
  // The name is taken from the pane's symbols and so must be worked out before the pane is moved
  // into the workspace below.
  ws.name = core::workspace::auto_workspace_name(pane.symbols);
  ws.time_range = range;
  ws.panes.push_back(std::move(pane));
  return ws;
}

void open_request_workspace(const state::AppState& s, const std::vector<std::string>& symbols,
                            const data::Clock& clock) {
  std::vector<core::PaneSubject> subjects;
  for (const std::string& symbol : symbols) subjects.push_back({core::PaneSubject::Kind::Ticker, symbol});
  open_request_workspace(s, subjects, clock);
}

void open_request_workspace(const state::AppState& s, const std::vector<core::PaneSubject>& subjects,
                            const data::Clock& clock) {
  // One reading of the clock serves both the chart defaults and the list entry's time, which is
  // cut down to whole seconds there.
  const core::Instant now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
  core::ChartWorkspace ws = s.prefs.config.with_untracked([&](const core::config::LayeredConfig& layers) {
    return request_workspace(subjects, core::WorkspaceId::mint(), layers, now);
  });
  // The list and the map receive the workspace before its id becomes current, so a follower of the
  // current id can already find it. The view switch comes last, when the chart page has something
  // to show.
  s.chart.workspace_list.update([&](std::vector<data::repo::WorkspaceSummary>& list) {
    list.push_back({ws.id, ws.name, std::chrono::floor<std::chrono::seconds>(now)});
  });
  s.chart.workspaces.update([&](auto& map) { map.insert_or_assign(ws.id, ws); });
  s.chart.current_workspace.set(ws.id);
  // Written only on a change, so a chart page already shown is not built again.
  switch_view(s.nav, state::View::Chart);
}

void install_chart_symbols_request_effect(const state::AppState& s,
                                          std::shared_ptr<const data::Clock> clock) {
  reactive::create_effect([request = s.chart.symbols_request, s, clock] {
    auto symbols = request.get();
    if (!symbols) return;
    // Consumed before the empty check, so an empty list is cleared too and opens no workspace.
    request.set(std::nullopt);
    if (symbols->empty()) return;
    open_request_workspace(s, *symbols, *clock);
  });
}

void install_update_install_effect(const state::AppState& s) {
  // Held through a shared pointer because a lambda that is not mutable cannot change its own
  // captured copies; the pointed-to flag can still be set.
  auto ran = std::make_shared<bool>(false);
  reactive::create_effect(
      [request = s.update_install_request, flow = s.status.update_flow_state, shared = s.shared, ran] {
        request.track();
        // The exchange returns false on the first run, which therefore only subscribes to the
        // request. Tracking has to come before this return, or later requests would not wake the
        // effect.
        if (!std::exchange(*ran, true)) return;
        const uint8_t state = flow.get_untracked();
        // A request made while the flow state is 1, 2 or 3 is dropped, not queued; any other value
        // goes on to the start callback.
        if (state >= 1 && state <= 3) return;
        if (const auto& start = shared->callbacks.self_update.start_self_update; start && *start) (*start)();
      });
}

void install_page_request_effects(const state::AppState& s, std::shared_ptr<const data::Clock> clock) {
  install_chart_side_panel_guard(s.nav, s.chart);
  install_tag_page_guard(s.nav, s.subject);
  install_chart_symbol_request_effect(s);
  install_chart_symbols_request_effect(s, std::move(clock));
  install_update_install_effect(s);
}

}  // namespace vek::app::window
