/*
 * Turns the generated portfolio into the cache form the chart sheets read: one series per usable
 * security plus the portfolio's total in USD. The static local does the work on the first call and
 * later calls share the result.
 */
#include "tools/gallery/chart_data.h"

#include "bench/support/portfolio.h"
#include "core/chart/chart_bar.h"
#include "data/history/value_series.h"

namespace vek::app::ui::gallery {

const ChartData& m_chart_data() {
  static const ChartData d = [] {
    const bench::Portfolio gen = bench::generate(bench::Size::M);
    ChartData out;
    out.securities = gen.securities;
    out.last_day = gen.last_day;
    for (const core::Security& sec : gen.securities) {
      const auto it = gen.bars.find(sec.id);
      if (it == gen.bars.end() || !sec.ticker) continue;
      state::CachedSeries c;
      for (const core::PriceBar& b : it->second) {
        const auto bar = core::ChartBar::from_price_bar(b);
        if (!bar) continue;
        c.points.push_back({bar->time, bar->close});
        c.bars.push_back({bar->time, bar->open, bar->high, bar->low, bar->close, bar->volume});
      }
      // Counts the points left after unconvertible bars were dropped. A short series is left out
      // of both cache and tickers, while securities still lists it.
      if (c.points.size() < 200) continue;
      out.cache[{state::SeriesKind::Security, sec.id.str()}] = std::move(c);
      out.tickers.push_back(*sec.ticker);
    }
    const data::history::TwrSeries series = data::history::total_twr_series(
        gen.holdings, gen.transactions, gen.security_map(), core::valuation::series_map(gen.bars),
        gen.fx_rates(), core::Currency::USD);
    state::CachedSeries total;
    for (const data::history::SeriesPoint& p : series.value_points)
      total.points.push_back({static_cast<int64_t>(p.x), p.y});
    // The total belongs to no single security, so its key has an empty id.
    out.cache[{state::SeriesKind::Total, {}}] = std::move(total);
    return out;
  }();
  return d;
}

}  // namespace vek::app::ui::gallery
