/*
 * Turns fundamental periods into dated metric series, trailing-twelve-month figures and growth
 * rates. A catalogue maps each metric key to a label and a function reading one period, and
 * metric_growth_rows picks a way to build the series from that key and the cadence. Year-over-year
 * and compound growth then work on any such series. Series must run oldest first, since positions
 * stand for time. Missing inputs, unusable divisors and results beyond the decimal range yield an
 * absent value or no point, not an error.
 */
#include "core/fundamentals/growth.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/day_count.h"

namespace vek::core::growth_detail {
namespace {

// Absent or zero revenue gives no margin, and neither does a quotient beyond the decimal range.
std::optional<Decimal> ratio(const std::optional<Decimal>& numerator, const std::optional<Decimal>& revenue) {
  if (!numerator || !revenue || revenue->is_zero()) return std::nullopt;
  return numerator->checked_div(*revenue);
}

// These are named functions because the catalogue and margin_numerator both need them.
std::optional<Decimal> gross_profit(const FundamentalPeriod& p) { return p.gross_profit; }
std::optional<Decimal> operating_income(const FundamentalPeriod& p) { return p.operating_income; }
std::optional<Decimal> net_income(const FundamentalPeriod& p) { return p.net_income; }

// The key texts are matched again in margin_numerator, is_point_in_time and the EPS branch of
// metric_growth_rows. A key changed here alone would silently fall through to plain four-quarter
// sums at trailing cadence.
const MetricDef kCatalogue[] = {
    {"gross_margin", "Gross Margin", "Gross profit / revenue",
     [](const FundamentalPeriod& p) { return ratio(p.gross_profit, p.revenue); }, MetricUnit::Ratio, 1},
    {"operating_margin", "Operating Margin", "Operating income / revenue",
     [](const FundamentalPeriod& p) { return ratio(p.operating_income, p.revenue); }, MetricUnit::Ratio, 1},
    {"net_margin", "Net Margin", "Net income / revenue",
     [](const FundamentalPeriod& p) { return ratio(p.net_income, p.revenue); }, MetricUnit::Ratio, 1},
    {"ebitda_margin", "EBITDA Margin", "EBITDA (reported or derived) / revenue",
     [](const FundamentalPeriod& p) { return ratio(growth::ebitda_or_derived(p), p.revenue); },
     MetricUnit::Ratio, 0},
    {"revenue", "Revenue", "Total revenue for the period",
     [](const FundamentalPeriod& p) { return p.revenue; }, MetricUnit::Money, 1},
    {"gross_profit", "Gross Profit", "Revenue less cost of revenue", gross_profit, MetricUnit::Money, 1},
    {"ebitda", "EBITDA", "Reported EBITDA, or operating income plus D&A when not reported",
     growth::ebitda_or_derived, MetricUnit::Money, 1},
    {"operating_income", "Op Income", "Operating income (EBIT)", operating_income, MetricUnit::Money, 1},
    {"net_income", "Net Income", "Net income attributable to the company", net_income, MetricUnit::Money, 1},
    {"eps_diluted", "EPS", "Diluted earnings per share",
     [](const FundamentalPeriod& p) { return p.eps_diluted; }, MetricUnit::PerShare, 1},
    {"fcf", "FCF", "Free cash flow", [](const FundamentalPeriod& p) { return p.fcf; }, MetricUnit::Money, 1},
    {"dep_amort", "D&A", "Depreciation and amortization",
     [](const FundamentalPeriod& p) { return p.dep_amort; }, MetricUnit::Money, 0},
    {"total_debt", "Total Debt", "Total debt at period end",
     [](const FundamentalPeriod& p) { return p.total_debt; }, MetricUnit::Money, 0},
    {"cash_and_equivalents", "Cash", "Cash and equivalents at period end",
     [](const FundamentalPeriod& p) { return p.cash_and_equivalents; }, MetricUnit::Money, 0},
    {"total_equity", "Total Equity", "Total shareholders' equity at period end",
     [](const FundamentalPeriod& p) { return p.total_equity; }, MetricUnit::Money, 0},
    {"shares_diluted", "Diluted Shares", "Weighted-average diluted share count",
     [](const FundamentalPeriod& p) { return p.shares_diluted; }, MetricUnit::ShareCount, 0},
};

int64_t day_number(Date d) { return std::chrono::sys_days(d).time_since_epoch().count(); }

// The numerator of a margin at trailing-twelve-month cadence.
MetricValueFn margin_numerator(std::string_view key) {
  if (key == "gross_margin") return gross_profit;
  if (key == "operating_margin") return operating_income;
  if (key == "net_margin") return net_income;
  if (key == "ebitda_margin") return growth::ebitda_or_derived;
  // Null tells metric_growth_rows that the key is not a margin, and it goes on to the next way of
  // building the series.
  return nullptr;
}

// Values at a date rather than flows: no trailing sum.
bool is_point_in_time(std::string_view key) {
  // Adding four quarter-end balances would count the same debt or cash about four times, so at
  // trailing cadence these keys show their quarterly values as they are.
  return key == "total_debt" || key == "total_equity" || key == "shares_diluted" ||
         key == "cash_and_equivalents";
}

}  // namespace
}  // namespace vek::core::growth_detail

