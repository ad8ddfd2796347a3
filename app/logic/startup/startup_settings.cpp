#include "app/logic/startup/startup_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vek::app::startup {

PerformanceSettingTexts apply_window_settings(const state::AppState& s,
                                              std::span<const jobs::SettingRead> reads) {
  // Each key's read stands at the key's place in kWindowSettingKeys.
  const auto text = [&](std::string_view key) -> std::optional<std::string> {
    for (size_t i = 0; i < kWindowSettingKeys.size() && i < reads.size(); ++i)
      if (kWindowSettingKeys[i] == key) return jobs::setting_text(reads[i]);
    return std::nullopt;
  };
  const std::pair<std::string_view, state::Signal<bool>> flags[] = {
      {"performance.metrics_minimized", s.layout.performance_metrics_minimized},
      {"performance.widgets_visible", s.layout.performance_widgets_visible},
      {"chart.rail.drawings_collapsed", s.chart.drawings_rail_collapsed},
      {"chart.rail.tools_collapsed", s.chart.tools_rail_collapsed},
      {"chart.legend_hidden", s.chart.legend_hidden},
  };
  // A row that is missing (or unreadable) leaves the window's own default.
  for (const auto& [key, signal] : flags)
    if (auto t = text(key)) signal.set(*t == "true");
  // The trades view is stored as its form's name; only "chart" is the chart.
  if (auto view = text("performance.trades_view")) s.layout.performance_trades_chart.set(*view == "chart");
  const std::pair<std::string_view, state::Signal<size_t>> kinds[] = {
      {allocation::kChartKindKey, s.layout.allocation_chart_kind},
      {allocation::kSectorChartKindKey, s.layout.allocation_sector_chart_kind},
  };
  for (const auto& [key, signal] : kinds)
    if (auto t = text(key))
      if (auto kind = allocation::chart_kind_from_name(*t)) signal.set(*kind);
  return {text("performance.widget_selected"), text("performance.widget_timeframes")};
}

}  // namespace vek::app::startup
