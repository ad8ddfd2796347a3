// The tag page's module figures: the members table's per-row figures and cell texts for 50
// members, the comparables of 24 members, and the performance chart's specification for 24
// series over a year of daily closes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/tags/modules/comparables.h"
#include "app/logic/pages/tags/modules/members_table.h"
#include "app/logic/pages/tags/modules/price_chart.h"
#include "core/decimal.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;
namespace tags = vek::app::tags;
using namespace std::chrono;

// Times three computations behind the tag page on made-up companies: the member table's figures
// and texts, the comparables, and the chart specification. The code before each loop builds the
// inputs, so the timings cover only the calls under test. An index picks each company, and the
// ticker made from it joins the pieces: it keys the overviews, names the table rows and labels the
// chart series. The argument registered with a benchmark sets how many companies it builds.
std::string ticker(size_t i) { return "T" + std::to_string(1000 + i); }

// Only the P/E and market cap change with the index; the other figures are equal for all
// companies. Index 2 gives a P/E of 20.456 and a cap of 3,000,000,000. The cap multiplies by i + 1
// so that index 0 still has a positive one.
core::CompanyOverview company(size_t i) {
  core::CompanyOverview o;
  o.symbol = ticker(i);
  o.name = "Company " + std::to_string(i) + ", Inc.";
  o.pe_ratio = core::dec("18.456") + core::Decimal(static_cast<int64_t>(i));
  o.market_cap = core::dec("1000000000") * core::Decimal(static_cast<int64_t>(i + 1));
  o.dividend_yield = core::dec("0.0123");
  o.week52_low = core::dec("80");
  o.week52_high = core::dec("160");
  o.prev_close = core::dec("120");
  o.ev_to_ebitda = core::dec("14.2");
  o.price_to_sales = core::dec("4.1");
  o.profit_margin = core::dec("0.18");
  return o;
}

void members_table_figures(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<tags::MemberRow> rows;
  tags::CompanyOverviews overviews;
  tags::QuoteRows quotes;
  for (size_t i = 0; i < n; ++i) {
    tags::MemberRow r;
    r.key = "sec-" + std::to_string(i);
    r.ticker = ticker(i);
    r.name = "Company " + std::to_string(i);
    r.held = i % 2 == 0;
    r.day_change = "+$1.00";
    rows.push_back(r);
    // Overviews are keyed by ticker but quotes by row key, so row 0 is found under "T1000" in one
    // map and "sec-0" in the other.
    overviews.emplace(r.ticker, company(i));
    quotes[r.key].price_text = "121.50";
  }
  for (auto _ : state) {
    // The places depend on the whole set of rows, so they are worked out once per pass and handed
    // to each row's figures.
    const tags::MemberPlaces places = tags::member_places(rows, overviews);
    for (const tags::MemberRow& r : rows) {
      benchmark::DoNotOptimize(tags::member_stats(r, overviews, quotes, places));
      benchmark::DoNotOptimize(tags::member_cell_texts(r, false));
    }
    benchmark::DoNotOptimize(tags::activation_list(rows));
  }
}
BENCHMARK(members_table_figures)->Arg(50);

void tag_comparables(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  std::vector<std::string> tickers;
  for (size_t i = 0; i < n; ++i) {
    tickers.push_back(ticker(i));
    (*overviews)[ticker(i)] = company(i);
  }
  const state::OverviewCache cache = overviews;
  for (auto _ : state) benchmark::DoNotOptimize(tags::tag_comps(tickers, cache, nullptr, {}));
}
BENCHMARK(tag_comparables)->Arg(24);

void tag_chart_specification(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const core::Date today = 2026y / December / 1d;
  // A count of days times 86,400 gives midnight UTC in seconds: 1 December 2025 for this date.
  const int64_t start = (sys_days{today} - days{365}).time_since_epoch().count() * 86400;
  state::TagInsights data;
  for (size_t s = 0; s < n; ++s) {
    auto points = std::make_shared<std::vector<state::SeriesPoint>>();
    // 366 points include both ends, so d = 365 falls on today. Adding s shifts the sine, which
    // keeps the series from being identical; values stay between 90 and 110.
    for (int64_t d = 0; d < 366; ++d)
      points->emplace_back(start + d * 86400, 100 + 10 * std::sin(static_cast<double>(d + s) * 0.1));
    data.members.emplace_back(ticker(s), points);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(tags::tag_chart_spec(data, tags::TagChartRange::OneYear, today));
}
BENCHMARK(tag_chart_specification)->Arg(24);

}  // namespace
