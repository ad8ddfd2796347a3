/*
 * Edits the ordered preference lists behind the customisable surfaces and builds the context menus
 * that trigger those edits. The list actions go through edit_and_persist, which updates the signal
 * once and then hands the result to the saver, while plain vector functions such as toggle_item
 * and move_item do the work. surface_grid_context gathers a surface's signals, defaults and saver
 * into one context, which the menu rows capture by copy so they can act after the builder has
 * returned. Opening the chooser and toggling one of its rows both wait for the next turn.
 */
#include "app/logic/window/customize/helpers.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/catalog/surface_lists.h"

namespace vek::app::customize {

namespace {
// One change of the list in one update, then the persist call, changed or not.
template <class Edit>
void edit_and_persist(const PrefList& list, const Persist& persist, Edit&& edit) {
  // The update ends before the list is read again below, so the saver gets the edited list.
  list.update([&](std::vector<MetricPref>& items) { edit(items); });
  // The slot and the callable in it can each be empty; the edit then stays in memory only. The
  // untracked read keeps a caller inside an effect from subscribing to the list.
  if (persist && *persist)
    list.with_untracked([&](const std::vector<MetricPref>& items) { (*persist)(items); });
}

// Falls back to "Metric" both without options and for an id none of them has, so the menu row then
// reads "Hide Metric".
std::string option_label(const ModuleGridContext& ctx, std::string_view id) {
  if (ctx.options)
    for (const auto& o : *ctx.options)
      if (o.id == id) return o.label;
  return "Metric";
}
}  // namespace

// The size and weight are taken from the theme current at the call, so a record kept across a
// theme change holds the old ones.
theme::StyleRecord heading_style(core::theme::Color colour) {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_subtitle);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = colour;
  s.padding.top = 24;
  s.padding.bottom = 8;
  return s;
}

theme::StyleRecord skeleton_style(double height) {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(height);
  // Without this, a flex column too short for its content could squeeze the bar below its height.
  s.flex_shrink = 0;
  s.background = theme::color(core::theme::ThemeToken::BgHover);
  s.radius = 6;
  return s;
}

// Two toggles do not restore the order: from a, b, c all shown, toggling b hides it in the middle,
// and toggling it again gives a, c, b.
void toggle_item(std::vector<MetricPref>& items, std::string_view id) {
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.id == id; });
  if (it == items.end()) return;
  if (it->visible) {
    it->visible = false;
    return;
  }
  // Moved out before the erase, which invalidates the iterator and shifts the later items down.
  MetricPref shown = std::move(*it);
  shown.visible = true;
  items.erase(it);
  items.push_back(std::move(shown));
}

void move_item(std::vector<MetricPref>& items, std::string_view id, int delta) {
  // Holds indices into `items`, so a step among the shown ones can jump over hidden ones. With a,
  // x (hidden), b it is {0, 2}; moving b by -1 swaps items 2 and 0 and gives b, x, a.
  std::vector<size_t> shown;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].visible) shown.push_back(i);
  const auto at = std::find_if(shown.begin(), shown.end(), [&](size_t i) { return items[i].id == id; });
  if (at == shown.end()) return;
  // Signed, so a step before the first shown item becomes -1 and is refused below instead of
  // wrapping to a huge index.
  const auto place = static_cast<ptrdiff_t>(at - shown.begin()) + delta;
  if (place < 0 || place >= static_cast<ptrdiff_t>(shown.size())) return;
  std::swap(items[*at], items[shown[static_cast<size_t>(place)]]);
}

std::vector<std::string> shown_ids(const std::vector<MetricPref>& items) {
  std::vector<std::string> out;
  for (const auto& p : items)
    if (p.visible) out.push_back(p.id);
  return out;
}

// Example: for a, h, b, c and the order c, a, b, `held` is {0, 2, 3} and `incoming` is {3, 0, 2},
// so the result is c, h, a, b with h untouched.
std::vector<MetricPref> reordered(const std::vector<MetricPref>& items,
                                  const std::vector<std::string>& order) {
  std::vector<size_t> held;      // positions of the named items, in list order
  std::vector<size_t> incoming;  // the same items in the new order
  std::vector<bool> taken(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i)
    if (std::find(order.begin(), order.end(), items[i].id) != order.end()) held.push_back(i);
  for (const auto& id : order) {
    for (size_t i : held) {
      // An entry is used once, so an id repeated in `order` adds nothing the second time. This
      // also keeps `incoming` no longer than `held`, which the indexing below relies on.
      if (!taken[i] && items[i].id == id) {
        taken[i] = true;
        incoming.push_back(i);
        break;
      }
    }
  }
  std::vector<MetricPref> out = items;
  // Reads from `items`, not `out`, because earlier rounds may already have overwritten the source
  // position in `out`.
  for (size_t k = 0; k < incoming.size(); ++k) out[held[k]] = items[incoming[k]];
  return out;
}

void toggle_collapsed(const PrefList& list, std::string_view id, const Persist& persist) {
  edit_and_persist(list, persist, [&](std::vector<MetricPref>& items) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.id == id; });
    if (it != items.end()) it->collapsed = !it->collapsed;
  });
}

void toggle_hidden(const PrefList& list, std::string_view id, const Persist& persist) {
  edit_and_persist(list, persist, [&](std::vector<MetricPref>& items) { toggle_item(items, id); });
}

void move_earlier(const PrefList& list, std::string_view id, const Persist& persist) {
  edit_and_persist(list, persist, [&](std::vector<MetricPref>& items) { move_item(items, id, -1); });
}

