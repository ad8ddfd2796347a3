#include "core/chart/chart_bar.h"

#include <chrono>

#include "core/records.h"

namespace vek::core {

std::optional<ChartBar> ChartBar::from_price_bar(const PriceBar& bar) {
  // floor, not truncation: 23:59:59.5 on the last day of 1969 is -1, not 0.
  auto secs = std::chrono::floor<std::chrono::seconds>(bar.ts.time_since_epoch());
  return ChartBar{secs.count(),        bar.open.to_double(),  bar.high.to_double(),
                  bar.low.to_double(), bar.close.to_double(), bar.volume};
}

}  // namespace vek::core
