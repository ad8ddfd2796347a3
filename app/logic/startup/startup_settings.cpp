#include "app/logic/startup/startup_settings.h"

#include <iterator>
#include <string_view>

namespace vek::app::startup {

PerformanceSettingTexts apply_window_settings(const state::AppState& s,
                                              std::span<const jobs::SettingRead> reads) {
  const auto text = [&](size_t i) { return i < reads.size() ? jobs::setting_text(reads[i]) : std::nullopt; };
  const state::Signal<bool> flags[] = {
      s.layout.performance_metrics_minimized,
      s.layout.performance_widgets_visible,
      s.chart.drawings_rail_collapsed,
      s.chart.tools_rail_collapsed,
      s.chart.legend_hidden,
  };
  // A row that is missing (or unreadable) leaves the window's own default.
  for (size_t i = 0; i < std::size(flags); ++i)
    if (auto t = text(i)) flags[i].set(*t == "true");
  // The trades view is stored as its form's name; only "chart" is the chart.
  if (auto view = text(5)) s.layout.performance_trades_chart.set(*view == "chart");
  const state::Signal<size_t> kinds[] = {s.layout.allocation_chart_kind,
                                         s.layout.allocation_sector_chart_kind};
  for (size_t i = 0; i < std::size(kinds); ++i)
    if (auto t = text(6 + i))
      if (auto kind = allocation::chart_kind_from_name(*t)) kinds[i].set(*kind);
  return {text(8), text(9)};
}

}  // namespace vek::app::startup
