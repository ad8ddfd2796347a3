#pragma once
// What the chart inspector's event switches and drawing toggles do to the selected pane:
// the master "Show events" switch, one switch per event layer, and a drawing's show/hide
// toggle. Each reads the pane's state when clicked and hands a changed copy to the caller's
// apply callback, which mutates and saves the workspace.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/chart/drawing.h"
#include "core/chart/workspace.h"
#include "core/theme/token.h"

namespace vek::app::chart_shell {

// One event layer as its switch row shows it.
struct EventLayer {
  std::string_view label;
  std::string_view description;
  bool core::EventVisibility::*field;
  core::theme::ThemeToken swatch;
};
// Trades, Dividends, Earnings, Splits, Notes, Filings, in row order.
const std::array<EventLayer, 6>& event_layers();

// The pane's layers, or the defaults of a pane that stores none (all on but splits).
core::EventVisibility layers_or_default(const std::optional<core::EventVisibility>& stored);

using ApplyVisibility = std::function<void(size_t pane, const core::EventVisibility&)>;

// "Show events": the same layers with `enabled` flipped, so turning it back on restores the
// layer choices. Nothing without a selected pane and its stored layers.
void toggle_show_events(std::optional<size_t> pane, const std::optional<core::EventVisibility>& stored,
                        const ApplyVisibility& apply);
// A layer's switch: its value flipped in a copy, applied only when the copy differs.
// Nothing without a selected pane and its stored layers, or for a row past the table.
void toggle_event_layer(std::optional<size_t> pane, const std::optional<core::EventVisibility>& stored,
                        size_t row, const ApplyVisibility& apply);

using ApplyDrawings = std::function<void(size_t pane, const std::vector<core::Drawing>&)>;

// A drawing's show/hide: the first drawing with the id (compared exactly) flips its hidden
// flag and the whole list is applied; a drawing deleted meanwhile changes nothing.
void toggle_drawing_hidden(const core::DrawingId& id,
                           const std::function<std::vector<core::Drawing>()>& drawings, size_t pane,
                           const ApplyDrawings& apply);

}  // namespace vek::app::chart_shell
