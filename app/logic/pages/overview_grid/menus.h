#pragma once
// The overview's context menus, written into the window's one context menu: a widget
// card's, the page background's, a header metric's, and the two menus they lead to, the
// add-widget menu (the catalog's kinds, "✓" on single kinds already in the layout) and the
// add-metric menu (every header metric, "✓" on the shown ones, tagged with where else the
// dashboard shows it). A menu opened from another's entry takes the place of the open one:
// its rows change, its point stays.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::overview_grid {

using MenuItems = std::vector<state::ContextMenuItem>;

// Writes the rows; the point only when no menu is open, so an open menu keeps its place.
void replace_open_menu(const state::AppState& s, MenuItems items, state::WindowPoint at);

// --- adding widgets -------------------------------------------------------------------

// "Add widget…": keeps the menu open, and on the next turn the add-widget menu replaces
// it at `at`. A widget added from it goes right after `anchor` (at the end without one).
state::ContextMenuItem add_widget_menu_item(const state::AppState& s, const Deferral& later,
                                            std::optional<std::string> anchor, state::WindowPoint at);
// That entry's action.
void add_widget_chosen(const state::AppState& s, const Deferral& later, std::optional<std::string> anchor,
                       state::WindowPoint at);
// The catalog's kinds in order, a divider where the group changes, then a divider and
// "Browse gallery…". A single kind present in the layout (hidden widgets too) carries "✓"
// and adds nothing.
MenuItems add_widget_menu_items(const state::AppState& s, const std::optional<std::string>& anchor);
void show_add_widget_menu(const state::AppState& s, const std::optional<std::string>& anchor,
                          state::WindowPoint at);
// One kind's row: adds it after the anchor with the "Added …" toast (unless toasts are
// suppressed); nothing when it showed as present or the add was refused.
void add_widget_item_chosen(const state::AppState& s, std::string_view kind, std::string_view label,
                            const std::optional<std::string>& anchor, bool already_present);

// --- the page background ----------------------------------------------------------------

// "Add widget…", "Choose metrics…" (the add-metric menu on the next turn), "Customize
// layout" (flips the mode), a divider and "Reset to {preset} preset", naming the preset in
// force now.
MenuItems background_menu_items(const state::AppState& s, const Deferral& later, state::WindowPoint at);
void show_background_menu(const state::AppState& s, const Deferral& later, state::WindowPoint at);

// --- a widget card ----------------------------------------------------------------------

// "Add widget…", "Widget options…" and the kind's sizes ("✓" on the widget's), then the
// moves the grid of that width allows after a divider, a divider, "Customize layout" and
// "Remove widget". An unknown kind has neither options nor sizes.
MenuItems widget_menu_items(const state::AppState& s, const Deferral& later, const std::string& id,
                            state::WindowPoint at, double grid_width);
void widget_context_menu(const state::AppState& s, const Deferral& later, const std::string& id,
                         state::WindowPoint at, double grid_width);

// --- the header metrics -----------------------------------------------------------------

// Where else the dashboard shows a metric, in the person's words: the day changes "on the
// total card", then every widget's catalog metrics "on the Risk & ratios card" (its kind's
// title), later widgets (hidden ones too) replacing earlier ones.
std::unordered_map<std::string, std::string> metric_placement_tags(
    const std::vector<data::config::WidgetPref>& layout);
// Every overview metric in the catalog's order, "✓" on the shown ones, its label followed
// by "  · " and where else it shows, else "  · from Performance" for a performance metric. A row hides
// or shows its metric on the next turn, saves the strip and opens the menu again at `at`.
MenuItems add_metric_menu_items(const state::AppState& s, const Deferral& later, state::WindowPoint at);
void show_add_metric_menu(const state::AppState& s, const Deferral& later, state::WindowPoint at);
// Shows or hides the metric (saving the strip), then opens the add-metric menu at `at`.
void toggle_metric_and_reopen(const state::AppState& s, const Deferral& later, const std::string& metric_id,
                              state::WindowPoint at);

// A header metric's menu: "Add widget…", a divider, "Hide metric", "Choose metrics…" (the
// add-metric menu on the next turn), a divider and "Customize layout".
MenuItems metric_cell_menu_items(const state::AppState& s, const Deferral& later,
                                 const std::string& metric_id, state::WindowPoint at);
void metric_cell_menu(const state::AppState& s, const Deferral& later, const std::string& metric_id,
                      state::WindowPoint at);

// The page's menus as the grid and the page open them.
PageMenus page_menus(const Deferral& later);

}  // namespace vek::app::overview_grid
