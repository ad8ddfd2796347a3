#pragma once
// What the customisable pages share: section headings and loading bars, the edits of a
// surface's item list (also used by the palette and the keys), the card list actions of
// the context menu and item chooser, the menus themselves (written into the window's
// context menu), and the order a sortable card grid commits.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "data/config/pref_lists.h"
#include "reactive/reactive.h"

namespace vek::app::customize {

using data::config::MetricPref;
using PrefList = reactive::Signal<std::vector<MetricPref>>;
// Told of the whole list after every change made through the menus; the page saves it.
using Persist = state::Slot<void(const std::vector<MetricPref>&)>;

// --- looks ------------------------------------------------------------------------------

// A section's heading: the theme's subtitle size times its scale, its emphasis weight, the
// given colour, 24 above and 8 below.
theme::StyleRecord heading_style(core::theme::Color colour);
// A loading placeholder: the full width, `height` tall, never shrinking, on the hover
// colour with corners of 6.
theme::StyleRecord skeleton_style(double height);

// --- list edits -------------------------------------------------------------------------

// A shown item is hidden where it stands; a hidden one moves to the end and shows, its
// collapsed flag kept. An id the list lacks changes nothing.
void toggle_item(std::vector<MetricPref>& items, std::string_view id);
// Swaps the item with the shown item `delta` (−1 or +1) steps away among the shown ones;
// hidden items between them keep their places. A hidden or unknown id, or no neighbour
// that way, changes nothing.
void move_item(std::vector<MetricPref>& items, std::string_view id, int delta);
// The ids of the shown items, in list order.
std::vector<std::string> shown_ids(const std::vector<MetricPref>& items);
// The items named in `order` take, in that order, the positions they hold; every other
// item (the hidden ones) stays where it is. Ids the list lacks are ignored.
std::vector<MetricPref> reordered(const std::vector<MetricPref>& items,
                                  const std::vector<std::string>& order);

// --- card list actions ------------------------------------------------------------------
//
// Each changes the list in one update of its signal and then, changed or not, tells the
// persist action of the list as it stands.

void toggle_collapsed(const PrefList& list, std::string_view id, const Persist& persist);
void toggle_hidden(const PrefList& list, std::string_view id, const Persist& persist);
void move_earlier(const PrefList& list, std::string_view id, const Persist& persist);
void move_later(const PrefList& list, std::string_view id, const Persist& persist);
void reset_to_defaults(const std::vector<MetricPref>& defaults, const PrefList& list, const Persist& persist);
// The sortable card grid's new order of the shown cards, written keeping the hidden ones
// in place.
void reorder_visible(const PrefList& list, const std::vector<std::string>& order, const Persist& persist);
// The shown ids of the list as it stands, read without tracking.
std::vector<std::string> visible_ids(const PrefList& list);

// --- menus ------------------------------------------------------------------------------

// What one customisable column or strip hands to its menus.
struct ModuleGridContext {
  std::shared_ptr<const std::vector<catalog::CatalogOption>> options;  // the surface's items
  std::shared_ptr<const std::vector<MetricPref>> defaults;
  PrefList list;
  Persist on_change;
  reactive::Signal<std::optional<state::WindowPoint>> menu_anchor;  // the menu shows while set
  reactive::Signal<std::vector<state::ContextMenuItem>> menu_entries;
  bool is_list = true;  // a module column: collapses, moves up and down; else a metric strip
  animation::Deferral later;
};

// The context of one of the catalog's surfaces on the window's context menu: its items,
// defaults, list signal and saver; none for an unknown key.
std::optional<ModuleGridContext> surface_grid_context(const state::AppState& s, std::string_view key,
                                                      bool is_list, animation::Deferral later);

// The menu of an item (or of the column, without an id): "Collapse"/"Expand" (columns
// only), "Hide …", the two moves where there is room, a divider, then "Modules" or
// "Metrics" (the chooser, on the next turn), a divider and "Reset to defaults". Written
// into the entries, then the anchor set to (x, y).
void show_module_menu(const ModuleGridContext& ctx, const std::optional<std::string>& id, double x, double y);
// The chooser: one row per item of the surface, "✓" beside the shown ones; a row toggles
// its item on the next turn and the chooser is built again with the checks as they now
// stand. The anchor is left as it is.
void show_toggle_menu(const ModuleGridContext& ctx);

// On the next turn: the chooser toggles the item (and persists), then opens again.
void chooser_toggle_later(const ModuleGridContext& ctx, std::string id);
// On the next turn: opens the chooser.
void open_chooser_later(const ModuleGridContext& ctx);

}  // namespace vek::app::customize
