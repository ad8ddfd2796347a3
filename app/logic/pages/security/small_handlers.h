#pragma once
// Small handlers and effects that chip rows, measured views and a few neighbouring pages
// install: setting a selection from a chip, the wide flag and row count that follow a
// measured size, and the choice of a performance widget's timeframe.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::security {

// A chip's click: the selection takes the chip's own value and every reader is told, even
// when it held that value already. A selection whose owner is gone is left alone.
template <class T>
components::EventFlow set_option(reactive::Signal<T> selection, T value) {
  if (selection.is_alive()) selection.set(std::move(value));
  return components::EventFlow::Stop;
}

// The performance page's activity widgets, in the order their timeframes are held.
inline constexpr std::array<std::string_view, 4> kActivityWidgets = {"movers", "flows", "trades",
                                                                     "dividends"};
inline constexpr std::string_view kWidgetTimeframesKey = "performance.widget_timeframes";

// "5D", "1M", "3M", "6M", "YTD", "1Y", then "MAX" for 6 and above.
std::string_view timeframe_label(uint32_t value);

using SaveSetting = std::function<void(std::string_view key, const std::string& json)>;

}  // namespace vek::app::security
