#pragma once
// The bar that charts draw: floats stamped in Unix seconds.

#include <cstdint>
#include <optional>

namespace vek::core {

struct PriceBar;

struct ChartBar {
  int64_t time = 0;  // Unix seconds
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  int64_t volume = 0;

  // A stored daily bar as a chart bar: whole seconds of its UTC stamp (the fraction
  // dropped), prices through the decimal's float conversion, close (never adjclose).
  // Always present; optional so the history job can use it as a filter.
  static std::optional<ChartBar> from_price_bar(const PriceBar& bar);

  friend bool operator==(const ChartBar&, const ChartBar&) = default;
};

}  // namespace vek::core
