#include "app/logic/pages/security/valuation/panel.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/theme/colors.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"

namespace vek::app::security::valuation {

namespace {
double day_seconds(core::Date d) { return static_cast<double>(charts::utc_midnight(d)); }

charts::SharedPoints flat(double x0, double x1, const core::Decimal& y) {
  return charts::share_points({{x0, y.to_double()}, {x1, y.to_double()}});
}
}  // namespace

components::MiniTable period_table(std::span<const PeriodMultiplesRow> rows,
                                   std::shared_ptr<platform::Opener> opener) {
  components::MiniTable table;
  table.label_header = "Period";
  for (const core::MultipleKind kind : kMultiples) table.columns.emplace_back(kind.label());
  table.label_width = 80;
  table.column_width = 68;
  std::array<uint32_t, core::MultipleKind::kCount> places{};
  for (size_t k = 0; k < places.size(); ++k) {
    std::vector<std::optional<core::Decimal>> column;
    for (const PeriodMultiplesRow& r : rows) column.push_back(r.values[k]);
    places[k] = core::money_fmt::multiple_places(column);
  }
  for (const PeriodMultiplesRow& r : rows) {
    components::MiniTableRow row;
    row.label = r.label;
    if (r.link && opener)
      row.on_click = std::make_shared<const std::function<void()>>(
          [opener, link = *r.link] { platform::open_external(opener, link); });
    for (size_t k = 0; k < r.values.size(); ++k) {
      const std::optional<core::Decimal>& v = r.values[k];
      components::MiniTableCell cell;
      cell.text = v ? core::money_fmt::multiple_text(*v, places[k]) : "\u2014";
      cell.tone = v ? components::CellTone::Primary : components::CellTone::Muted;
      row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

std::optional<charts::ChartSpec> history_chart(const ValuationView& view) {
  if (view.history.size() < 2) return std::nullopt;
  charts::PointList points;
  for (const auto& [date, value] : view.history) points.push_back({day_seconds(date), value.to_double()});
  const double x0 = points.front().x;
  const double x1 = points.back().x;
  const core::theme::Color colour = theme::series_color(0);
  std::vector<charts::ChartSeries> series;
  charts::ChartSeries line;
  line.key = "multiple";
  line.label = "Multiple";
  line.points = charts::share_points(std::move(points));
  line.color = colour;
  series.push_back(std::move(line));
  std::vector<charts::Band> bands;
  if (view.quartiles) {
    charts::ChartSeries median;
    median.key = "median";
    median.label = "Median";
    median.points = flat(x0, x1, view.quartiles->median);
    median.color = theme::color(core::theme::ThemeToken::TextTertiary);
    median.style = charts::SeriesStyle::Dashed;
    series.push_back(std::move(median));
    bands.push_back({flat(x0, x1, view.quartiles->p75), flat(x0, x1, view.quartiles->p25), colour});
  }
  charts::ChartSpec spec = charts::ChartSpec::with_series(std::move(series), false);
  spec = charts::ChartSpec::with_bands(std::move(spec), std::move(bands));
  spec.value_kind = charts::ChartValueKind::plain();
  return spec;
}

std::vector<LegendEntry> history_legend(const ValuationView& view) {
  std::vector<LegendEntry> out{{"Multiple", theme::series_color(0)}};
  if (view.quartiles) out.push_back({"Median", theme::color(core::theme::ThemeToken::TextTertiary)});
  return out;
}

bool has_current_values(const ValuationView& view) {
  return std::any_of(view.stats.begin(), view.stats.end(),
                     [](const MultipleHistoryRow& r) { return r.current; });
}

}  // namespace vek::app::security::valuation
