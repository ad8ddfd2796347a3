#pragma once
// The chart inspector's width and the clicks of its indicator editor and tab row; opening,
// switching and closing it on a tab are the window's (inspector_tabs.h).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/handlers.h"

#include "app/logic/window/charts/inspector_tabs.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/indicator.h"
#include "core/config/config.h"

namespace vek::app::inspector {

// The inspector's width in px from "charts.indicator_panel.default_width_px": a text that
// parses as a number, else a number; 320 when missing or not finite, else held to 240..560.
double default_width(const core::config::LayeredConfig& layers);

// A tab of the inspector's row: a tab other than the current one is set and reported to
// `changed`; the current tab does nothing.
components::EventFlow select_tab(state::Signal<state::InspectorTab> current, state::InspectorTab tab,
                                 const std::function<void(state::InspectorTab)>& changed);

// The parameter editor's rows: which one is current and whether it is open.
struct ParamRows {
  bool open = false;
  std::optional<size_t> current;
  friend bool operator==(const ParamRows&, const ParamRows&) = default;
};
// Row N's click: the current row opens or closes, another row becomes current and opens.
components::EventFlow toggle_param_row(state::Signal<ParamRows> rows, size_t row);

using Indicators = std::vector<core::IndicatorInstance>;
// The companion symbol of a rolling correlation: into the picker's text, and as the edited
// indicator's "against" parameter.
void pick_companion_symbol(const std::string& symbol, state::Signal<std::string> picker_text,
                           state::Signal<Indicators> working, size_t edited);
// The row open for editing, none while every row is closed.
std::optional<size_t> open_param_row(const ParamRows& rows);
// Entry N leaves the working list; the highlight and the open row clear in every case,
// also when the list has shrunk below N meanwhile (then nothing else changes).
components::EventFlow remove_edited_indicator(state::Signal<Indicators> working, size_t index,
                                              state::Signal<std::optional<size_t>> highlighted,
                                              state::Signal<ParamRows> rows);
components::EventFlow toggle_edited_visibility(state::Signal<Indicators> working, size_t index);

}  // namespace vek::app::inspector
