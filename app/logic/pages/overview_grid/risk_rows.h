#pragma once
// The risk widget's tiles: one labelled, toned value per chosen statistic of the window's
// metrics, and how the tiles fill rows of a fixed column count.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "app/logic/window/performance/series.h"
#include "core/theme/token.h"

namespace vek::app::overview_grid {

struct RiskMetricRow {
  std::string label;
  std::string value;
  core::theme::ThemeToken tone = core::theme::ThemeToken::TextTertiary;
  friend bool operator==(const RiskMetricRow&, const RiskMetricRow&) = default;
};

// One row per recognised id ("var", "cvar", "beta", "alpha", "sharpe", "calmar",
// "sortino", "volatility", "info_ratio", "max_drawdown"), in the ids' order; others give
// none. Absent values read "—".
std::vector<RiskMetricRow> risk_metric_rows(std::span<const std::string> ids,
                                            const performance::PerformanceMetrics& metrics);

// A loss figure's tone: absent tertiary, exactly 0 primary, else negative.
core::theme::ThemeToken loss_tone(std::optional<double> value);

// The tiles cut into rows of `columns` (at least 1): each row's tile count, and the empty
// fillers that complete the last.
struct TileRows {
  std::vector<uint32_t> tiles;
  uint32_t fillers = 0;
  friend bool operator==(const TileRows&, const TileRows&) = default;
};
TileRows tile_rows(size_t tiles, uint32_t columns);

theme::StyleRecord risk_tile_style();
theme::StyleRecord risk_tile_label_style();
theme::StyleRecord risk_tile_row_style();
theme::StyleRecord risk_filler_style();
theme::StyleRecord risk_grid_style();

}  // namespace vek::app::overview_grid
