#pragma once
// What pages register in the window state for the keys and commands that reach into them:
// the chart page's commands, the list focus and the onboarding replay. Each is empty until
// its page (or service) fills it; a caller that finds one empty skips the step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/window/state/records.h"
#include "core/chart/chart_type.h"
#include "core/chart/time_range.h"
#include "core/chart/workspace.h"
#include "core/keymap/keymap.h"
#include "data/clock.h"

namespace vek::app::state {

struct AppState;

template <class F>
using PageSlot = std::shared_ptr<const std::function<F>>;

// The event layers of a chart pane, as the chart's layer switch numbers them.
// What a page's action needs beside the window state: where it writes the configuration
// (none: this run only), the wall clock a new workspace is stamped with, and the clipboard
// a copy goes to (none: nothing is copied).
struct PageActionContext {
  std::optional<std::filesystem::path> config_folder;
  std::shared_ptr<const data::Clock> clock;
  platform::Clipboard* clipboard = nullptr;
};

enum class ChartEventLayer : uint8_t { Trades, Dividends, Earnings, Splits, MyNotes, Filings };

// What the main window does to itself, as its menu's Window and Vek items do.
enum class WindowAction : uint8_t { Minimize, Zoom, Quit };

struct PageSlots {
  // The chart page, while it is built.
  PageSlot<void(const core::ChartType&)> chart_set_type;
  PageSlot<void(core::keymap::CycleDirection)> chart_cycle_type;
  // The selected panes' range one preset on or back from the primary pane's.
  PageSlot<void(core::keymap::CycleDirection)> chart_cycle_range;
  PageSlot<void()> chart_cycle_normalize;
  PageSlot<void(core::keymap::CycleDirection)> chart_cycle_tab;
  PageSlot<void()> chart_delete_selected_drawing;
  PageSlot<void()> chart_copy_drawings;
  PageSlot<void()> chart_paste_drawings;
  PageSlot<void()> chart_undo_drawing;
  PageSlot<void()> chart_redo_drawing;
  PageSlot<void()> chart_colour_selected_drawings;  // the drawing colour onto the selection
  PageSlot<void(ChartEventLayer)> chart_toggle_event_layer;
  PageSlot<void()> chart_pin_note_on_date;
  // The focused pane's new indicator or drawing list.
  PageSlot<void(const std::vector<core::IndicatorInstance>&)> chart_indicators;
  PageSlot<void(const std::vector<core::Drawing>&)> chart_drawings;

  // Shows the onboarding again from its welcome step.
  PageSlot<void()> replay_onboarding;
  // The onboarding overlay, while it is built: where a view the tour points at is laid out,
  // under the tour's key.
  PageSlot<void(uint32_t key, std::function<Rect()> window_rect)> register_tour_anchor;
  // The transactions page, while it is built: the export of its rows to a CSV file.
  PageSlot<void()> export_transactions_csv;
  // The window's frame: runs the action of the toast it shows (an Undo), answering false
  // when that toast has none or no toast shows.
  PageSlot<bool()> run_toast_action;

  // Filled once when the window state is made, so the window's keys and menus name no page:
  // the keys' actions that belong to a page whether or not it shows (the chart inspector's
  // tabs, the workspaces, the overview's lists, the import review, the symbol picker),
  // answering true when the action was theirs;
  PageSlot<bool(const AppState&, const core::keymap::KeymapAction&, const PageActionContext&)> key_action;
  // a palette entry chosen from the menu bar, by its id;
  PageSlot<void(const AppState&, std::string_view entry_id, const PageActionContext&)> run_palette_entry;
  // a check for a newer version, as the About section starts one.
  PageSlot<void(const AppState&)> start_update_check;

  // The main window, while it is shown: its own actions, and an address opened with the
  // desktop's handler.
  PageSlot<void(WindowAction)> window_action;
  PageSlot<void(const std::string&)> open_address;
};

}  // namespace vek::app::state
