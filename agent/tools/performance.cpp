#include "agent/tools/performance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/selectors/resolve.h"
#include "agent/tools/transactions.h"
#include "agent/vocabulary.h"
#include "core/checked_math.h"
#include "core/cost_basis.h"
#include "core/perf_metrics.h"
#include "core/valuation.h"
#include "data/repo/prices.h"

namespace vek::agent::tools {

namespace {
namespace performance_detail {

namespace checked = vek::core::checked;
using vek::core::Decimal;
using vek::core::ValuePoint;

constexpr cursor::PageSizes kSeriesPages{500, 1000};

vek::core::Instant instant_of(vek::core::LocalDateTime t) { return vek::core::Instant(t.time_since_epoch()); }

int64_t seconds_of(vek::core::LocalDateTime t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::vector<const ValuePoint*> inside(std::span<const ValuePoint> points, const PerfWindow& window) {
  std::vector<const ValuePoint*> out;
  for (const auto& p : points)
    if (window.contains(p.at)) out.push_back(&p);
  return out;
}

std::string pct_text(const Decimal& fraction) {
  return record::decimal_text(checked::mul(fraction, Decimal(100)));
}

// last / first − 1, or 0 when the first is zero.
Decimal growth_between(const Decimal& first, const Decimal& last) {
  if (first.is_zero()) return Decimal();
  return checked::sub(checked::div(last, first), Decimal(1));
}

std::string ratio_text(const Decimal& value, const Decimal& base) {
  return record::decimal_text(base.is_zero() ? Decimal() : checked::div(value, base));
}

std::string float_text(double v) { return record::float_text(v).value_or("0"); }

struct Call {
  const PortfolioSource& source;
  const PerformanceScope& scope;
  const vek::core::TimeRange& range;
  const PerfWindow& window;
  const readonly::FxContext& fx;
  const Reconstruction& history;
  vek::core::Instant now;
};

AgentResult<std::optional<std::string>> mwr_text(const Call& c) {
  VEK_TRY(const auto rate, money_weighted_over_window(c.source.pool, c.scope, c.history, c.window, c.fx));
  if (!rate) return std::optional<std::string>();
  return std::optional<std::string>(pct_text(*rate));
}

AgentResult<dto::ReturnsDto> returns_view(const Call& c) {
  if (c.history.values.size() <= 1)
    return Err(AgentError::invalid_params("not enough valuation history to compute returns"));
  const auto points = inside(c.history.growth, c.window);
  if (points.size() < 2)
    return Err(AgentError::invalid_params("not enough data in the selected range to compute returns"));
  dto::ReturnsDto out;
  out.twr_pct = pct_text(growth_between(points.front()->value.amount, points.back()->value.amount));
  VEK_TRY(out.mwr_pct, mwr_text(c));
  std::vector<vek::core::returns::PricePoint> series;
  series.reserve(c.history.growth.size());
  for (const auto& p : c.history.growth) series.emplace_back(vek::core::local_date(p.at), p.value.amount);
  const auto period = vek::core::returns::period_returns(series, series.back().first);
  auto text = [](const std::optional<Decimal>& d) {
    return d ? std::optional<std::string>(record::decimal_text(*d)) : std::nullopt;
  };
  out.period = {text(period.ytd), text(period.one_year), text(period.three_year), text(period.five_year)};
  out.range = std::string(range_label(c.range));
  out.as_of = instant_of(c.history.growth.back().at);
  return out;
}

AgentResult<dto::PerfMetricsDto> metrics_view(const Call& c) {
  const auto points = inside(c.history.growth, c.window);
  if (points.size() < 2)
    return Err(
        AgentError::invalid_params("not enough data in the selected range to compute performance metrics"));
  dto::PerfMetricsDto out;
  out.range = std::string(range_label(c.range));
  const double total = growth_between(points.front()->value.amount, points.back()->value.amount).to_double();
  out.total_return_pct = float_text(total * 100);
  const int64_t elapsed = seconds_of(points.back()->at) - seconds_of(points.front()->at);
  const int64_t days = elapsed / 86400;
  if (elapsed >= 86400 && 1 + total > 0)
    out.annualized_return_pct =
        float_text((std::pow(1 + total, 1 / (static_cast<double>(days) / 365.25)) - 1) * 100);
  std::vector<double> values;
  values.reserve(points.size());
  for (const auto* p : points) values.push_back(p->value.amount.to_double());
  if (auto vol = vek::core::perf_metrics::annualized_volatility(values))
    out.annualized_volatility_pct = float_text(*vol * 100);
  double peak = -std::numeric_limits<double>::infinity();
  double drawdown = 0;
  for (double v : values) {
    peak = std::max(peak, v);
    if (peak > 0) drawdown = std::min(drawdown, (v - peak) / peak * 100);
  }
  out.max_drawdown_pct = float_text(drawdown);
  VEK_TRY(out.mwr_pct, mwr_text(c));
  out.base_currency = std::string(vek::core::code(c.fx.base));
  out.as_of = instant_of(points.back()->at);
  return out;
}

// ISO 8601 week-numbering year and week of a day.
std::pair<int, unsigned> iso_week(vek::core::Date d) {
  using namespace std::chrono;
  const sys_days day(d);
  const unsigned monday_based = (weekday(day).c_encoding() + 6) % 7;
  const sys_days thursday = day - days(monday_based) + days(3);
  const year iso_year = year_month_day(thursday).year();
  const auto first = sys_days(iso_year / January / 1);
  return {static_cast<int>(iso_year), static_cast<unsigned>((thursday - first).count() / 7 + 1)};
}

// The running cost basis on the day: each security's last entry on or before it.
Decimal basis_on(const vek::core::cost_basis::History& history, vek::core::Date day) {
  Decimal sum;
  for (const auto& [id, entries] : history) {
    auto after =
        std::upper_bound(entries.begin(), entries.end(), day,
                         [](vek::core::Date d, const vek::core::BasisPoint& p) { return d < p.trade_date; });
    if (after != entries.begin()) sum = checked::add(sum, std::prev(after)->cost_basis);
  }
  return sum;
}

AgentResult<dto::ValuationSeriesDto> valuation_series_view(const Call& c,
                                                           const std::optional<SeriesPageParams>& page) {
  const std::string granularity = page && page->granularity ? *page->granularity : "daily";
  if (granularity != "daily" && granularity != "weekly")
    return Err(AgentError::invalid_params("invalid granularity '" + log_text(granularity) +
                                          "', expected 'daily' or 'weekly'"));
  VEK_TRY(const auto lots, kept_lots(c.source.pool, c.fx.base, c.source.keep));
  const auto& basis = *lots;

  std::vector<const ValuePoint*> sampled;
  std::pair<int, unsigned> last_week{};
  for (const auto* p : inside(c.history.values, c.window)) {
    const auto week = iso_week(vek::core::local_date(p->at));
    if (granularity == "weekly" && !sampled.empty() && week == last_week)
      sampled.back() = p;
    else
      sampled.push_back(p);
    last_week = week;
  }
  struct Point {
    std::string key;
    dto::SeriesPointDto dto;
  };
  std::vector<Point> points;
  points.reserve(sampled.size());
  for (const auto* p : sampled) {
    const auto day = vek::core::local_date(p->at);
    points.push_back({record::instant_text(instant_of(p->at)),
                      {record::date_text(day), record::decimal_text(p->value.amount),
                       record::decimal_text(basis_on(basis, day))}});
  }
  std::optional<std::string> after;
  if (page && page->cursor) {
    VEK_TRY(after, cursor::decode_key(*page->cursor));
  }
  VEK_TRY(auto cut, cursor::paginate(
                        std::span<const Point>(points), [](const Point& p) { return p.key; }, after,
                        page ? page->limit : std::nullopt, kSeriesPages));
  dto::ValuationSeriesDto out;
  for (const auto& p : cut.items) out.points.push_back(p.dto);
  out.page = std::move(cut.meta);
  return out;
}

AgentResult<dto::BenchmarkCompareDto> benchmark_view(const Call& c, const std::string& symbol) {
  const auto points = inside(c.history.growth, c.window);
  if (points.empty())
    return Err(AgentError::invalid_params("no portfolio valuation data in the selected range"));
  dto::BenchmarkCompareDto out;
  out.range = std::string(range_label(c.range));
  out.benchmark_symbol = symbol;
  const Decimal& base = points.front()->value.amount;
  for (const auto* p : points)
    out.portfolio_series.push_back(
        {record::date_text(vek::core::local_date(p->at)), ratio_text(p->value.amount, base), std::nullopt});

  const auto id = vek::data::repo::benchmark_series_id(symbol);
  VEK_TRY(const auto kept, readonly::kept_price_bars(c.source.pool, id.str(), kBarsPerSecurity));
  if (kept->empty())
    return Err(AgentError::not_found("no price history for benchmark '" + log_text(symbol) + "'"));
  std::vector<const vek::core::PriceBar*> bars;
  for (const auto& b : *kept)
    if (c.window.contains(b.ts)) bars.push_back(&b);
  if (bars.empty())
    return Err(AgentError::not_found("no price history for benchmark '" + log_text(symbol) +
                                     "' in the selected range"));
  const Decimal bench_base = bars.front()->price();
  for (const auto* b : bars)
    out.benchmark_series.push_back(
        {record::date_text(vek::core::utc_date(b->ts)), ratio_text(b->price(), bench_base), std::nullopt});
  out.base_currency = std::string(vek::core::code(c.fx.base));
  out.as_of = c.now;
  return out;
}

// A view's own failure, a value beyond the decimal range among them.
template <class F>
auto run_view(std::string_view view, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const checked::Overflow&) {
    return Err(value_out_of_range(view));
  }
}

AgentResult<PerformanceScope> resolve_scope(const PortfolioSource& source,
                                            const GetPerformanceParams& params) {
  const std::string word = params.scope.value_or("portfolio");
  if (word == "portfolio") return PerformanceScope{};
  if (word != "account" && word != "security")
    return Err(AgentError::invalid_params("unknown scope '" + log_text(word) +
                                          "', expected 'portfolio', 'account', or 'security'"));
  if (!params.id) return Err(AgentError::invalid_params("scope '" + log_text(word) + "' requires 'id'"));
  if (word == "account") {
    VEK_TRY(const auto account, alias::resolve_account(source.pool, *params.id));
    return PerformanceScope{PerformanceScope::Kind::Account, account.str()};
  }
  VEK_TRY(const auto securities, readonly::list_securities(source.pool));
  auto found = readonly::find_security_by_ticker(securities, *params.id);
  if (!found) return Err(AgentError::not_found("no security with ticker '" + log_text(*params.id) + "'"));
  return PerformanceScope{PerformanceScope::Kind::Security, found->id.str()};
}

}  // namespace performance_detail
}  // namespace

AgentResult<std::optional<vek::core::Decimal>> money_weighted_over_window(const readonly::ReadOnlyPool& pool,
                                                                          const PerformanceScope& scope,
                                                                          const Reconstruction& history,
                                                                          const PerfWindow& window,
                                                                          const readonly::FxContext& fx) {
  using namespace performance_detail;
  const auto points = inside(history.values, window);
  if (points.size() < 2) return std::optional<Decimal>();
  const ValuePoint& start = *points.front();
  const ValuePoint& end = *points.back();
  std::vector<vek::core::DatedFlow> flows;
  if (scope.kind == PerformanceScope::Kind::Security) {
    flows = history.flows;
  } else if (history.transfers) {
    flows = *history.transfers;
  } else {
    VEK_TRY(const auto ledger, readonly::whole_ledger(pool));
    flows = transfer_flows(*ledger, fx.rates, fx.base);
  }
  // A flow booked on the first value's day is in that value already: counting it again
  // would pay the same money in twice.
  std::erase_if(flows, [&](const vek::core::DatedFlow& f) {
    return !window.contains(f.at) || f.at <= start.at || f.at > end.at;
  });
  return vek::core::window_money_weighted_return(start.at, start.value, end.at, end.value, flows);
}

AgentResult<dto::PerformanceDto> get_performance_body(const PortfolioSource& source,
                                                      std::string_view default_benchmark,
                                                      const GetPerformanceParams& params) {
  using namespace performance_detail;
  VEK_TRY(const PerformanceScope scope, resolve_scope(source, params));
  VEK_TRY(const vek::core::TimeRange range, parse_range(params.range));
  const ParamVocabulary* row = find_vocabulary("get_performance");
  if (!row) return Err(AgentError::invalid_params("get_performance has no view list"));
  VEK_TRY(const auto views, selectors::resolve(*row, params.include));

  VEK_TRY(const auto fx, readonly::load_fx(source.pool, source.config_folder));
  VEK_TRY(const auto kept, kept_performance(source.pool, scope, fx.base, source.keep));
  const Reconstruction& history = *kept;

  dto::PerformanceDto out;
  out.scope.text = std::string(dto::kScopeWords[static_cast<size_t>(scope.kind)]);
  out.id = params.id;
  out.range = std::string(range_label(range));
  out.base_currency = std::string(vek::core::code(fx.base));
  out.as_of = source.now();
  const PerfWindow window = window_of(range, out.as_of);
  const Call call{source, scope, range, window, fx, history, out.as_of};

  auto record = [&out](std::string_view view, const auto& result) {
    out.include.push_back(result ? selectors::SectionStatusDto::ok(std::string(view))
                                 : selectors::SectionStatusDto::failed(std::string(view), result.error()));
  };
  for (std::string_view view : views) {
    if (view == "returns") {
      auto r = run_view(view, [&] { return returns_view(call); });
      record(view, r);
      if (r) out.returns = std::move(r).value();
    } else if (view == "metrics") {
      auto r = run_view(view, [&] { return metrics_view(call); });
      record(view, r);
      if (r) out.metrics = std::move(r).value();
    } else if (view == "valuation_series") {
      auto r = run_view(view, [&] { return valuation_series_view(call, params.series); });
      record(view, r);
      if (r) out.valuation_series = std::move(r).value();
    } else if (view == "benchmark") {
      const std::string symbol = params.benchmark ? *params.benchmark : std::string(default_benchmark);
      auto r = run_view(view, [&] { return benchmark_view(call, symbol); });
      record(view, r);
      if (r) out.benchmark = std::move(r).value();
    }
  }
  return out;
}

}  // namespace vek::agent::tools
