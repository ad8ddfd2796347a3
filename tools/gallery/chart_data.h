#pragma once
// The seeded M portfolio's daily bars and total value as the window's history cache holds
// them, made once for every chart sheet of the gallery.

#include <map>
#include <string>
#include <vector>

#include "app/logic/window/state/series_cache.h"
#include "core/records.h"

namespace vek::app::ui::gallery {

struct ChartData {
  std::vector<core::Security> securities;
  std::map<state::SeriesKey, state::CachedSeries> cache;
  std::vector<std::string> tickers;  // with at least 200 bars
  core::Date last_day{};
};

const ChartData& m_chart_data();

}  // namespace vek::app::ui::gallery
