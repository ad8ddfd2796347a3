#pragma once
// The main window's reactive state: the signals views, effects and the mailbox drain read
// and write, grouped by concern, and the few handles beside them that other threads may
// share (the prefix cache, the background sender, the callback slots). Built once on the
// main thread inside the reactive scope of the run; a copy refers to the same cells.
//
// Pages add their own members as they are built; a member whose value type belongs to a
// page or service not built yet holds that value's least form (state/records.h).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/geometry.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/pane_selection.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/agent_state.h"
#include "app/logic/window/state/callback_slots.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/flow_records.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/history_state.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/keymap_state.h"
#include "app/logic/window/state/layout_state.h"
#include "app/logic/window/state/loaded_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/notes_state.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/page_slots.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/preference_state.h"
#include "app/logic/window/state/prefix_cache.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/sidebar_selection.h"
#include "app/logic/window/state/signal_group.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/startup_data.h"
#include "app/logic/window/state/status_state.h"
#include "app/logic/window/state/subject_state.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/logic/window/state/tag_writes.h"
#include "core/chart/workspace.h"
#include "core/config/config.h"
#include "core/config/sections.h"
#include "core/keymap/keymap.h"
#include "core/lots.h"
#include "core/money.h"
#include "core/overview.h"
#include "core/records.h"
#include "core/search_hit.h"
#include "core/theme/theme.h"
#include "data/clock.h"
#include "data/config/pref_lists.h"
#include "data/repo/notes.h"
#include "data/repo/workspaces.h"
#include "reactive/reactive.h"

namespace vek::app::state {

struct AppState {
  // Made, copied and destroyed out of line: the state is copied into many callbacks, and
  // this code is emitted once instead of in every file that holds a state.
  AppState() noexcept;
  AppState(const AppState&);
  AppState(AppState&&) noexcept;
  AppState& operator=(const AppState&) = default;
  AppState& operator=(AppState&&) noexcept = default;
  ~AppState();

  NavigationState nav;
  LayoutState layout;
  PortfolioState portfolio;
  PreferenceState prefs;
  KeymapState keys;
  OverlayState overlays;
  SubjectState subject;
  ChartState chart;
  HoldingsState holdings;
  StatusState status;
  AgentState agent;
  HistoryState history;
  LoadedState loaded;
  FlowState flows;
  NotesState notes;
  SignalGroup group;
  reactive::Trigger update_install_request;
  reactive::Trigger update_check_request;
  std::shared_ptr<SharedHandles> shared;

  // With the start-up data of a run that has a data directory. Reads the configuration
  // files (base currency, benchmark, holdings, search cache, inspector tab) once.
  static AppState create(StartupData startup,
                         std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());
  // The same members with empty values, for a run without a data directory; the benchmark
  // is not read.
  static AppState create_empty(std::shared_ptr<const data::Clock> clock = data::SystemClock::shared());

  // The names of every member in creation order (signals, triggers and shared handles).
  const std::vector<std::string>& member_names() const { return shared->member_names; }
};

// "charts.inspector.last_tab", ASCII case ignored: "events", "objects", else indicators.
InspectorTab inspector_tab_from_config(const core::config::LayeredConfig& layers);

}  // namespace vek::app::state
