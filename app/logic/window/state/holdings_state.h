#pragma once
// The window state of the holdings and allocation pages.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/lots.h"

namespace vek::app::state {

// The holdings page's start-up view and its saved views.
struct HoldingsState {
  Signal<bool> flat_view;
  Signal<std::vector<SavedViewRow>> saved_views;
  Signal<std::optional<SessionFilter>> session_filter;
  // The holdings page's filters and its positions drawer, as the settings start them.
  Signal<std::string> search_text;
  Signal<std::vector<std::string>> account_filter;  // empty: every account
  Signal<std::vector<std::string>> type_filter;     // empty: every type
  Signal<std::string> min_weight;                   // the weight filter's text
  Signal<core::LotMethod> drawer_lot_method;
  Signal<DrawerRange> holdings_drawer_range;
  Signal<DrawerRange> security_drawer_range;
  // The rest of the page state a saved view is compared with.
  Signal<std::string> max_weight;  // the weight filter's upper text
  Signal<size_t> direction;        // 0: unfiltered, 1: gainers, 2: losers
  // The table's sort signal, present once the table is built (it may still hold no sort).
  Signal<std::optional<Signal<std::optional<components::table::TableSort>>>> sort_state;
  Signal<std::optional<std::string>> active_saved_view;  // a saved view id
  Signal<bool> filters_active;                           // some filter is set, no saved view active
  Signal<uint64_t> filter_focus_request;                 // raised to focus the filter field
  Signal<bool> save_view_dialog_open;
  // The last saved-view write the store refused, said in the Views section until the next
  // view action.
  Signal<std::optional<std::string>> saved_view_notice;
  // The allocation page's drill-down, outermost first; its Back pops one level.
  Signal<std::vector<std::string>> allocation_breadcrumb;
  // The table's selected row and the row under its keyboard focus.
  Signal<std::optional<HoldingRowKey>> selected_row;
  Signal<std::optional<HoldingRowKey>> focused_row;
};

}  // namespace vek::app::state
