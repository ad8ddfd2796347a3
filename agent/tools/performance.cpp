#include "agent/tools/performance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/readonly/reference.h"
#include "agent/selectors/resolve.h"
#include "agent/vocabulary.h"
#include "core/chart/time_range.h"
#include "core/checked_math.h"
#include "core/cost_basis.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/perf_flows.h"
#include "core/split_adjust.h"
#include "core/valuation.h"
#include "data/clock.h"
#include "data/repo/prices.h"

namespace vek::agent::tools {

namespace {
namespace performance_detail {

namespace checked = vek::core::checked;
namespace perf = vek::core::performance;
using vek::core::DatedSeries;
using vek::core::Decimal;

constexpr cursor::PageSizes kSeriesPages{500, 1000};

vek::core::Instant instant_of_seconds(int64_t seconds) {
  return vek::core::Instant(std::chrono::seconds(seconds));
}

int64_t seconds_of(vek::core::LocalDateTime t) {
  return std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
}

DatedSeries dated(std::span<const vek::core::ValuePoint> points) {
  DatedSeries out;
  out.reserve(points.size());
  for (const auto& p : points) out.push_back({seconds_of(p.at), p.value.amount.to_double()});
  return out;
}

std::string float_text(double v) { return record::float_text(v).value_or("0"); }
// A return, drawdown or risk figure as the Performance page writes it: the fraction a
// hundredfold as a double, rounded once to the page's places. An unknown one is none, which
// the page shows as "—", never 0.
std::optional<std::string> pct_text(std::optional<double> fraction) {
  return fraction ? record::percent_text(*fraction * 100, vek::core::money_fmt::kReturnPlaces) : std::nullopt;
}
// The page reads a decimal rate as a double.
std::optional<std::string> pct_text(const std::optional<Decimal>& fraction) {
  return fraction ? pct_text(std::optional(fraction->to_double())) : std::nullopt;
}
// An amount as the window shows it, in whole smallest units of the currency and written at
// exactly that many decimals: a value rounded as the window rounds one (halves away from
// zero), a sum of money as the money formatter does (halves to even).
std::string money_text(const Decimal& amount, vek::core::Currency base, vek::core::RoundingMode mode) {
  const Decimal shown = vek::core::round_to_minor(amount, base, mode);
  return record::decimal_text(shown.rescale(vek::core::decimals(base)).value_or(shown));
}
std::string amount_text(double value, vek::core::Currency base) {
  return money_text(Decimal::from_double_exact(value).value_or(Decimal()), base,
                    vek::core::RoundingMode::HalfAwayFromZero);
}
std::optional<std::string> amount_text(const std::optional<Decimal>& amount, vek::core::Currency base) {
  return amount ? std::optional(money_text(*amount, base, vek::core::RoundingMode::HalfEven)) : std::nullopt;
}
std::optional<std::string> first_date(const DatedSeries& points) {
  return points.empty() ? std::nullopt
                        : std::optional(record::date_text(vek::data::utc_date_of(points.front().time)));
}
// The day of a stale last value the window carries forward.
std::optional<std::string> stale_day(const perf::PerformanceMetrics& m) {
  if (!m.stale_from) return std::nullopt;
  return record::date_text(vek::data::utc_date_of(static_cast<int64_t>(*m.stale_from)));
}
std::optional<std::string> last_date(const DatedSeries& points) {
  return points.empty() ? std::nullopt
                        : std::optional(record::date_text(vek::data::utc_date_of(points.back().time)));
}

// What the views measure. The portfolio and its accounts: the window's history and the
// accounts as the Performance page takes them. One security: its own replay.
struct Measured {
  const PerformanceHistory* history = nullptr;
  perf::AccountScope accounts;
  const Reconstruction* security = nullptr;
  perf::ScopeSeries whole;  // the scope's whole value and growth lists
};

struct Call {
  const PortfolioSource& source;
  const PerformanceScope& scope;
  const vek::core::TimeRange& range;
  const readonly::FxContext& fx;
  const Measured& measured;
  uint32_t bars;  // of a security, the history's bar count
  vek::core::Instant now;
};

// The window's metrics over `range` from the metric start the figures below take.
perf::WindowMetrics metrics_over(const Call& c, const vek::core::TimeRange& range) {
  const Measured& m = c.measured;
  static const DatedSeries no_benchmark;
  const std::optional<double> from =
      m.history ? perf::metric_start(m.accounts, m.history->accounts, m.history->first) : std::nullopt;
  return perf::window_metrics(m.whole, from, range, c.now, c.fx.base, {}, no_benchmark);
}

// The window's figures over `range`, as the Performance page works them out for the same
// accounts; a security's by the same rules over its replay, its own trades as its money.
perf::WindowFigures figures_over(const Call& c, const vek::core::TimeRange& range) {
  const Measured& m = c.measured;
  if (m.history) {
    static const DatedSeries no_benchmark;
    const perf::WindowInputs in{m.history->series, m.history->accounts, m.history->first,
                                m.history->flow_rows, no_benchmark};
    return perf::window_figures(in, m.accounts, range, c.now, c.fx.base, {}, &m.whole);
  }
  perf::WindowMetrics w = metrics_over(c, range);
  perf::WindowFigures out;
  out.metrics = std::move(w.metrics);
  out.value = std::move(w.value);
  out.growth = std::move(w.growth);
  out.range_end = w.range_end;
  perf::PerformanceMetrics& f = out.metrics;
  if (m.security && w.priced && f.start_time && f.end_time) {
    perf::WindowFlows flows;
    flows.computed = true;
    // A trade booked on the first value's day is in that value already: counting it again
    // would pay the same money in twice.
    for (const auto& flow : m.security->flows) {
      const auto at = static_cast<double>(seconds_of(flow.at));
      if (at > *f.start_time && at <= *f.end_time) flows.flows.push_back(flow);
    }
    f.xirr = perf::money_weighted_return(f, flows, c.fx.base);
  }
  return out;
}

// The time of a list's last point: of the growth where it has one, else of the values.
int64_t last_time(const DatedSeries& growth, const DatedSeries& value) {
  return growth.empty() ? value.back().time : growth.back().time;
}

// A window the page shows nothing for has no point; over one point it shows the money and
// the ends, its returns "—": the views give the same, unknown figures as null.
AgentResult<dto::ReturnsDto> returns_view(const Call& c, const perf::WindowFigures& w) {
  if (c.measured.whole.value.empty())
    return Err(AgentError::invalid_params("not enough valuation history to compute returns"));
  if (w.value.empty())
    return Err(AgentError::invalid_params("not enough data in the selected range to compute returns"));
  dto::ReturnsDto out;
  out.twr_pct = pct_text(w.metrics.total_return);
  out.mwr_pct = pct_text(w.metrics.xirr);
  // The trailing returns are the time-weighted returns of those ranges, as the page gives them:
  // the window's metrics alone, without the flows and the money-weighted return its figures
  // add, which a trailing return never reads.
  auto trailing = [&](vek::core::TimeRange::Kind kind) {
    const perf::WindowMetrics t = metrics_over(c, vek::core::TimeRange{kind});
    return t.growth.size() < 2 ? std::nullopt : pct_text(t.metrics.total_return);
  };
  using Kind = vek::core::TimeRange::Kind;
  out.period = {trailing(Kind::Ytd), trailing(Kind::Year1), trailing(Kind::Year3), trailing(Kind::Year5)};
  out.range = std::string(range_label(c.range));
  out.first_date = first_date(w.value);
  out.last_date = last_date(w.value);
  out.prices_as_of = stale_day(w.metrics);
  out.as_of = instant_of_seconds(last_time(c.measured.whole.growth, c.measured.whole.value));
  return out;
}

AgentResult<dto::PerfMetricsDto> metrics_view(const Call& c, const perf::WindowFigures& w) {
  if (w.value.empty())
    return Err(
        AgentError::invalid_params("not enough data in the selected range to compute performance metrics"));
  const perf::PerformanceMetrics& m = w.metrics;
  dto::PerfMetricsDto out;
  out.range = std::string(range_label(c.range));
  out.total_return_pct = pct_text(m.total_return);
  out.annualized_return_pct = pct_text(m.annualized);
  out.annualized_volatility_pct = pct_text(m.volatility);
  // Kept in percent, a fall or nothing.
  if (m.max_drawdown)
    out.max_drawdown_pct =
        record::percent_text(std::min(*m.max_drawdown, 0.0), vek::core::money_fmt::kReturnPlaces);
  out.mwr_pct = pct_text(m.xirr);
  out.net_contributions = amount_text(m.net_contributions, c.fx.base);
  out.market_gain = amount_text(m.market_gain, c.fx.base);
  out.first_date = first_date(w.value);
  out.last_date = last_date(w.value);
  out.prices_as_of = stale_day(m);
  out.base_currency = std::string(vek::core::code(c.fx.base));
  // The last stored value's time, not the day a stale one is carried to.
  out.as_of = m.stale_from ? instant_of_seconds(static_cast<int64_t>(*m.stale_from))
                           : instant_of_seconds(last_time(w.growth, w.value));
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

// The running cost basis of what the call measures: the whole ledger's for the portfolio, one
// security's positions in every account, or the accounts' own positions.
AgentResult<std::shared_ptr<const vek::core::cost_basis::History>> scope_basis(const Call& c) {
  using History = vek::core::cost_basis::History;
  switch (c.scope.kind) {
    case PerformanceScope::Kind::Portfolio: return kept_lots(c.source.pool, c.fx.base, c.source.keep);
    case PerformanceScope::Kind::Security: {
      VEK_TRY(const auto whole, kept_lots(c.source.pool, c.fx.base, c.source.keep));
      auto own = std::make_shared<History>();
      if (auto it = whole->find(vek::core::SecurityId(c.scope.id)); it != whole->end()) own->insert(*it);
      return std::shared_ptr<const History>(std::move(own));
    }
    case PerformanceScope::Kind::Account: break;
  }
  return kept_account_lots(c.source.pool, c.fx.base, c.scope.account_ids);
}

// The lots follow the ledger alone: from the first day an account of the scope kept by
// snapshots holds something, its cost is in none of them, and their sum would read as the
// scope's whole cost (or as 0 for that account alone). None when every account is a ledger.
AgentResult<std::optional<vek::core::Date>> basis_unknown_from(const Call& c) {
  std::optional<vek::core::Date> from;
  if (!c.measured.history) return from;
  VEK_TRY(const auto accounts, kept_accounts_with_cash(c.source.pool, c.source.keep));
  const auto& ids = c.scope.account_ids;
  for (const vek::core::Account& a : accounts) {
    if (a.tracking != vek::core::Tracking::Snapshot) continue;
    if (c.scope.kind == PerformanceScope::Kind::Account &&
        std::find(ids.begin(), ids.end(), a.id.str()) == ids.end())
      continue;
    const auto first = c.measured.history->first.find(a.id.str());
    if (first != c.measured.history->first.end() && (!from || first->second < *from)) from = first->second;
  }
  return from;
}

AgentResult<dto::ValuationSeriesDto> valuation_series_view(const Call& c, const perf::WindowFigures& w,
                                                           const std::optional<SeriesPageParams>& page) {
  const std::string granularity = page && page->granularity ? *page->granularity : "daily";
  if (granularity != "daily" && granularity != "weekly")
    return Err(AgentError::invalid_params("invalid granularity '" + log_text(granularity) +
                                          "', expected 'daily' or 'weekly'"));
  VEK_TRY(const auto lots, scope_basis(c));
  const auto& basis = *lots;
  VEK_TRY(const std::optional<vek::core::Date> unknown_from, basis_unknown_from(c));

  std::vector<const vek::core::DatedPoint*> sampled;
  std::pair<int, unsigned> last_week{};
  for (const auto& p : w.value) {
    const auto week = iso_week(vek::data::utc_date_of(p.time));
    if (granularity == "weekly" && !sampled.empty() && week == last_week)
      sampled.back() = &p;
    else
      sampled.push_back(&p);
    last_week = week;
  }
  struct Point {
    std::string key;
    dto::SeriesPointDto dto;
  };
  std::vector<Point> points;
  points.reserve(sampled.size());
  for (const auto* p : sampled) {
    const auto day = vek::data::utc_date_of(p->time);
    std::optional<std::string> cost;
    if (!unknown_from || day < *unknown_from)
      cost = record::decimal_text(vek::core::round_to_minor(basis_on(basis, day), c.fx.base));
    points.push_back({record::instant_text(instant_of_seconds(p->time)),
                      {record::date_text(day), amount_text(p->value, c.fx.base), std::move(cost)}});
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

std::string ratio_text(const Decimal& value, const Decimal& base) {
  return record::decimal_text(checked::div(value, base));
}

AgentResult<dto::BenchmarkCompareDto> benchmark_view(const Call& c, const perf::WindowFigures& w,
                                                     const std::string& symbol) {
  if (w.growth.empty())
    return Err(AgentError::invalid_params("no portfolio valuation data in the selected range"));
  dto::BenchmarkCompareDto out;
  out.range = std::string(range_label(c.range));
  out.benchmark_symbol = symbol;
  // Against a start of nothing no point has a growth: unknown, not a line of zeros.
  const double base = w.growth.front().value;
  if (base == 0 || !std::isfinite(base))
    return Err(AgentError::invalid_params(
        "the portfolio's growth starts at zero in the selected range; nothing to compare against"));
  for (const auto& p : w.growth)
    out.portfolio_series.push_back(
        {record::date_text(vek::data::utc_date_of(p.time)), float_text(p.value / base), std::nullopt});

  const auto id = vek::data::repo::benchmark_series_id(symbol);
  VEK_TRY(const auto kept, readonly::kept_price_bars(c.source.pool, id.str(), c.bars));
  if (kept->empty())
    return Err(AgentError::not_found("no price history for benchmark '" + log_text(symbol) + "'"));
  // Up to the window's end, from the bar it opens at as the portfolio's growth does: the
  // close standing on the range's first day, else its first inside it.
  const PerfWindow window = window_of(c.range, c.now);
  const auto seconds = [](vek::core::Instant t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  };
  std::vector<const vek::core::PriceBar*> bars;
  for (const auto& b : *kept)
    if (!window.end || seconds(b.ts) <= *window.end) bars.push_back(&b);
  const size_t open = vek::core::time_range::opening_index(
      bars.size(), [&](size_t i) { return seconds(bars[i]->ts); },
      vek::core::time_range::start_time(c.range, c.now), vek::core::time_range::opens_before(c.range, c.now));
  bars.erase(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(open));
  if (bars.empty())
    return Err(AgentError::not_found("no price history for benchmark '" + log_text(symbol) +
                                     "' in the selected range"));
  const Decimal bench_base = bars.front()->price();
  if (!bench_base.is_positive())
    return Err(AgentError::not_found("benchmark '" + log_text(symbol) +
                                     "' has no price above zero at the selected range's start"));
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

// Account scopes name one account or, separated by commas, several measured together.
AgentResult<PerformanceScope> resolve_scope(const PortfolioSource& source,
                                            const GetPerformanceParams& params) {
  const std::string word = params.scope.value_or("portfolio");
  if (word == "portfolio") return PerformanceScope{};
  if (word != "account" && word != "security")
    return Err(AgentError::invalid_params("unknown scope '" + log_text(word) +
                                          "', expected 'portfolio', 'account', or 'security'"));
  if (!params.id) return Err(AgentError::invalid_params("scope '" + log_text(word) + "' requires 'id'"));
  if (word == "account") {
    PerformanceScope scope{PerformanceScope::Kind::Account, {}, {}, {}};
    std::string_view rest = *params.id;
    for (;;) {
      const size_t comma = rest.find(',');
      VEK_TRY(const auto account, alias::resolve_account(source.pool, rest.substr(0, comma)));
      if (std::find(scope.account_ids.begin(), scope.account_ids.end(), account.str()) ==
          scope.account_ids.end())
        scope.account_ids.push_back(account.str());
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    scope.id = scope.account_ids.front();
    return scope;
  }
  VEK_TRY(const auto securities, readonly::list_securities(source.pool));
  auto found = readonly::find_security_by_ticker(securities, *params.id);
  if (!found) return Err(AgentError::not_found("no security with ticker '" + log_text(*params.id) + "'"));
  return PerformanceScope{PerformanceScope::Kind::Security, found->id.str(), {}, found->currency};
}

// The rates the answer is made with and what of the scope converts: an account scope's
// accounts, the whole book for the portfolio (whose rates are the book's), a security's own
// currency (which needs no book).
struct ScopeRates {
  readonly::FxContext fx;
  Convertible convert;
};
AgentResult<ScopeRates> scope_rates(const PortfolioSource& source, const PerformanceScope& scope) {
  if (scope.kind == PerformanceScope::Kind::Security) {
    VEK_TRY(auto fx, readonly::load_fx(source.pool, source.config_folder));
    Convertible convert;
    if (in_base(fx, Decimal(1), scope.currency))
      convert.any = true;
    else
      convert.left_out = {scope.currency};
    return ScopeRates{std::move(fx), std::move(convert)};
  }
  VEK_TRY(PortfolioBook book, load_book(source));
  Convertible convert = scope.kind == PerformanceScope::Kind::Account ? convertible(book, scope.account_ids)
                                                                      : convertible(book);
  return ScopeRates{std::move(book.fx), std::move(convert)};
}

// As many bars as the security page reads, so that both reach back as far.
constexpr uint32_t kPriceReturnBars = 4200;

// A security's price returns over the windows that end today: the derivation its page's
// tiles read.
AgentResult<std::optional<dto::PriceReturnsDto>> price_returns_of(const readonly::ReadOnlyPool& pool,
                                                                  const PerformanceScope& scope,
                                                                  vek::core::Date today) {
  VEK_TRY(auto bars, readonly::price_bars(pool, scope.id, kPriceReturnBars));
  std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });
  VEK_TRY(const auto splits, readonly::security_splits(pool, scope.id));
  const auto r = vek::core::split_adjust::price_returns(bars, splits, today);
  if (!r) return std::optional<dto::PriceReturnsDto>();
  // At the two places the page's tiles write them.
  const auto text = [](const std::optional<Decimal>& pct) {
    return pct ? record::percent_text(*pct, 2) : std::nullopt;
  };
  return std::optional(dto::PriceReturnsDto{record::date_text(r->to), text(r->returns.ytd),
                                            text(r->returns.one_year), text(r->returns.three_year),
                                            text(r->returns.five_year), r->split_adjusted});
}

perf::AccountScope accounts_of(const PerformanceScope& scope) {
  using Kind = perf::AccountScope::Kind;
  if (scope.kind != PerformanceScope::Kind::Account) return {};
  return {scope.account_ids.size() == 1 ? Kind::One : Kind::Aggregate, scope.account_ids};
}

}  // namespace performance_detail
}  // namespace

AgentResult<dto::PerformanceDto> get_performance_body(const PortfolioSource& source,
                                                      std::string_view default_benchmark,
                                                      const GetPerformanceParams& params) {
  using namespace performance_detail;
  VEK_TRY(const PerformanceScope scope, resolve_scope(source, params));
  VEK_TRY(const vek::core::TimeRange range, parse_range(params.range));
  const ParamVocabulary* row = find_vocabulary("get_performance");
  if (!row) return Err(AgentError::invalid_params("get_performance has no view list"));
  VEK_TRY(const auto views, selectors::resolve(*row, params.include));

  VEK_TRY(const ScopeRates rates, scope_rates(source, scope));
  const readonly::FxContext& fx = rates.fx;
  const Convertible& convert = rates.convert;
  dto::PerformanceDto out;
  out.scope.text = std::string(dto::kScopeWords[static_cast<size_t>(scope.kind)]);
  out.id = params.id;
  out.range = std::string(range_label(range));
  out.base_currency = std::string(vek::core::code(fx.base));
  out.as_of = source.now();
  const vek::core::Date today = vek::data::local_calendar_date(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(out.as_of));
  // In the security's own currency: no rate is needed.
  if (scope.kind == PerformanceScope::Kind::Security) {
    VEK_TRY(out.price_returns, price_returns_of(source.pool, scope, today));
  }
  // Nothing the scope holds converts into the base currency: its line would count each
  // unknown amount as zero, so no view is given and the answer says why, as the window does.
  out.fx_missing = currency_codes(convert.left_out);
  if ((out.values_unknown = vek::core::fx::unknown_reason(convert.left_out, convert.any, fx.base))) {
    for (std::string_view view : views)
      out.include.push_back(
          selectors::SectionStatusDto::failed(std::string(view), AgentError::not_found(*out.values_unknown)));
    return out;
  }
  VEK_TRY(const uint32_t bars, history_bars(source.pool, today));

  Measured measured;
  std::shared_ptr<const PerformanceHistory> history;
  std::optional<Reconstruction> security;
  if (scope.kind == PerformanceScope::Kind::Security) {
    VEK_TRY(security, reconstruct_performance(source.pool, scope, fx, bars));
    measured.security = &*security;
    measured.whole = {dated(security->values), dated(security->growth)};
  } else {
    // The portfolio's figures read its own series alone: the accounts' wait for a scope
    // of theirs.
    if (scope.kind == PerformanceScope::Kind::Portfolio) {
      VEK_TRY(history, kept_portfolio_history(source.pool, fx.base, today));
    } else {
      VEK_TRY(history, kept_performance_history(source.pool, fx.base, today, source.keep));
    }
    measured.history = history.get();
    measured.accounts = accounts_of(scope);
    measured.whole = perf::scope_series(history->series, history->first, measured.accounts);
  }
  const Call call{source, scope, range, fx, measured, bars, out.as_of};
  const perf::WindowFigures figures = figures_over(call, range);

  auto record = [&out](std::string_view view, const auto& result) {
    out.include.push_back(result ? selectors::SectionStatusDto::ok(std::string(view))
                                 : selectors::SectionStatusDto::failed(std::string(view), result.error()));
  };
  for (std::string_view view : views) {
    if (view == "returns") {
      auto r = run_view(view, [&] { return returns_view(call, figures); });
      record(view, r);
      if (r) out.returns = std::move(r).value();
    } else if (view == "metrics") {
      auto r = run_view(view, [&] { return metrics_view(call, figures); });
      record(view, r);
      if (r) out.metrics = std::move(r).value();
    } else if (view == "valuation_series") {
      auto r = run_view(view, [&] { return valuation_series_view(call, figures, params.series); });
      record(view, r);
      if (r) out.valuation_series = std::move(r).value();
    } else if (view == "benchmark") {
      const std::string symbol = params.benchmark ? *params.benchmark : std::string(default_benchmark);
      auto r = run_view(view, [&] { return benchmark_view(call, figures, symbol); });
      record(view, r);
      if (r) out.benchmark = std::move(r).value();
    }
  }
  return out;
}

}  // namespace vek::agent::tools
