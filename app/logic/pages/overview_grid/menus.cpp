/*
 * Builds the rows of the overview's context menus and writes them, with a point, into the window's
 * overlay signals. A right-click menu sets rows and point together, while a menu reached from
 * another's entry goes through replace_open_menu and may keep the point already there. Entries
 * that lead to a further menu put that step off to the next turn. Row closures run after the
 * builder has returned, so they hold their own copies of the state, ids and point. Changes to the
 * widgets are left to ops, which also saves them.
 */
#include "app/logic/pages/overview_grid/menus.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/overview_grid/metric_catalog.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/customize/overview_layout.h"

namespace vek::app::overview_grid {

using data::config::MetricPref;
using data::config::WidgetPref;
using state::ContextMenuItem;
using state::WindowPoint;

namespace {
constexpr std::string_view kCheck = "\u2713";

// The mark takes the item's detail slot, so a detail set earlier is lost when `on` is true.
ContextMenuItem checked(ContextMenuItem item, bool on) {
  if (on) item.detail = std::string(kCheck);
  return item;
}

// This turns the mode on and leaves it on when chosen again; the background menu has an entry of
// its own that flips it.
ContextMenuItem customize_entry(const state::AppState& s) {
  return state::menu_entry("Customize layout", [flag = s.layout.customize_overview] { flag.set(true); });
}

// "Choose metrics…": the add-metric menu on the next turn, where this menu was opened.
ContextMenuItem choose_metrics_entry(const state::AppState& s, const Deferral& later, WindowPoint at) {
  return state::menu_entry("Choose metrics\u2026", [s, later, at] {
    // This entry leaves keep_open alone, unlike the add-widget one. If the menu's point has been
    // cleared by the next turn, replace_open_menu sets `at`, so the metric menu still appears
    // where this one was.
    run_next_turn(later, [s, later, at] { show_add_metric_menu(s, later, at); });
  });
}

// Opening afresh overwrites the point even when a menu is already up, so a second right-click
// moves the menu to the new place. replace_open_menu is the variant that respects an existing
// point.
void open(const state::AppState& s, MenuItems items, WindowPoint at) {
  s.overlays.context_menu_items.set(std::move(items));
  s.overlays.context_menu_position.set(at);
}
}  // namespace

void replace_open_menu(const state::AppState& s, MenuItems items, WindowPoint at) {
  s.overlays.context_menu_items.set(std::move(items));
  // A point that is set is what marks a menu as open. The read is untracked, so a caller running
  // inside a reactive computation does not come to depend on the menu's position.
  if (!s.overlays.context_menu_position.get_untracked()) s.overlays.context_menu_position.set(at);
}

// --- adding widgets -------------------------------------------------------------------

ContextMenuItem add_widget_menu_item(const state::AppState& s, const Deferral& later,
                                     std::optional<std::string> anchor, WindowPoint at) {
  ContextMenuItem item = state::menu_entry("Add widget\u2026", [s, later, anchor = std::move(anchor), at] {
    add_widget_chosen(s, later, anchor, at);
  });
  // The open menu has to keep its point until the next turn: replace_open_menu then finds it and
  // swaps just the rows, so the menu does not jump.
  item.keep_open = true;
  return item;
}

void add_widget_chosen(const state::AppState& s, const Deferral& later, std::optional<std::string> anchor,
                       WindowPoint at) {
  // The anchor is moved into the closure because the call runs after this function has returned.
  // The rows are built on that later turn, so they reflect the layout as it is then.
  run_next_turn(later, [s, anchor = std::move(anchor), at] { show_add_widget_menu(s, anchor, at); });
}

MenuItems add_widget_menu_items(const state::AppState& s, const std::optional<std::string>& anchor) {
  std::vector<std::string> kinds;
  s.layout.overview_layout.with_untracked([&](const std::vector<WidgetPref>& list) {
    for (const WidgetPref& w : list) kinds.push_back(w.kind);
  });
  MenuItems out;
  std::string_view group;
  for (const catalog::CardSpec& card : catalog::cards()) {
    // The first card gets no divider because nothing precedes it. Groups A, A, B give one divider,
    // before B; a group whose cards were not adjacent in the catalog would be split into several
    // sections.
    if (!out.empty() && card.group != group) out.push_back(state::menu_divider());
    group = card.group;
    // Worked out when the menu is built and carried into the click. ops::add_widget checks the
    // layout again, so a single kind added in the meantime is still refused there. Kinds that
    // allow several widgets never count as present.
    const bool present = !card.multiple && std::find(kinds.begin(), kinds.end(), card.id) != kinds.end();
    out.push_back(
        checked(state::menu_entry(std::string(card.title),
                                  [s, anchor, kind = std::string(card.id), label = std::string(card.title),
                                   present] { add_widget_item_chosen(s, kind, label, anchor, present); }),
                present));
  }
  out.push_back(state::menu_divider());
  out.push_back(
      state::menu_entry("Browse gallery\u2026", [open = s.layout.widget_gallery_open] { open.set(true); }));
  return out;
}

void show_add_widget_menu(const state::AppState& s, const std::optional<std::string>& anchor,
                          WindowPoint at) {
  replace_open_menu(s, add_widget_menu_items(s, anchor), at);
}

void add_widget_item_chosen(const state::AppState& s, std::string_view kind, std::string_view label,
                            const std::optional<std::string>& anchor, bool already_present) {
  if (already_present) return;
  // False for a kind the catalog lacks or a single kind already in the layout. Leaving here keeps
  // the success toast from announcing a widget that was not added.
  if (!ops::add_widget(s, kind, anchor)) return;
  if (!toast::suppressed())
    toast::push(toast::ToastKind::Success, "Added " + std::string(label),
                "Right-click the card to configure it.");
}

// --- the page background ----------------------------------------------------------------

MenuItems background_menu_items(const state::AppState& s, const Deferral& later, WindowPoint at) {
  MenuItems out;
  // The background belongs to no widget, so there is no anchor and the new widget goes to the end
  // of the layout.
  out.push_back(add_widget_menu_item(s, later, std::nullopt, at));
  out.push_back(choose_metrics_entry(s, later, at));
  // The flag is read at the click and not when the menu is built, so the entry flips whatever mode
  // holds at that moment.
  out.push_back(state::menu_entry("Customize layout",
                                  [flag = s.layout.customize_overview] { flag.set(!flag.get_untracked()); }));
  out.push_back(state::menu_divider());
  // One reading serves both the label and the action, so the entry applies the preset it names
  // even if the one in force changes while the menu is open.
  const std::string preset = s.layout.overview_preset.get_untracked();
  out.push_back(state::menu_entry("Reset to " + preset + " preset",
                                  [s, preset] { layout::apply_overview_preset(s, preset); }));
  return out;
}

void show_background_menu(const state::AppState& s, const Deferral& later, WindowPoint at) {
  open(s, background_menu_items(s, later, at), at);
}

// --- a widget card ----------------------------------------------------------------------

MenuItems widget_menu_items(const state::AppState& s, const Deferral& later, const std::string& id,
                            WindowPoint at, double grid_width) {
  // A local copy, which `own` and `mine` point into. The row closures therefore capture the id and
  // not a pointer, since this list is gone by the time they run.
  const std::vector<WidgetPref> list = s.layout.overview_layout.get_untracked();
  const auto own = std::find_if(list.begin(), list.end(), [&](const WidgetPref& w) { return w.id == id; });
  const std::string kind = own == list.end() ? std::string() : own->kind;
  const catalog::CardSpec* card = catalog::card_by_id(kind);
  const uint8_t columns = layout::grid_columns(grid_width);

  MenuItems out;
  out.push_back(add_widget_menu_item(s, later, id, at));
  if (card && !card->options.empty())
    out.push_back(state::menu_entry(
        "Widget options\u2026", [s, later, id, at] { widget_options_deferred(s, later, id, at.x, at.y); }));
  if (card) {
    for (const data::config::WidgetSize size : card->sizes) {
      // The end test has to come first, because `own` must not be dereferenced when the id is not
      // in the layout.
      const bool current = own != list.end() && own->size == size;
      out.push_back(checked(state::menu_entry("Size " + std::string(size_label(size)),
                                              [s, id, size] { ops::set_widget_size(s, id, size); }),
                            current));
    }
  }

  const WidgetPref* mine = own == list.end() ? nullptr : &*own;
  // Moves are worked out among visible widgets alone, and ops::move_widget filters the same way.
  // With A hidden and B and C visible, C gets index 1, not 2. A hidden widget gets no index, and
  // so no move entries.
  std::vector<data::config::WidgetSize> sizes;
  std::optional<size_t> index;
  for (const WidgetPref& w : list) {
    if (!w.visible) continue;
    // Comparing addresses picks out the one element found above, even if another widget carried
    // the same id.
    if (&w == mine) index = sizes.size();
    sizes.push_back(w.size);
  }
  if (index) {
    struct Move {
      layout::MoveDirection direction;
      const char* label;
    };
    constexpr Move kMoves[] = {{layout::MoveDirection::Up, "Move up"},
                               {layout::MoveDirection::Down, "Move down"},
                               {layout::MoveDirection::Left, "Move left"},
                               {layout::MoveDirection::Right, "Move right"}};
    bool first = true;
    for (const Move& move : kMoves) {
      // Directions without a target are left out. The divider waits for the first one that has a
      // target, so a widget that cannot move does not end up with two dividers in a row.
      if (!layout::move_target(sizes, *index, columns, move.direction)) continue;
      if (first) out.push_back(state::menu_divider());
      first = false;
      out.push_back(state::menu_entry(move.label, [s, id, direction = move.direction, columns] {
        // The column count is the one from when the menu opened, but the target is computed again
        // from the layout at the click. If the move has become impossible, nothing happens.
        ops::move_widget(s, id, direction, columns);
      }));
    }
  }
  out.push_back(state::menu_divider());
  out.push_back(customize_entry(s));
  out.push_back(state::menu_entry("Remove widget", [s, id] { ops::remove_widget(s, id); }));
  return out;
}

void widget_context_menu(const state::AppState& s, const Deferral& later, const std::string& id,
                         WindowPoint at, double grid_width) {
  open(s, widget_menu_items(s, later, id, at, grid_width), at);
}

// --- the header metrics -----------------------------------------------------------------

std::unordered_map<std::string, std::string> metric_placement_tags(const std::vector<WidgetPref>& layout) {
  // Both day changes start out tagged because they are placed on the total card without any widget
  // having to list them.
  std::unordered_map<std::string, std::string> out{{"day_change", "on the total card"},
                                                   {"day_change_pct", "on the total card"}};
  for (const WidgetPref& w : layout) {
    const catalog::CardSpec* card = catalog::card_by_id(w.kind);
    if (!card) continue;
    for (std::string_view metric : card->metric_ids)
      out[std::string(metric)] = "on the " + std::string(card->title) + " card";
  }
  return out;
}

MenuItems add_metric_menu_items(const state::AppState& s, const Deferral& later, WindowPoint at) {
  const std::vector<MetricPref> prefs = s.layout.overview_metric_prefs.get_untracked();
  const auto tags = s.layout.overview_layout.with_untracked(
      [](const std::vector<WidgetPref>& list) { return metric_placement_tags(list); });
  const auto& advanced = allowed_perf_metric_ids();
  MenuItems out;
  for (const catalog::CatalogOption& option : catalog::holdings_metric_options().items) {
    // A metric without a stored preference counts as not shown, the same as one stored as hidden.
    const bool shown = std::any_of(prefs.begin(), prefs.end(),
                                   [&](const MetricPref& p) { return p.id == option.id && p.visible; });
    std::string label = option.label;
    // The placement tag is tried first, so a performance metric that a card in the layout also
    // lists is tagged with that card and not with Performance.
    if (const auto tag = tags.find(option.id); tag != tags.end())
      label += "  \u00b7 " + tag->second;
    else if (advanced.contains(option.id))
      label += "  \u00b7 from Performance";
    out.push_back(checked(
        state::menu_entry(std::move(label),
                          [s, later, id = option.id, at] { toggle_metric_and_reopen(s, later, id, at); }),
        shown));
  }
  return out;
}

void show_add_metric_menu(const state::AppState& s, const Deferral& later, WindowPoint at) {
  replace_open_menu(s, add_metric_menu_items(s, later, at), at);
}

void toggle_metric_and_reopen(const state::AppState& s, const Deferral& later, const std::string& metric_id,
                              WindowPoint at) {
  // Reopening is handed over as the follow-up instead of being called here: rows built before the
  // toggle had run would still carry the old check mark.
  metric_toggle_deferred(s, later, metric_id, [s, later, at] { show_add_metric_menu(s, later, at); });
}

MenuItems metric_cell_menu_items(const state::AppState& s, const Deferral& later,
                                 const std::string& metric_id, WindowPoint at) {
  MenuItems out;
  // A header metric is not a widget, so it offers no anchor and the new widget goes to the end.
  out.push_back(add_widget_menu_item(s, later, std::nullopt, at));
  out.push_back(state::menu_divider());
  out.push_back(state::menu_entry("Hide metric", [s, metric_id] {
    customize::toggle_hidden(s.layout.overview_metric_prefs, metric_id,
                             s.shared->callbacks.list_savers.save_overview_metric_prefs);
  }));
  out.push_back(choose_metrics_entry(s, later, at));
  out.push_back(state::menu_divider());
  out.push_back(customize_entry(s));
  return out;
}

void metric_cell_menu(const state::AppState& s, const Deferral& later, const std::string& metric_id,
                      WindowPoint at) {
  open(s, metric_cell_menu_items(s, later, metric_id, at), at);
}

// The deferral is all that is bound here; the state comes from the context given with each call.
// The callbacks keep their own copy of the deferral, so they can outlive the argument.
PageMenus page_menus(const Deferral& later) {
  PageMenus menus;
  menus.background = [later](const OverviewCtx& ctx, Point window) {
    show_background_menu(ctx.state, later, {window.x, window.y});
  };
  menus.widget = [later](const OverviewCtx& ctx, const std::string& id, Point window, double grid_width) {
    widget_context_menu(ctx.state, later, id, {window.x, window.y}, grid_width);
  };
  return menus;
}

}  // namespace vek::app::overview_grid
