/*
 * Reads the inspector's width from the layered config and applies its clicks to signals owned by
 * the caller. The click handlers read a signal untracked, change it if the click still applies,
 * and return Stop in every case. The indicator edits address an entry by its position in the
 * working list, so they check that position against the list's present size before touching it.
 */
#include "app/logic/pages/chart/inspector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "data/config/config_store.h"

namespace vek::app::inspector {

namespace {
constexpr std::string_view kWidthKey = "charts.indicator_panel.default_width_px";
constexpr double kDefaultWidth = 320;

// The whole trimmed text as a number.
std::optional<double> parse_number(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(" \t\r\n");
  const std::string trimmed = text.substr(first, last - first + 1);
  char* end = nullptr;
  const double v = std::strtod(trimmed.c_str(), &end);
  // strtod stops at the first character it can't use, so "320px" ends early and is refused instead
  // of being read as 320.
  if (end != trimmed.c_str() + trimmed.size()) return std::nullopt;
  return v;
}
}  // namespace

double default_width(const core::config::LayeredConfig& layers) {
  std::optional<double> value;
  if (const auto text = core::config::get_string(layers, kWidthKey); text.get())
    value = parse_number(*text.get());
  // Reached also when a text exists but does not parse, so an unreadable text falls back to a
  // stored number.
  if (!value)
    if (const auto number = core::config::get_f64(layers, kWidthKey); number.get()) value = *number.get();
  // strtod accepts "inf" and "nan", so a parsed value still has to be checked here; clamp would
  // pass a NaN through. Of the finite values, 900 becomes 560 and 100 becomes 240.
  if (!value || !std::isfinite(*value)) return kDefaultWidth;
  return std::clamp(*value, 240.0, 560.0);
}

components::EventFlow select_tab(state::Signal<state::InspectorTab> current, state::InspectorTab tab,
                                 const std::function<void(state::InspectorTab)>& changed) {
  if (current.get_untracked() == tab) return components::EventFlow::Stop;
  current.set(tab);
  if (changed) changed(tab);
  return components::EventFlow::Stop;
}

components::EventFlow toggle_param_row(state::Signal<ParamRows> rows, size_t row) {
  rows.update([&](ParamRows& r) {
    // An empty `current` equals no row, so the first click takes the other branch. With row 2
    // open, clicking 2 closes it but keeps it current, while clicking 3 moves straight to 3, open.
    if (r.current == row) {
      r.open = !r.open;
    } else {
      r.current = row;
      r.open = true;
    }
  });
  return components::EventFlow::Stop;
}

void pick_companion_symbol(const std::string& symbol, state::Signal<std::string> picker_text,
                           state::Signal<Indicators> working, size_t edited) {
  picker_text.set(symbol);
  // The picker's text has changed by now, even if the edited entry is gone.
  if (edited >= working.get_untracked().size()) return;
  working.update([&](Indicators& list) { list[edited].params["against"] = symbol; });
}

std::optional<size_t> open_param_row(const ParamRows& rows) {
  if (!rows.open) return std::nullopt;
  return rows.current;
}

components::EventFlow remove_edited_indicator(state::Signal<Indicators> working, size_t index,
                                              state::Signal<std::optional<size_t>> highlighted,
                                              state::Signal<ParamRows> rows) {
  reactive::batch([&] {
    if (index < working.get_untracked().size())
      working.update(
          [&](Indicators& list) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(index)); });
    // Both signals refer to rows by position. Removing entry 1 moves entry 2 into its place, so a
    // position kept from before could point at a different indicator.
    highlighted.set(std::nullopt);
    rows.set(ParamRows{});
  });
  return components::EventFlow::Stop;
}

components::EventFlow toggle_edited_visibility(state::Signal<Indicators> working, size_t index) {
  if (index >= working.get_untracked().size()) return components::EventFlow::Stop;
  working.update([&](Indicators& list) { list[index].style.visible = !list[index].style.visible; });
  return components::EventFlow::Stop;
}

}  // namespace vek::app::inspector
