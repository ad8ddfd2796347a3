#pragma once
// Every change of the overview dashboard's widget list: add, remove, size, option, move
// and reorder. Each edits the list in the window state in one update, so the grid and the
// bodies follow, then saves the whole list. Unknown ids, kinds and sizes change nothing
// and report nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/state/app_state.h"
#include "core/json.h"

namespace vek::app::overview_grid {

// The page's handlers act on the next turn through the window's deferral.
using animation::Deferral;
using animation::run_next_turn;

// A card's add badge in the widget gallery: unless the card showed its kind as added
// already, adds a widget of the kind at the end; when that worked, closes the gallery and
// raises the "Added …" toast unless toasts are suppressed.
void gallery_add_widget(const state::AppState& s, std::string_view kind, std::string_view title,
                        bool already_added);

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid::ops {

using TextWriter = std::function<void(const std::string&)>;
using ListWriter = std::function<void(const std::vector<std::string>&)>;

core::json::Value text_value(std::string_view text);
core::json::Value list_value(const std::vector<std::string>& texts);

// A widget of the catalog kind with a fresh id ("w" and one more than the largest number
// of the ids, at least 100), the kind's first size and default options, right after the
// first widget whose id is `after` (at the end when there is none). False, and nothing
// saved, for an unknown kind or a second widget of a single-instance kind.
bool add_widget(const state::AppState& s, std::string_view kind,
                const std::optional<std::string>& after = {});
// Every widget with the id; saved even when none matched.
void remove_widget(const state::AppState& s, std::string_view id);
// The first widget with the id takes the size when its kind allows it; saved either way.
void set_widget_size(const state::AppState& s, std::string_view id, data::config::WidgetSize size);
// The first widget with the id holds the value under the key; without such a widget the
// value is dropped. Saved either way.
void set_widget_option(const state::AppState& s, std::string_view id, std::string_view key,
                       core::json::Value value);
// Writers of one option of one widget: a JSON string, a JSON array of strings.
TextWriter set_widget_option_text(state::AppState s, std::string id, std::string key);
ListWriter set_widget_option_list(state::AppState s, std::string id, std::string key);

// A symbol list option's entry as its panel keeps it.
struct SymbolEntry {
  ListWriter store;                                   // the widget option's writer
  reactive::Signal<std::vector<std::string>> chosen;  // the symbols listed
  reactive::Signal<std::string> query;                // the entry's text
  reactive::Signal<size_t> highlighted;               // the highlighted suggestion
  reactive::Signal<std::vector<std::string>> hits;    // the suggestions' symbols, as shown
};

// Trimmed and upper-cased (ASCII), appended and stored unless blank or listed already;
// once added, the entry empties and the highlight goes back to the first suggestion. A
// symbol listed already leaves the entry's text as it was.
void add_symbol_to_option(const SymbolEntry& entry, std::string_view typed);
// The first occurrence swaps with the symbol before (up) or after it (down); every
// occurrence leaves (remove). The list is stored either way, also when nothing changed.
void move_symbol_up(std::string_view symbol, reactive::Signal<std::vector<std::string>> symbols,
                    const ListWriter& store);
void move_symbol_down(std::string_view symbol, reactive::Signal<std::vector<std::string>> symbols,
                      const ListWriter& store);
void remove_symbol_from_option(std::string_view symbol, reactive::Signal<std::vector<std::string>> symbols,
                               const ListWriter& store);

// One step in the direction among the visible widgets packed in that many columns; a
// hidden or unknown widget, or no place that way, changes nothing.
void move_widget(const state::AppState& s, std::string_view id, layout::MoveDirection direction,
                 uint8_t columns);
// The named widgets take, in the given order, the positions they hold; hidden and unnamed
// widgets stay where they are. Saved only when the order of ids changed.
void reorder_widgets(const state::AppState& s, const std::vector<std::string>& order);

}  // namespace vek::app::overview_grid::ops
