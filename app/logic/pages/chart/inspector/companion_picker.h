#pragma once
// The companion symbol of a rolling correlation without a display: the select's options
// (the benchmark first) and the ticker field's Enter.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/chart/indicator.h"
#include "reactive/reactive.h"

namespace vek::app::inspector {

using Indicators = std::vector<core::IndicatorInstance>;

// The benchmark labelled "SPY (benchmark)", then each candidate other than the benchmark.
std::vector<components::SelectOption> companion_options(std::string_view benchmark,
                                                        std::span<const std::string> candidates);

// Enter in the ticker field: the text trimmed and upper-cased becomes the indicator's
// "against" (when it is still in the list) and the field empties; a blank text changes
// nothing. True when the key was Enter (consumed).
bool companion_ticker_submit(reactive::Signal<std::string> input, reactive::Signal<Indicators> list,
                             size_t index, bool enter);

// The picker's column, its "vs" row and label, and the ticker field.
theme::StyleRecord companion_column_style();
theme::StyleRecord companion_row_style();
theme::StyleRecord companion_vs_style();
theme::StyleRecord companion_input_style();

}  // namespace vek::app::inspector