void move_later(const PrefList& list, std::string_view id, const Persist& persist) {
  edit_and_persist(list, persist, [&](std::vector<MetricPref>& items) { move_item(items, id, +1); });
}

// Replaces whole entries, so order, visibility and collapsed flags all go back together.
void reset_to_defaults(const std::vector<MetricPref>& defaults, const PrefList& list,
                       const Persist& persist) {
  edit_and_persist(list, persist, [&](std::vector<MetricPref>& items) { items = defaults; });
}

void reorder_visible(const PrefList& list, const std::vector<std::string>& order, const Persist& persist) {
  edit_and_persist(list, persist, [&](std::vector<MetricPref>& items) { items = reordered(items, order); });
}

std::vector<std::string> visible_ids(const PrefList& list) {
  return list.with_untracked([](const std::vector<MetricPref>& items) { return shown_ids(items); });
}

std::optional<ModuleGridContext> surface_grid_context(const state::AppState& s, std::string_view key,
                                                      bool is_list, animation::Deferral later) {
  auto items = catalog::items_for_surface(s, key);
  if (!items) return std::nullopt;
  // Stays empty when no catalog surface has the key; the context still gets a non-null list, and
  // the chooser then has no rows.
  std::vector<catalog::CatalogOption> options;
  for (auto& surface : catalog::build_catalog())
    if (surface.key == key) options = std::move(surface.items);
  return ModuleGridContext{std::make_shared<const std::vector<catalog::CatalogOption>>(std::move(options)),
                           std::make_shared<const std::vector<MetricPref>>(std::move(items->defaults)),
                           items->items,
                           items->save,
                           s.overlays.context_menu_position,
                           s.overlays.context_menu_items,
                           is_list,
                           std::move(later)};
}

void show_module_menu(const ModuleGridContext& ctx, const std::optional<std::string>& id, double x,
                      double y) {
  std::vector<state::ContextMenuItem> out;
  if (id) {
    // A snapshot: labels and offered moves follow the list as it is when the menu opens, while a
    // clicked row edits the list as it stands at the click.
    const std::vector<MetricPref> items = ctx.list.get_untracked();
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.id == *id; });
    const std::vector<std::string> shown = shown_ids(items);
    const bool visible = it != items.end() && it->visible;
    if (ctx.is_list) {
      const bool collapsed = it != items.end() && it->collapsed;
      out.push_back(state::menu_entry(collapsed ? "Expand" : "Collapse",
                                      [ctx, id = *id] { toggle_collapsed(ctx.list, id, ctx.on_change); }));
    }
    out.push_back(state::menu_entry("Hide " + option_label(ctx, *id),
                                    [ctx, id = *id] { toggle_hidden(ctx.list, id, ctx.on_change); }));
    // `visible` must be tested first: it guarantees that `shown` has an element, without which
    // front() and back() would be undefined. With a and b shown in a strip, b gets "Move left" but
    // no "Move right".
    if (visible && shown.front() != *id)
      out.push_back(state::menu_entry(ctx.is_list ? "Move up" : "Move left",
                                      [ctx, id = *id] { move_earlier(ctx.list, id, ctx.on_change); }));
    if (visible && shown.back() != *id)
      out.push_back(state::menu_entry(ctx.is_list ? "Move down" : "Move right",
                                      [ctx, id = *id] { move_later(ctx.list, id, ctx.on_change); }));
    out.push_back(state::menu_divider());
  }
  out.push_back(state::menu_entry(
      ctx.is_list ? "Modules" : "Metrics", [ctx] { open_chooser_later(ctx); }, true));
  out.push_back(state::menu_divider());
  out.push_back(state::menu_entry("Reset to defaults", [ctx] {
    reset_to_defaults(ctx.defaults ? *ctx.defaults : std::vector<MetricPref>{}, ctx.list, ctx.on_change);
  }));
  // The entries go in before the anchor, since setting the anchor shows the menu; the other order
  // could show the previous rows for a moment.
  ctx.menu_entries.set(std::move(out));
  ctx.menu_anchor.set(state::WindowPoint{x, y});
}

void show_toggle_menu(const ModuleGridContext& ctx) {
  std::vector<state::ContextMenuItem> out;
  const std::vector<MetricPref> items = ctx.list.get_untracked();
  if (ctx.options) {
    for (const auto& o : *ctx.options) {
      // An option that the list lacks counts as not shown. Its row stays unticked after a click,
      // because toggle_item ignores unknown ids.
      const bool shown = std::any_of(items.begin(), items.end(),
                                     [&](const MetricPref& p) { return p.id == o.id && p.visible; });
      auto row = state::menu_entry(
          o.label, [ctx, id = o.id] { chooser_toggle_later(ctx, id); }, true);
      if (shown) row.detail = "\u2713";
      out.push_back(std::move(row));
    }
  }
  ctx.menu_entries.set(std::move(out));
}

void chooser_toggle_later(const ModuleGridContext& ctx, std::string id) {
  animation::run_next_turn(ctx.later, [ctx, id = std::move(id)] {
    // The signals may have been disposed of between the scheduling and this turn, so both are
    // checked before either is used.
    if (!ctx.list.is_alive() || !ctx.menu_entries.is_alive()) return;
    // Has to come before the rebuild, which reads the list again to place the ticks.
    toggle_hidden(ctx.list, id, ctx.on_change);
    show_toggle_menu(ctx);
  });
}

void open_chooser_later(const ModuleGridContext& ctx) {
  animation::run_next_turn(ctx.later, [ctx] {
    if (ctx.list.is_alive() && ctx.menu_entries.is_alive()) show_toggle_menu(ctx);
  });
}

}  // namespace vek::app::customize
