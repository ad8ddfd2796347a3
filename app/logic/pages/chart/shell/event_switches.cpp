/*
 * Flips one flag in a copy of the pane's state and passes the copy to the caller's callback. The
 * layer table ties each switch row to its visibility field by a member pointer, so one function
 * serves all six switches. A missing pane, state or callback ends a toggle before anything is
 * applied.
 */
#include "app/logic/pages/chart/shell/event_switches.h"

#include <algorithm>

namespace vek::app::chart_shell {

const std::array<EventLayer, 6>& event_layers() {
  using core::EventVisibility;
  using T = core::theme::ThemeToken;
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::array<EventLayer, 6> rows = {{
      {"Trades", "Your buys and sells", &EventVisibility::trades, T::TextPositive},
      {"Dividends", "Cash paid on held shares", &EventVisibility::dividends, T::EventDividend},
      {"Earnings", "Reported and upcoming quarters", &EventVisibility::earnings, T::EventEarnings},
      {"Splits", "Share-count changes", &EventVisibility::splits, T::EventSplit},
      {"Notes", "Your own annotations", &EventVisibility::notes, T::EventNote},
      {"Filings", "SEC 10-K, 10-Q, 8-K and proxy filings", &EventVisibility::filings, T::EventFiling},
  }};
  return rows;
}

core::EventVisibility layers_or_default(const std::optional<core::EventVisibility>& stored) {
  return stored.value_or(core::EventVisibility{});
}

void toggle_show_events(std::optional<size_t> pane, const std::optional<core::EventVisibility>& stored,
                        const ApplyVisibility& apply) {
  if (!pane || !stored || !apply) return;
  core::EventVisibility next = *stored;
  // The layer flags are left as they were.
  next.enabled = !next.enabled;
  apply(*pane, next);
}

void toggle_event_layer(std::optional<size_t> pane, const std::optional<core::EventVisibility>& stored,
                        size_t row, const ApplyVisibility& apply) {
  // The row is checked first because it indexes the table below.
  if (row >= event_layers().size() || !pane || !stored || !apply) return;
  bool core::EventVisibility::*field = event_layers()[row].field;
  core::EventVisibility next = *stored;
  next.*field = !(layers_or_default(stored).*field);
  if (next != *stored) apply(*pane, next);
}

void toggle_drawing_hidden(const core::DrawingId& id,
                           const std::function<std::vector<core::Drawing>()>& drawings, size_t pane,
                           const ApplyDrawings& apply) {
  if (!drawings || !apply) return;
  // Fetched at the click, so edits made since the row was drawn are kept when the whole list is
  // applied.
  std::vector<core::Drawing> list = drawings();
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const core::Drawing& d) { return d.id == id; });
  if (found == list.end()) return;
  found->hidden = !found->hidden;
  apply(pane, list);
}

}  // namespace vek::app::chart_shell
