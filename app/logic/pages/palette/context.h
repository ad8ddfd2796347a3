#pragma once
// The snapshot of what the window shows that the palette's contextual entries act on,
// taken when the palette opens and again when it returns to its main list, and the memory
// of the highlighted row when a flow goes one step deeper. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::palette {

// Reads the window state without subscribing; the context holds copies, so later changes
// never alter it. `clock` gives today's local date when nothing else dates the pane.
PaletteContext capture_context(const state::AppState& s,
                               const std::shared_ptr<const data::Clock>& clock = data::SystemClock::shared());

// The security a holdings row names.
PaletteSubject::Security copy_row_security(const state::HoldingRow& row);

// The calendar date of a pane's date-time, a day on when its time with the offset passes
// midnight, a day back when it falls before it.
std::optional<core::Date> pane_calendar_date(const state::PaneDateTime& at);

// The highlights of the steps left forward, innermost last; shared by the palette's views.
using SavedHighlights = std::shared_ptr<std::vector<size_t>>;

// Saves the highlight, then moves it to 0 and empties the query.
void remember_selection(const SavedHighlights& saved, const state::Signal<size_t>& highlight,
                        const state::Signal<std::string>& query);

}  // namespace vek::app::palette
