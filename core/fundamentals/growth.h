#pragma once
// The metric catalogue and the dated series built from fundamental periods: metric
// series at annual, quarterly or trailing-twelve-month cadence, year-over-year changes
// and the compound annual growth rate.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/period.h"

namespace vek::core {

enum class MetricUnit : uint8_t { Money, PerShare, ShareCount, Ratio };

// Reads a metric from one period.
using MetricValueFn = std::optional<Decimal> (*)(const FundamentalPeriod&);

struct MetricDef {
  std::string_view key;
  std::string_view label;
  std::string_view description;
  MetricValueFn value = nullptr;
  MetricUnit unit = MetricUnit::Money;
  uint8_t flag = 0;

  // Exact, case-sensitive key.
  static std::optional<MetricDef> by_key(std::string_view key);
  // The sixteen metrics in catalogue order.
  static std::span<const MetricDef> all();
};

enum class Cadence : uint8_t { Annual, Quarterly, Ttm };
std::string_view key(Cadence c);  // "annual", "quarterly", "ttm"
std::optional<Cadence> cadence_from_key(std::string_view text);

namespace growth {

struct DatedValue {
  Date date;
  Decimal value;
  friend bool operator==(const DatedValue&, const DatedValue&) = default;
};
using Series = std::vector<DatedValue>;

struct YoyPoint {
  Date date;
  std::optional<Decimal> change;  // fraction
  friend bool operator==(const YoyPoint&, const YoyPoint&) = default;
};

struct MetricRow {
  std::string label;
  Series series;
  friend bool operator==(const MetricRow&, const MetricRow&) = default;
};

// EBITDA as reported, else operating income plus D&A when both are there.
std::optional<Decimal> ebitda_or_derived(const FundamentalPeriod& p);

Series metric_series(std::span<const FundamentalPeriod> periods, MetricValueFn value);
// One row per known key, in the order asked; unknown keys give no row.
std::vector<MetricRow> metric_growth_rows(std::span<const FundamentalPeriod> periods, ValuationWindow window,
                                          Cadence cadence, std::span<const std::string> keys);
// Sums of four consecutive points, dated at the fourth.
Series ttm_sums(const Series& series);
Series ttm_eps_series(std::span<const FundamentalPeriod> quarters);
Series ttm_ratio_series(std::span<const FundamentalPeriod> quarters, MetricValueFn numerator);
// Against the point 4 places back (quarterly spacing) or 1 back, when that is positive.
std::vector<YoyPoint> yoy_series(const Series& series, bool quarterly_spacing);
std::optional<std::pair<Date, Date>> cagr_window(const Series& series, std::optional<Date> target_start);
// A fraction per year rounded half to even to four places.
std::optional<Decimal> cagr(const Series& series, std::optional<Date> target_start);

}  // namespace growth
}  // namespace vek::core
