#pragma once
// The indicator picker of the chart inspector without a display: what its Active list is
// built from, the rows' visibility and swatch, and the looks of the picker and its rows.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/chart/indicator.h"
#include "reactive/reactive.h"

namespace vek::app::inspector {

using Indicators = std::vector<core::IndicatorInstance>;

inline constexpr const char* kMultiSymbolNotice =
    "Indicators only render on single-symbol panes. Existing entries below stay editable.";

// What the Active list is rebuilt from.
struct PickerInputs {
  Indicators indicators;
  std::vector<std::string> companion_labels;
  std::string benchmark;
  friend bool operator==(const PickerInputs&, const PickerInputs&) = default;
};
// Tracked reads; a signal that is gone reads as empty.
PickerInputs picker_inputs(reactive::Signal<Indicators> pane_indicators,
                           reactive::Signal<std::vector<std::string>> companion_labels,
                           reactive::Signal<std::string> benchmark_symbol);

// The instance's `visible` at the index; true when the list is gone or the index is past it.
bool row_visible(reactive::Signal<Indicators> list, size_t index);
// The instance's colour, its alpha 90 while hidden.
theme::Color swatch_color(const core::IndicatorInstance& instance);

theme::StyleRecord picker_style();
theme::StyleRecord filter_field_style();
theme::StyleRecord notice_box_style();
theme::StyleRecord notice_text_style();
theme::StyleRecord picker_lists_style();
theme::StyleRecord active_heading_style();
theme::StyleRecord active_container_style();
theme::StyleRecord full_width_style();

theme::StyleRecord row_header_style(bool highlighted);
theme::StyleRecord swatch_style(theme::Color colour);
theme::StyleRecord row_title_style();
theme::StyleRecord gear_style();
theme::StyleRecord visibility_toggle_style();
theme::StyleRecord remove_style();

}  // namespace vek::app::inspector
