#pragma once
// Clicks on data rows: the double-click test shared by a table's rows, whether a row is the
// selected one, and what a click does (activate, open the chart, or select).

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/components/table/selection.h"
#include "reactive/reactive.h"

namespace vek::app::components::table {

using ClickTime = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds kDoubleClickWindow{400};

// The table's last recorded click; it outlives the row views.
struct LastClick {
  std::string key;
  ClickTime at;
};
using LastClickSlot = reactive::Signal<std::optional<LastClick>>;

// True when the recorded click was on the same key (byte for byte) at most 400 ms before
// `now` (a clock that went back counts as no time); the record is then cleared. Otherwise
// records (key, now) and answers false. Either way the slot notifies.
bool is_double_click(const LastClickSlot& slot, std::string_view key, ClickTime now);

// How a click reached the row.
struct ClickInput {
  bool from_pointer = true;
  bool command = false;  // Command or Control held
};

enum class ClickOutcome : uint8_t { None, Activate, ActivateChart, Select };

// What a click on a row does; asks the double-click test only when a plain click selects.
// None when the table has no activation: clicks then neither select nor activate.
ClickOutcome click_outcome(bool has_activate, bool double_click_activates, const ClickInput& input,
                           const std::function<bool()>& is_double);

// Whether the row at the selection in `rows` has `key`; reads both signals tracked.
template <class Row>
bool is_selected_row(std::string_view key, const std::function<std::string(const Row&)>& row_key,
                     const reactive::Signal<Selection>& selected,
                     const reactive::Signal<ShownRows<Row>>& rows) {
  const Selection s = selected.get();
  return rows.with(
      [&](const ShownRows<Row>& list) { return s && *s < list.size() && row_key(list[*s]) == key; });
}

// The index of the first row with `key`, or none once it has left the list; untracked.
template <class Row>
Selection index_of_key(std::string_view key, const std::function<std::string(const Row&)>& row_key,
                       const reactive::Signal<ShownRows<Row>>& rows) {
  return rows.with_untracked([&](const ShownRows<Row>& list) -> Selection {
    for (size_t i = 0; i < list.size(); ++i) {
      if (row_key(list[i]) == key) return i;
    }
    return std::nullopt;
  });
}

// The click listener's work for one data row: activates through `on_activate` (a plain
// activation selects the row as well) or selects the row by its key.
template <class Row>
void row_click(const Row& row, std::string_view key, const std::function<std::string(const Row&)>& row_key,
               const std::function<void(const Row&, bool)>& on_activate, bool double_click_activates,
               const reactive::Signal<Selection>& selected, const reactive::Signal<ShownRows<Row>>& rows,
               const LastClickSlot& last_click, const ClickInput& input, ClickTime now) {
  const ClickOutcome outcome = click_outcome(static_cast<bool>(on_activate), double_click_activates, input,
                                             [&] { return is_double_click(last_click, key, now); });
  switch (outcome) {
    case ClickOutcome::None: return;
    case ClickOutcome::Activate:
      // The clicked row is the selected one too, so the keys that act on the selected row
      // ("t" on a holding whose drawer the click opened) act on it.
      if (const Selection i = index_of_key(key, row_key, rows)) selected.set(i);
      on_activate(row, false);
      return;
    case ClickOutcome::ActivateChart: on_activate(row, true); return;
    case ClickOutcome::Select:
      if (const Selection i = index_of_key(key, row_key, rows)) selected.set(i);
      return;
  }
}

}  // namespace vek::app::components::table
