#pragma once
// The main window's reactive state: the signals views, effects and the mailbox drain read
// and write, grouped by concern, and the few handles beside them that other threads may
// share (the prefix cache, the background sender, the callback slots). Built once on the
// main thread inside the reactive scope of the run; a copy refers to the same cells.
//
// Pages add their own members as they are built; a member whose value type belongs to a
// page or service not built yet holds that value's least form (state/records.h).

#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/state/agent_state.h"
#include "app/logic/window/state/chart_state.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/history_state.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/keymap_state.h"
#include "app/logic/window/state/layout_state.h"
#include "app/logic/window/state/loaded_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/notes_state.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/preference_state.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/signal_group.h"
#include "app/logic/window/state/startup_data.h"
#include "app/logic/window/state/status_state.h"
#include "app/logic/window/state/subject_state.h"
#include "core/config/config.h"
#include "data/clock.h"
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