namespace vek::core {

std::optional<MetricDef> MetricDef::by_key(std::string_view key) {
  for (const MetricDef& m : growth_detail::kCatalogue)
    if (m.key == key) return m;
  return std::nullopt;
}

std::span<const MetricDef> MetricDef::all() { return growth_detail::kCatalogue; }

std::string_view key(Cadence c) {
  switch (c) {
    case Cadence::Annual: return "annual";
    case Cadence::Quarterly: return "quarterly";
    case Cadence::Ttm: return "ttm";
  }
  // Reached only by a value outside the enumerators.
  return "annual";
}

std::optional<Cadence> cadence_from_key(std::string_view text) {
  if (text == "annual") return Cadence::Annual;
  if (text == "quarterly") return Cadence::Quarterly;
  if (text == "ttm") return Cadence::Ttm;
  return std::nullopt;
}

namespace growth {

std::optional<Decimal> ebitda_or_derived(const FundamentalPeriod& p) {
  if (p.ebitda) return p.ebitda;
  // Downloaded figures: a sum beyond the decimal range leaves EBITDA absent.
  if (p.operating_income && p.dep_amort) return p.operating_income->checked_add(*p.dep_amort);
  return std::nullopt;
}

Series metric_series(std::span<const FundamentalPeriod> periods, MetricValueFn value) {
  Series out;
  for (const FundamentalPeriod& p : periods)
    if (auto v = value(p)) out.push_back({p.period_end, *v});
  return out;
}

std::vector<MetricRow> metric_growth_rows(std::span<const FundamentalPeriod> periods, ValuationWindow window,
                                          Cadence cadence, std::span<const std::string> keys) {
  namespace d = growth_detail;
  const PeriodFreq freq = cadence == Cadence::Annual ? PeriodFreq::Annual : PeriodFreq::Quarterly;
  // All periods of the frequency are kept at first, because trailing figures near the start of the
  // window need quarters from before it.
  const std::vector<FundamentalPeriod> kept =
      fundamentals::periods_with_freq(periods, freq, ValuationWindow::Max);
  std::optional<Date> cutoff;
  if (!kept.empty() && window.months())
    cutoff = fundamentals::months_back(kept.back().period_end, *window.months());

  std::vector<MetricRow> rows;
  for (const std::string& k : keys) {
    const std::optional<MetricDef> def = MetricDef::by_key(k);
    // An unknown key adds no row, so rows can be fewer than keys and must be matched by label, not
    // by position.
    if (!def) continue;
    Series s;
    if (cadence != Cadence::Ttm || d::is_point_in_time(k))
      s = metric_series(kept, def->value);
    else if (MetricValueFn numerator = d::margin_numerator(k))
      s = ttm_ratio_series(kept, numerator);
    else if (k == "eps_diluted")
      s = ttm_eps_series(kept);
    else
      s = ttm_sums(metric_series(kept, def->value));
    // Trimming comes after the trailing sums. Cutting the quarters first would lose the first
    // three trailing points inside the window.
    if (cutoff) std::erase_if(s, [&](const DatedValue& p) { return p.date < *cutoff; });
    rows.push_back({std::string(def->label), std::move(s)});
  }
  return rows;
}

Series ttm_sums(const Series& series) {
  Series out;
  // Written as i + 3 < size because size - 3 would wrap around for a short series. Six quarters
  // give three sums, each dated at its fourth quarter.
  for (size_t i = 0; i + 3 < series.size(); ++i) {
    std::optional<Decimal> sum = series[i].value;
    for (size_t j = i + 1; j < i + 4 && sum; ++j) sum = sum->checked_add(series[j].value);
    if (sum) out.push_back({series[i + 3].date, *sum});
  }
  return out;
}

Series ttm_eps_series(std::span<const FundamentalPeriod> quarters) {
  Series out;
  for (size_t i = 0; i + 3 < quarters.size(); ++i) {
    // Trailing EPS is four quarters of net income over the last quarter's diluted shares, not a
    // sum of quarterly EPS. Incomes of 10, 20, 30 and 40 with 50 shares give 100 / 50 = 2. One
    // quarter without net income empties the total and drops the point.
    std::optional<Decimal> income = Decimal();
    for (size_t j = i; j < i + 4 && income; ++j)
      income = quarters[j].net_income ? income->checked_add(*quarters[j].net_income) : std::nullopt;
    const auto& shares = quarters[i + 3].shares_diluted;
    if (!income || !shares || shares->is_zero()) continue;
    if (auto eps = income->checked_div(*shares)) out.push_back({quarters[i + 3].period_end, *eps});
  }
  return out;
}

Series ttm_ratio_series(std::span<const FundamentalPeriod> quarters, MetricValueFn numerator) {
  Series out;
  for (size_t i = 0; i + 3 < quarters.size(); ++i) {
    // Numerator and revenue are summed before dividing, so large quarters weigh more. Profits of
    // 10, 10, 10 and 90 on revenues of 100, 100, 100 and 300 give 120 / 600 = 0.20, while
    // averaging the four margins would give 0.15.
    std::optional<Decimal> top = Decimal(), revenue = Decimal();
    for (size_t j = i; j < i + 4 && top && revenue; ++j) {
      auto n = numerator(quarters[j]);
      if (!n || !quarters[j].revenue) {
        // Clearing the numerator marks the whole four-quarter span as unusable for the check after
        // the loop.
        top.reset();
        break;
      }
      top = top->checked_add(*n);
      revenue = revenue->checked_add(*quarters[j].revenue);
    }
    if (!top || !revenue || revenue->is_zero()) continue;
    if (auto r = top->checked_div(*revenue)) out.push_back({quarters[i + 3].period_end, *r});
  }
  return out;
}

std::vector<YoyPoint> yoy_series(const Series& series, bool quarterly_spacing) {
  const size_t lag = quarterly_spacing ? 4 : 1;
  std::vector<YoyPoint> out;
  out.reserve(series.size());
  for (size_t i = 0; i < series.size(); ++i) {
    // Every input point gets an output point, so indexes match the series; the change stays empty
    // where there is no earlier point at the lag.
    YoyPoint p{series[i].date, std::nullopt};
    // A zero or negative base has no meaningful percentage change. From 80 to 100 the result is
    // 100 / 80 - 1 = 0.25, a fraction rather than a percent.
    if (i >= lag && series[i - lag].value.is_positive()) {
      if (auto q = series[i].value.checked_div(series[i - lag].value)) p.change = q->checked_sub(Decimal(1));
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::optional<std::pair<Date, Date>> cagr_window(const Series& series, std::optional<Date> target_start) {
  namespace d = growth_detail;
  if (series.size() < 2) return std::nullopt;
  // Without a target the window starts at the oldest point.
  const DatedValue* start = &series.front();
  if (target_start) {
    // History may begin up to 100 days after the target. For a target of 31 December 2021, a first
    // point on 31 March 2022 is 90 days late and passes, while one on 31 December 2022 is 365 days
    // late and gives no window.
    if (d::day_number(series.front().date) - d::day_number(*target_start) > 100) return std::nullopt;
    auto it = std::find_if(series.begin(), series.end(),
                           [&](const DatedValue& p) { return p.date >= *target_start; });
    if (it == series.end()) return std::nullopt;
    start = &*it;
  }
  const DatedValue& end = series.back();
  if (!start->value.is_positive()) return std::nullopt;
  // A span under 300 days is refused, as annualising it would inflate a short move. This also
  // rules out a start and end on the same point, and so a zero exponent divisor in cagr.
  if (d::day_number(end.date) - d::day_number(start->date) < 300) return std::nullopt;
  return std::pair{start->date, end.date};
}

std::optional<Decimal> cagr(const Series& series, std::optional<Date> target_start) {
  namespace d = growth_detail;
  const auto window = cagr_window(series, target_start);
  if (!window) return std::nullopt;
  // The start date came from this same series, so the search finds a point and needs no end check.
  auto first = std::find_if(series.begin(), series.end(),
                            [&](const DatedValue& p) { return p.date == window->first; });
  const double start_value = first->value.to_double();
  const double end_value = series.back().value.to_double();
  const double span_years = day_count::year_fraction(window->first, window->second);
  const std::optional<Decimal> years_dec = Decimal::from_double_shortest(span_years);
  if (!years_dec) return std::nullopt;
  // Growth from 100 to 133.1 over exactly 3 years gives 1.331^(1/3) - 1 = 0.10.
  const double rate = std::pow(end_value / start_value, 1.0 / years_dec->to_double()) - 1.0;
  // A negative end value under a fractional exponent makes pow return NaN, which is dropped here.
  // An end value of zero is finite and gives -1, a complete loss.
  if (!std::isfinite(rate)) return std::nullopt;
  const std::optional<Decimal> r = Decimal::from_double_shortest(rate);
  if (!r) return std::nullopt;
  // Four places of a fraction are hundredths of a percent, so 0.12345678 becomes 0.1235.
  return r->round_dp(4);
}

}  // namespace growth
}  // namespace vek::core
