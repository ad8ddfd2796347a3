#pragma once
// The global search's state and behaviour without a display: its signals, the search
// effect (the local index at once, the cache, the remote job after the pause), the delivery
// of remote answers, the open and close effects, the field's keys and where a pick goes.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/symbol_picker/entries.h"
#include "app/logic/window/effects/remote_search.h"
#include "app/logic/window/state/tag_maps.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::symbol_picker {

inline constexpr std::string_view kLogTarget = "vek::views::symbol_picker";
inline constexpr std::string_view kFailureLog = "yahoo symbol search failed; falling back to local results";

using PickAction = std::function<void(const SymbolPick&)>;

// Where picks end: the plain action (Enter, a click) and the new-pane one (Ctrl+Enter).
struct PickRoutes {
  PickAction add;
  PickAction new_pane;
};

struct PickerState {
  // The window's.
  reactive::Signal<bool> open;
  reactive::Signal<std::vector<core::Security>> securities;
  reactive::Signal<std::vector<std::string>> favorites;
  reactive::Signal<state::SymbolTagMap> memberships;
  // Holds a value while the symbol index is being built; none: no such signal.
  std::optional<reactive::Signal<std::optional<std::string>>> index_status;
  // The popover's own.
  reactive::Signal<std::string> query;
  reactive::Signal<std::vector<core::SearchHit>> index_hits;
  reactive::Signal<size_t> selected;
  reactive::Signal<size_t> result_count;
  reactive::Signal<double> overlay_height;
  reactive::Signal<std::vector<state::RemoteQuote>> remote;
  reactive::Signal<bool> searching;
  reactive::Signal<bool> failed;
  reactive::Trigger arrival;  // fired on the main thread when an answer waits in the slot
  std::shared_ptr<window::RemoteSearchSlot> slot;
};

// In the current scope, over the window's search flag, securities, favourites and tags.
PickerState make_picker_state(const state::AppState& s);

// The search effect, the delivery effect and the open and close effects, in the current
// scope.
void install_search_effects(const PickerState& p, window::SymbolSearchServices services);

// A tag becomes one plain pick per member ticker, sorted; any other pick goes on as it is.
PickAction expand_tag_pick(PickAction add, reactive::Signal<state::SymbolTagMap> memberships);
// The plain route: tags expanded, the rest to `add`. The new-pane route: tags the plain
// way, the rest to `new_pane`.
void route_plain(const PickRoutes& routes, const PickerState& p, const SymbolPick& pick);
void route_new_pane(const PickRoutes& routes, const PickerState& p, const SymbolPick& pick);

// A row's click: the plain route, then the popover closed with its query emptied.
void pick_row(const PickRoutes& routes, const PickerState& p, const SymbolPick& pick);
// The field's key-down handler; true when handled (the arrows, Escape and Enter).
bool search_keys(const PickRoutes& routes, const PickerState& p, const keymap::KeyPress& press);

}  // namespace vek::app::symbol_picker

namespace vek::app::symbol_picker {
// The list's inputs read from the popover's signals (subscribing to all eight).
symbol_picker::PickerInputs top_bar_search_inputs(const symbol_picker::PickerState& p);
}  // namespace vek::app::symbol_picker
