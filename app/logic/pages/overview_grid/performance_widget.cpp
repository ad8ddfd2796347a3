/*
 * Turns the performance widget's stored text options into typed choices and picks the figure for
 * each summary tile. performance_options passes the stored range through performance_range, and
 * the range buttons pair the same option words with their ranges, so the two tables have to agree.
 */
#include "app/logic/pages/overview_grid/performance_widget.h"

#include <chrono>

#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/pages/overview_grid/renderer.h"

namespace vek::app::overview_grid {

// Matches exactly, so "6m" gives the whole history just as "All" does.
core::TimeRange performance_range(std::string_view option) {
  using K = core::TimeRange::Kind;
  if (option == "1M") return {K::Month1};
  if (option == "3M") return {K::Month3};
  if (option == "6M") return {K::Month6};
  if (option == "YTD") return {K::Ytd};
  if (option == "1Y") return {K::Year1};
  if (option == "3Y") return {K::Year3};
  return {K::All};
}

PerformanceOptions performance_options(const WidgetOptions& options) {
  PerformanceOptions p;
  // The "6M" fallback is separate from the one in performance_range: it is the text handed on when
  // the option lookup falls back, whereas an unrecognised text ends as the whole history.
  p.range = performance_range(widget_option_text(options, "range", "6M"));
  p.returns = widget_option_text(options, "mode", "value") == "return";
  // Any style other than "area" turns the area off, just as any mode other than "return" means
  // value.
  p.area = widget_option_text(options, "style", "area") == "area";
  p.benchmark = widget_option_flag(options, "benchmark", false);
  return p;
}

// Built once on the first call, so the returned reference stays valid for later callers. "3Y" is
// accepted as a stored option but has no button here.
const std::array<RangeButton, 6>& performance_range_buttons() {
  using K = core::TimeRange::Kind;
  // Labelled as the Performance page and the chart's empty text name the same ranges; the
  // stored option keeps its older word for the whole history.
  static const std::array<RangeButton, 6> kButtons = {{{charts::range_label(K::Month1), "1M", {K::Month1}},
                                                       {charts::range_label(K::Month3), "3M", {K::Month3}},
                                                       {charts::range_label(K::Month6), "6M", {K::Month6}},
                                                       {charts::range_label(K::Ytd), "YTD", {K::Ytd}},
                                                       {charts::range_label(K::Year1), "1Y", {K::Year1}},
                                                       {charts::range_label(K::All), "All", {K::All}}}};
  return kButtons;
}

bool performance_tiles_shown(data::config::WidgetSize size) { return size != data::config::WidgetSize::M; }

std::optional<double> stat_tile_figure(widgets::StatTile tile, const performance::PerformanceMetrics& m) {
  switch (tile) {
    case widgets::StatTile::Period: return m.total_return;
    case widgets::StatTile::Annualized: return m.annualized;
    case widgets::StatTile::MoneyWeighted:
      // The money-weighted return may be absent, and the tile then has no figure.
      return m.xirr ? std::optional<double>(m.xirr->to_double()) : std::nullopt;
    case widgets::StatTile::MaxDrawdown: return m.max_drawdown;
  }
  return std::nullopt;
}

}  // namespace vek::app::overview_grid
