/*
 * Carries out the edits behind the overview's menus, gallery and option editors. Widget edits
 * change the layout signal first and then save from the state, so the save comes after the change.
 * Symbol edits work on a copy of the list, publish it to the signal and hand the same list to the
 * writer, if there is one. The text and list writers bridge the two, turning an editor's value
 * into JSON and storing it as a widget option.
 */
#include "app/logic/pages/overview_grid/ops.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/sortable/order.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/catalog/catalog.h"
#include "core/unicode.h"

namespace vek::app::overview_grid {

using data::config::WidgetPref;
using data::config::WidgetSize;

void gallery_add_widget(const state::AppState& s, std::string_view kind, std::string_view title,
                        bool already_added) {
  if (already_added) return;
  // A refused add leaves the gallery open and shows no toast.
  if (!ops::add_widget(s, kind)) return;
  s.layout.widget_gallery_open.set(false);
  if (!toast::suppressed())
    toast::push(toast::ToastKind::Success, "Added " + std::string(title),
                "Right-click the card to configure it.");
}

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid::ops {

namespace {
using Layout = std::vector<WidgetPref>;

Layout::iterator first_with_id(Layout& list, std::string_view id) {
  return std::find_if(list.begin(), list.end(), [&](const WidgetPref& w) { return w.id == id; });
}
}  // namespace

core::json::Value text_value(std::string_view text) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::String;
  v.text = std::string(text);
  return v;
}

core::json::Value list_value(const std::vector<std::string>& texts) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Array;
  v.items.reserve(texts.size());
  for (const std::string& t : texts) v.items.push_back(text_value(t));
  return v;
}

bool add_widget(const state::AppState& s, std::string_view kind, const std::optional<std::string>& after) {
  const catalog::CardSpec* card = catalog::card_by_id(kind);
  if (!card) return false;
  const std::vector<WidgetPref> before = s.layout.overview_layout.get_untracked();
  // Hidden widgets count here too: a single kind that is merely hidden cannot be added a second
  // time.
  if (!card->multiple &&
      std::any_of(before.begin(), before.end(), [&](const WidgetPref& w) { return w.kind == card->id; }))
    return false;
  std::vector<std::string> ids;
  ids.reserve(before.size());
  for (const WidgetPref& w : before) ids.push_back(w.id);

  WidgetPref added;
  // The number is chosen with all ids in view, hidden widgets included; 4 gives "w4".
  added.id = "w" + std::to_string(catalog::next_widget_number(ids));
  added.kind = std::string(card->id);
  // The first size listed is the default, so a catalog card must list at least one.
  added.size = card->sizes.front();
  added.visible = true;
  added.options = catalog::default_card_options(card->id);
  s.layout.overview_layout.update([&](std::vector<WidgetPref>& list) {
    // The end is the fallback when no anchor is given or its widget is gone. Adding w4 after w2 to
    // w1, w2, w3 gives w1, w2, w4, w3.
    auto at = list.end();
    if (after) {
      auto anchor = first_with_id(list, *after);
      if (anchor != list.end()) at = anchor + 1;
    }
    list.insert(at, std::move(added));
  });
  layout::save_overview_layout(s);
  return true;
}

void remove_widget(const state::AppState& s, std::string_view id) {
  s.layout.overview_layout.update([&](std::vector<WidgetPref>& list) {
    // Removes each widget with that id, whereas the size and option edits change the first match.
    // An unknown id removes nothing, but the layout is saved all the same.
    std::erase_if(list, [&](const WidgetPref& w) { return w.id == id; });
  });
  layout::save_overview_layout(s);
}

void set_widget_size(const state::AppState& s, std::string_view id, WidgetSize size) {
  s.layout.overview_layout.update([&](std::vector<WidgetPref>& list) {
    auto w = first_with_id(list, id);
    if (w == list.end()) return;
    const catalog::CardSpec* card = catalog::card_by_id(w->kind);
    // A size the kind does not offer is ignored, as is any size for an unknown kind.
    if (card && std::find(card->sizes.begin(), card->sizes.end(), size) != card->sizes.end()) w->size = size;
  });
  layout::save_overview_layout(s);
}

void set_widget_option(const state::AppState& s, std::string_view id, std::string_view key,
                       core::json::Value value) {
  s.layout.overview_layout.update([&](std::vector<WidgetPref>& list) {
    auto w = first_with_id(list, id);
    // Replaces the option under that key or adds it. If the widget is gone the value is dropped.
    if (w != list.end()) w->options.insert_or_assign(std::string(key), std::move(value));
  });
  layout::save_overview_layout(s);
}

