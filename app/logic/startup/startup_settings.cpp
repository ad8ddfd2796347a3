#include "app/logic/startup/startup_settings.h"

#include <string_view>
#include <utility>

#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/window/allocation/chart_kinds.h"

namespace vek::app::startup {

PerformanceSettingTexts read_window_settings(const state::AppState& s, const data::RuntimeHandle& runtime,
                                             const data::SqliteRepository& repo) {
  const auto read = [&](std::string_view key) { return jobs::read_setting_blocking(runtime, repo, key); };
  const std::pair<std::string_view, state::Signal<bool>> flags[] = {
      {"performance.metrics_minimized", s.layout.performance_metrics_minimized},
      {"performance.widgets_visible", s.layout.performance_widgets_visible},
      {"chart.rail.drawings_collapsed", s.chart.drawings_rail_collapsed},
      {"chart.rail.tools_collapsed", s.chart.tools_rail_collapsed},
      {"chart.legend_hidden", s.chart.legend_hidden},
  };
  // A row that is missing (or unreadable) leaves the window's own default.
  for (const auto& [key, signal] : flags)
    if (auto text = jobs::setting_text(read(key))) signal.set(*text == "true");
  // The trades view is stored as its form's name; only "chart" is the chart.
  if (auto view = jobs::setting_text(read("performance.trades_view")))
    s.layout.performance_trades_chart.set(*view == "chart");
  const std::pair<std::string_view, state::Signal<size_t>> kinds[] = {
      {allocation::kChartKindKey, s.layout.allocation_chart_kind},
      {allocation::kSectorChartKindKey, s.layout.allocation_sector_chart_kind},
  };
  for (const auto& [key, signal] : kinds)
    if (auto text = jobs::setting_text(read(key)))
      if (auto kind = allocation::chart_kind_from_name(*text)) signal.set(*kind);
  PerformanceSettingTexts texts;
  texts.widget_selected = jobs::setting_text(read("performance.widget_selected"));
  texts.widget_timeframes = jobs::setting_text(read("performance.widget_timeframes"));
  return texts;
}

}  // namespace vek::app::startup
