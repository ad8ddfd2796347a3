#pragma once
// The records of get_performance: returns with the trailing-period table, statistics, one
// page of the valuation series, and the benchmark comparison, each served only when asked
// for, with one outcome per view.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/selectors/section_status.h"
#include "agent/tools/record.h"
#include "core/datetime.h"

namespace vek::agent::dto {

inline constexpr std::array<std::string_view, 3> kScopeWords = {"portfolio", "account", "security"};

struct SeriesPointDto {
  std::string date;
  std::string value;
  std::optional<std::string> basis;

  friend bool operator==(const SeriesPointDto&, const SeriesPointDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "SeriesPointDto", "vek_agent::dto::SeriesPointDto",
      "Single data point in a time series (for metrics, performance data, etc.).\n`basis` is set only by "
      "`get_valuation_series`, where it carries the\nrunning cost-basis total for that date; every other "
      "producer leaves it\n`None`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("date", s.date);
    v.field("value", s.value);
    v.field("basis", s.basis);
  }
};

struct PeriodReturnsDto {
  std::optional<std::string> ytd;
  std::optional<std::string> one_year;
  std::optional<std::string> three_year;
  std::optional<std::string> five_year;

  static constexpr record::RecordInfo kRecord{
      "PeriodReturnsDto", "vek_agent::dto::PeriodReturnsDto",
      "Trailing price returns over standard windows, each a percentage string\n(e.g. \"12.5\" for +12.5%) "
      "straight from `vek_core::returns::PeriodReturns`."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("ytd", s.ytd);
    v.field("one_year", s.one_year);
    v.field("three_year", s.three_year);
    v.field("five_year", s.five_year);
  }
};

struct ReturnsDto {
  std::string twr_pct;
  std::optional<std::string> mwr_pct;
  PeriodReturnsDto period;
  std::string range;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "ReturnsDto", "vek_agent::dto::ReturnsDto",
      "Portfolio or account return summary. Both `twr_pct` (from\n`time_weighted_return_with_flows`, "
      "re-anchored per window) and `mwr_pct`\n(from `window_money_weighted_return`) are pre-multiplied by "
      "100 "
      "for\ndirect display, matching every other `_pct` field in this module except\n"
      "`PortfolioSummaryDto::day_change_pct`, which predates this convention."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("twr_pct", s.twr_pct);
    v.field("mwr_pct", s.mwr_pct);
    v.field("period", s.period);
    v.field("range", s.range);
    v.field("as_of", s.as_of);
  }
};

struct PerfMetricsDto {
  std::string range;
  std::string total_return_pct;
  std::optional<std::string> annualized_return_pct;
  std::optional<std::string> annualized_volatility_pct;
  std::optional<std::string> max_drawdown_pct;
  std::optional<std::string> mwr_pct;
  std::string base_currency;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "PerfMetricsDto", "vek_agent::dto::PerfMetricsDto",
      "At-a-glance performance statistics for one time window. Every `_pct`\nfield except `max_drawdown_pct` "
      "is pre-multiplied by 100 (the source\nfractions come from `vek_core::perf_metrics`, which is "
      "f64-facing and\ndocumented as fractions); `max_drawdown_pct` already returns a\npercentage and must "
      "not be multiplied again."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("range", s.range);
    v.field("total_return_pct", s.total_return_pct);
    v.field("annualized_return_pct", s.annualized_return_pct);
    v.field("annualized_volatility_pct", s.annualized_volatility_pct);
    v.field("max_drawdown_pct", s.max_drawdown_pct);
    v.field("mwr_pct", s.mwr_pct);
    v.field(
        "base_currency", s.base_currency,
        "ISO 4217 code the underlying valuation series was reconstructed in.\nEvery field here is a ratio "
        "or percentage, so this is informational\nrather than a unit any field needs.");
    v.field("as_of", s.as_of);
  }
};

struct ValuationSeriesDto {
  std::vector<SeriesPointDto> points;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{"ValuationSeriesDto", "vek_agent::dto::ValuationSeriesDto",
                                              "One page of a portfolio valuation series."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("points", s.points);
    v.field("page", s.page);
  }
};

struct BenchmarkCompareDto {
  std::string range;
  std::string benchmark_symbol;
  std::vector<SeriesPointDto> portfolio_series;
  std::vector<SeriesPointDto> benchmark_series;
  std::string base_currency;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "BenchmarkCompareDto", "vek_agent::dto::BenchmarkCompareDto",
      "Portfolio vs. benchmark growth comparison, both series normalized to 1.0\nat the start of the "
      "requested window."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("range", s.range);
    v.field("benchmark_symbol", s.benchmark_symbol);
    v.field("portfolio_series", s.portfolio_series);
    v.field("benchmark_series", s.benchmark_series);
    v.field("base_currency", s.base_currency,
            "ISO 4217 code the portfolio series was reconstructed in before\nnormalization. The benchmark "
            "series is normalized growth and carries\nno currency of its own.");
    v.field("as_of", s.as_of);
  }
};

struct PerformanceDto {
  record::OneOf<kScopeWords> scope;
  std::optional<std::string> id;
  std::string range;
  std::optional<ReturnsDto> returns;
  std::optional<PerfMetricsDto> metrics;
  std::optional<ValuationSeriesDto> valuation_series;
  std::optional<BenchmarkCompareDto> benchmark;
  std::string base_currency;
  std::vector<selectors::SectionStatusDto> include;
  vek::core::Instant as_of{};

  static constexpr record::RecordInfo kRecord{
      "PerformanceDto", "vek_agent::dto::PerformanceDto",
      "`get_performance` output. Views the caller did not request are absent;\n`include` reports what was "
      "served and why anything is missing."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("scope", s.scope, "What was measured: `portfolio`, `account`, or `security`.");
    v.field("id", s.id, "The account id or ticker the scope named, echoed back.");
    v.field("range", s.range, "The resolved time window's label.");
    v.field("returns", s.returns, "", record::Absent::Omit);
    v.field("metrics", s.metrics, "", record::Absent::Omit);
    v.field("valuation_series", s.valuation_series, "", record::Absent::Omit);
    v.field("benchmark", s.benchmark, "", record::Absent::Omit);
    v.field("base_currency", s.base_currency,
            "ISO 4217 code the reconstructed valuation series (and therefore\n`valuation_series` and "
            "`returns`) is expressed in.");
    v.field("include", s.include, "Per-view outcome, in the registry's declaration order.");
    v.field("as_of", s.as_of);
  }
};

}  // namespace vek::agent::dto