// The writer owns its state, id and key, so an editor can keep it. The widget is looked up at each
// write, so one arriving after its removal changes no option.
TextWriter set_widget_option_text(state::AppState s, std::string id, std::string key) {
  return [s = std::move(s), id = std::move(id), key = std::move(key)](const std::string& text) {
    set_widget_option(s, id, key, text_value(text));
  };
}

ListWriter set_widget_option_list(state::AppState s, std::string id, std::string key) {
  return [s = std::move(s), id = std::move(id), key = std::move(key)](const std::vector<std::string>& texts) {
    set_widget_option(s, id, key, list_value(texts));
  };
}

void add_symbol_to_option(const SymbolEntry& entry, std::string_view typed) {
  const std::string_view trimmed = core::unicode::trim(typed);
  if (trimmed.empty()) return;
  // Upper-casing comes before the duplicate test, so " abc " is refused when "ABC" is already
  // listed. A duplicate leaves the query as typed; it is cleared only after a symbol has been
  // added.
  const std::string symbol = core::unicode::ascii_upper(trimmed);
  std::vector<std::string> list = entry.chosen.get_untracked();
  if (std::find(list.begin(), list.end(), symbol) != list.end()) return;
  list.push_back(symbol);
  entry.chosen.set(list);
  if (entry.store) entry.store(list);
  entry.query.set(std::string());
  entry.highlighted.set(0);
}

void move_symbol_up(std::string_view symbol, reactive::Signal<std::vector<std::string>> symbols,
                    const ListWriter& store) {
  std::vector<std::string> list = symbols.get_untracked();
  auto at = std::find(list.begin(), list.end(), symbol);
  // The first symbol and an unknown one leave the signal alone, so its readers are not notified,
  // but the list still goes to the writer.
  if (at != list.end() && at != list.begin()) {
    std::iter_swap(at - 1, at);
    symbols.set(list);
  }
  if (store) store(list);
}

void remove_symbol_from_option(std::string_view symbol, reactive::Signal<std::vector<std::string>> symbols,
                               const ListWriter& store) {
  std::vector<std::string> list = symbols.get_untracked();
  if (std::erase(list, symbol) > 0) symbols.set(list);
  if (store) store(list);
}

void move_symbol_down(std::string_view symbol, reactive::Signal<std::vector<std::string>> symbols,
                      const ListWriter& store) {
  std::vector<std::string> list = symbols.get_untracked();
  auto at = std::find(list.begin(), list.end(), symbol);
  // The end test must come first, since stepping past the end iterator is not allowed.
  if (at != list.end() && at + 1 != list.end()) {
    std::iter_swap(at, at + 1);
    symbols.set(list);
  }
  if (store) store(list);
}

void move_widget(const state::AppState& s, std::string_view id, layout::MoveDirection direction,
                 uint8_t columns) {
  std::vector<std::string> ids;
  std::vector<WidgetSize> sizes;
  s.layout.overview_layout.with_untracked([&](const std::vector<WidgetPref>& list) {
    for (const WidgetPref& w : list) {
      // The index and sizes passed to move_target count visible widgets, the same way the widget
      // menu counts them when it decides which moves to offer.
      if (!w.visible) continue;
      ids.push_back(w.id);
      sizes.push_back(w.size);
    }
  });
  auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) return;
  const auto index = static_cast<size_t>(at - ids.begin());
  const std::optional<size_t> target = layout::move_target(sizes, index, columns, direction);
  if (!target) return;
  // The id is taken out before erase invalidates the iterator, and the target counts positions
  // after the removal. Moving w1 to 2 in w1, w2, w3 leaves w2, w3 and then gives w2, w3, w1.
  std::string moved = std::move(*at);
  ids.erase(at);
  ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(*target), std::move(moved));
  reorder_widgets(s, ids);
}

void reorder_widgets(const state::AppState& s, const std::vector<std::string>& order) {
  // The save runs as a callback of apply_order; it ignores the list it is given and saves from the
  // state.
  sortable::apply_order<WidgetPref>(s.layout.overview_layout, order, [&s](const std::vector<WidgetPref>&) {
    layout::save_overview_layout(s);
  });
}

}  // namespace vek::app::overview_grid::ops
