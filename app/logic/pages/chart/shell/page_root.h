#pragma once
// The chart page root without a display: the breakpoints of its width, the chart column's
// side paddings, the rails' display modes, the tab row's items and overflow, the saved-
// workspace rows of the workspace menu, the styles of the page's containers and menu rows,
// the effects that keep the page in step with the window (events store, range and pane
// selection per workspace, the selected pane's range, the tabs) and the chart requests the
// page takes up when it shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/chart/page_state.h"
#include "app/logic/window/performance/derivation_runs.h"

namespace vek::app::chart_shell {

inline constexpr double kNarrowPx = 1100;
inline constexpr double kVeryNarrowPx = 900;
inline constexpr double kWidePadding = 48;
inline constexpr double kTightPadding = 12;
inline constexpr double kRailTop = 156;

bool is_narrow(double page_width);
bool is_very_narrow(double page_width);

struct SidePadding {
  double left = kWidePadding;
  double right = kWidePadding;
  friend bool operator==(const SidePadding&, const SidePadding&) = default;
};
// A side keeps room for its rail while anything of it shows (whole, or a collapsed or floating
// stub, each 44 px wide 4 px in from the edge), so nothing of a rail lies over the plot; only
// hidden rails leave the tight padding.
SidePadding side_padding(bool rails_hidden);
// Full size, 12 above and 8 below, the side paddings of the flags.
theme::StyleRecord chart_column_style(const SidePadding& padding);

// A rail shows whole, as a stub that expands it, or (the page very narrow) as a stub that
// floats a copy of it; a stored collapse is kept while the page is narrow.
enum class RailMode : uint8_t { Expanded = 0, Collapsed = 1, Floating = 2 };
RailMode rail_mode(bool very_narrow, bool collapsed);
// Writes the mode only when it differs (an equal one rebuilds nothing).
void write_rail_mode(reactive::Signal<RailMode> mode, RailMode next);
// A rail's place on a page `page_height` tall: 156 below the top while it fits there, else
// raised as far as 8 from the top (it sits in the column's side padding, so it covers
// nothing), and no taller than the page leaves 8 from the bottom: the rest scrolls.
inline constexpr double kRailMargin = 8;
struct RailPlace {
  double top = kRailTop;
  double height = 0;
  bool scrolls = false;
  friend bool operator==(const RailPlace&, const RailPlace&) = default;
};
RailPlace rail_place(double page_height, double rail_height);
// Absolutely placed 156 below the top, 4 from its side; the right one stacks above.
theme::StyleRecord rail_container_style(bool left, bool hidden);
// The tab group grows; it leaves the layout while the rails are hidden.
theme::StyleRecord tab_group_style(bool hidden);
// The tab row container: full width, a 1 px bottom border.
theme::StyleRecord tab_row_style();
theme::StyleRecord fill_style();
// The root: full size, never taller than its place.
theme::StyleRecord root_style();

// The drop-down menu button (its option rows are `components::list_row_style` with
// `components::check_mark_style` marks).
theme::StyleRecord menu_button_style();

// The tab row's (id, name) pairs in list order.
using TabItems = std::vector<std::pair<std::string, std::string>>;
TabItems tab_items(const std::vector<data::repo::WorkspaceSummary>& list);

// A row of the workspace menu: the current one is the workspace shown, by exact id.
struct SavedWorkspaceRow {
  std::string id;
  std::string name;
  bool current = false;
  friend bool operator==(const SavedWorkspaceRow&, const SavedWorkspaceRow&) = default;
};
std::vector<SavedWorkspaceRow> saved_workspace_rows(const std::vector<data::repo::WorkspaceSummary>& list,
                                                    const std::optional<std::string>& current_id);

// --- the page's synchronisation ----------------------------------------------------------

// One run of the workspace switch: a new id is remembered, and a listed workspace's range
// becomes the page's. Returns whether the id was new.
bool restore_range_on_switch(const std::optional<core::WorkspaceId>& id,
                             std::optional<core::WorkspaceId>& last_seen,
                             const std::map<core::WorkspaceId, core::ChartWorkspace>& workspaces,
                             reactive::Signal<core::TimeRange> range);
// The selection kept for the workspace, else pane 0 alone.
state::PaneSelection remembered_selection(const std::optional<core::WorkspaceId>& id,
                                          const std::map<core::WorkspaceId, state::PaneSelection>& memory);
// Keeps the selection under the shown workspace when it differs; nothing without one.
void remember_selection(const std::optional<core::WorkspaceId>& id, const state::PaneSelection& selection,
                        reactive::Signal<std::map<core::WorkspaceId, state::PaneSelection>> memory);
// The primary pane's own range, else the workspace's; none without a workspace.
std::optional<core::TimeRange> selected_range(const std::optional<core::ChartWorkspace>& workspace,
                                              const state::PaneSelection& selection);
// The tickers of the workspace's panes, first occurrence first.
std::vector<std::string> workspace_tickers(const std::optional<core::ChartWorkspace>& workspace);

// What the page's effects read beside the page state.
struct PageSync {
  chart::ChartPageState page;
  reactive::Signal<std::map<core::WorkspaceId, state::PaneSelection>> memory;
  reactive::Signal<TabItems> tab_items;
  // The events store's inputs.
  reactive::Signal<state::TransactionRows> transactions;
  reactive::Signal<std::vector<core::UserEvent>> notes;
  reactive::Signal<state::SymbolTagMap> symbol_tags;
  reactive::Signal<state::TagColorMap> tags;
  reactive::Signal<std::vector<core::Security>> securities;
  // The window's page: the store is built with the page, then again only while the chart
  // page shows (an input changed while another page showed: when it next shows). None:
  // always.
  reactive::Signal<state::View> current_view;
  // Asks for the company events of tickers not asked for yet; empty: none.
  std::function<void(const std::vector<std::string>&)> load_market_events;
  // Builds the store: the work on the window's workers, its answer on the window's thread,
  // an answer a newer build replaced dropped. Empty: at once.
  std::function<void(const std::shared_ptr<performance::DerivationRuns>&, state::OffThreadWork)> run_build;
};
PageSync page_sync(const state::AppState& s, const chart::ChartPageState& page,
                   reactive::Signal<TabItems> tab_items);
// Installs, in the current scope and in this order: the events store rebuild, the switch
// that restores the range, the selection restore and store, the selected pane's range, the
// tab items and the company events of the shown workspace's tickers.
void install_page_sync(const PageSync& sync);

// --- chart requests ------------------------------------------------------------------------

// The pane the window asked for joins the shown workspace (the layout grows to hold it, a
// fifth pane is refused) or opens a workspace of its own; a symbol pair opens a workspace
// comparing the two. Each request is cleared once taken.
void take_pending_requests(const state::AppState& s, const data::Clock& clock);

}  // namespace vek::app::chart_shell
