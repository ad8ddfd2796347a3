/*
 * Turns transactions and stored value points into the money figures of a performance window.
 * base_amounts converts one transaction and flow_source packs the result. window_figures takes the
 * window's metrics first, since their first and last points bound the flows, then has window_flows
 * sift the rows by scope and day, and last derives the gain and the money-weighted return from
 * metrics and flows together. No state is kept between calls.
 */
#include "core/perf_flows.h"

#include <chrono>
#include <cmath>

namespace vek::core::performance {

namespace {
namespace perf_flows_cpp_detail {

// The date and time of day of Unix seconds, the time of day taken positive; none outside
// the years a date-time holds.
std::optional<LocalDateTime> local_time_of(double seconds) {
  if (!std::isfinite(seconds)) return std::nullopt;
  // Floor, not truncation, keeps times before 1970 right: -1 second is day -1 with 86399 seconds
  // of that day gone.
  const double days = std::floor(seconds / 86400.0);
  // Bounds the day count before the casts below, which must not get a number too large for their
  // integers.
  if (std::abs(days) > 1e7) return std::nullopt;
  const Date date{std::chrono::sys_days(std::chrono::days(static_cast<int64_t>(days)))};
  const auto midnight = start_of_day(date);
  if (!midnight) return std::nullopt;
  const double of_day = seconds - days * 86400.0;
  return *midnight +
         std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(of_day));
}

// The UTC midnight that begins the day of Unix seconds.
double day_start(double seconds) { return std::floor(seconds / 86400.0) * 86400.0; }

}  // namespace perf_flows_cpp_detail
}  // namespace

bool counts(const AccountScope& scope, std::string_view account_id) {
  using Kind = AccountScope::Kind;
  switch (scope.kind) {
    case Kind::All: return true;
    // The empty test must come first, as front() needs an element; a One scope without an id
    // counts nothing.
    case Kind::One: return !scope.ids.empty() && scope.ids.front() == account_id;
    case Kind::Separate:
    case Kind::Aggregate: return std::find(scope.ids.begin(), scope.ids.end(), account_id) != scope.ids.end();
  }
  return false;
}

bool in_span(const FlowSpan& span, Date trade_date) {
  // A row sits at 00:00 of its day, so a `from` of 14:30 leaves that day's rows out while a `to`
  // of 14:30 takes them in.
  const auto at = static_cast<double>(utc_midnight(trade_date));
  return (!span.from || at >= *span.from) && (!span.to || at <= *span.to);
}

FlowSpan flow_span(std::span<const DatedPoint> values, std::optional<double> start,
                   std::optional<double> opens_before) {
  const size_t open = time_range::opening_index(
      values.size(), [&](size_t i) { return values[i].time; }, start, opens_before);
  // An index equal to the size means no value opens the window. Without a start as well, the span
  // has no bounds and takes every row.
  if (open == values.size()) {
    if (!start) return {};
    return {perf_flows_cpp_detail::day_start(*start), std::nullopt};
  }
  // The last value holds the rows dated after it: the span runs on past it. A first value
  // standing from before the start holds what came before it, as a later one does.
  FlowSpan span;
  const auto first = static_cast<double>(values[open].time);
  // When the history itself begins inside the window, `from` stays unset so that the first
  // deposits count; they have no earlier value to be held in.
  if (open != 0 || (start && first < *start)) span.from = flows_start(first, start, open + 1 < values.size());
  return span;
}

double flows_start(double first, std::optional<double> start, bool later_value) {
  // With a first value on day 100, a start on day 400 and no later value, the money begins at day
  // 400, not day 100.
  if (later_value || !start || first >= *start) return first;
  return perf_flows_cpp_detail::day_start(*start);
}

WindowFlows window_flows(std::span<const FlowRow> rows, const AccountScope& scope, bool has_start,
                         bool has_end, Currency currency, double start, double end,
                         std::optional<double> flows_from, bool ends_with_history) {
  using namespace perf_flows_cpp_detail;
  WindowFlows out;
  // Leaves `computed` false, which tells callers that the zero net is not a result.
  if (!has_start || !has_end) return out;
  out.computed = true;
  // Only minus infinity is acted on; a finite `flows_from` leaves `start` as the lower bound.
  const bool from_nothing = flows_from && std::isinf(*flows_from) && *flows_from < 0;
  // From nothing every flow is the window's; else those before its first point are held in
  // its start value.
  const FlowSpan span{from_nothing ? std::nullopt : std::optional(start),
                      ends_with_history ? std::nullopt : std::optional(end)};
  const std::optional<LocalDateTime> last = local_time_of(end);
  for (const FlowRow& row : rows) {
    const bool dividend = row.kind == TransactionKind::Dividend;
    if (!dividend && row.kind != TransactionKind::Transfer) continue;
    if (!row.amount_in_base || !counts(scope, row.account_id)) continue;
    if (!in_span(span, row.trade_date)) continue;
    const auto at = static_cast<double>(utc_midnight(row.trade_date));
    if (dividend) {
      // The sum is created by the first dividend, so a window without any keeps it absent rather
      // than zero.
      out.dividends = out.dividends.value_or(Decimal()) + row.amount_in_base->abs();
      continue;
    }
    const Decimal amount = -*row.amount_in_base;
    // Added before the test below, so the net can hold flows that the dated list leaves out.
    out.net_contributions += amount;
    // The first value holds the flows before it (a flow on its day too, should it be
    // stamped at 00:00): the money-weighted return starts there.
    if (from_nothing && at <= start) continue;
    // Rows past `end` get here only when the span has no upper bound. They take the last point's
    // time, so no flow is dated after the end value.
    const auto when = at > end ? last : start_of_day(row.trade_date);
    if (when) out.flows.push_back({*when, Money{amount, currency}});
  }
  return out;
}

Decimal flow_amount(const Decimal& amount_in_base, Currency base) {
  return amount_in_base.round_dp(decimals(base));
}

// A true result also means that `security` is not null, which base_amounts relies on when it reads
// the currency.
bool moves_held_shares(const Transaction& t, const Security* security) {
  return t.kind == TransactionKind::Transfer && !t.quantity.is_zero() && security &&
         !sweep::is_cash_like_security(*security);
}

bool lists_amount(TransactionKind kind, bool moves_shares) {
  return kind != TransactionKind::Split && !moves_shares;
}

std::optional<Decimal> listed_amount(const Transaction& t, const Security* security) {
  if (!lists_amount(t.kind, moves_held_shares(t, security))) return std::nullopt;
  return transaction::listing_amount(t.kind, t.amount.amount);
}

BaseAmounts base_amounts(const Transaction& t, const Security* security, const valuation::SeriesMap* bars,
                         const FxRates& fx, Currency base) {
  BaseAmounts out;
  // An amount already in the base currency needs no rate and stays exact. Otherwise a missing rate
  // or a failed multiplication leaves it absent.
  if (t.amount.currency == base) {
    out.amount_in_base = t.amount.amount;
  } else if (auto rate = fx.cross_rate_on(t.amount.currency, base, t.trade_date)) {
    out.amount_in_base = t.amount.amount.checked_mul(*rate);
  }
  out.moves_shares = moves_held_shares(t, security);
  if (out.moves_shares) {
    const valuation::PriceSeries* series = nullptr;
    if (bars)
      if (auto it = bars->find(t.security_id); it != bars->end()) series = &it->second;
    if (auto value = valuation::transfer_value_in_base(t, series, security->currency, fx, base))
      out.moved_value_in_base = -*value;  // money in is stored negative
  }
  return out;
}

FlowSource flow_source(const Transaction& t, const Security* security, const valuation::SeriesMap* bars,
                       const FxRates& fx, Currency base) {
  BaseAmounts amounts = base_amounts(t, security, bars, fx, base);
  // Filled by position, and the first three fields are all strings, so this order must match
  // FlowSource's declaration.
  return {t.id.str(),
          t.account_id.str(),
          t.security_id.str(),
          t.kind,
          t.trade_date,
          t.quantity,
          t.amount.amount,
          std::move(amounts.amount_in_base),
          std::move(amounts.moved_value_in_base),
          amounts.moves_shares};
}

std::optional<Decimal> market_gain(const PerformanceMetrics& m, const WindowFlows& flows) {
  if (!m.period_change || !flows.computed) return std::nullopt;
  const auto change = Decimal::from_double_exact(*m.period_change);
  if (!change) return std::nullopt;
  // A change of 150 with 100 of net contributions leaves a gain of 50.
  return *change - flows.net_contributions;
}

std::optional<Decimal> money_weighted_return(const PerformanceMetrics& m, const WindowFlows& flows,
                                             Currency base) {
  using namespace perf_flows_cpp_detail;
  if (!m.first_value || !m.end_value || !m.start_time || !m.end_time) return std::nullopt;
  // Allows half a day less than the shortest span, as the points may be stamped at different times
  // of day. Written as a negated >= so that a NaN span is refused too.
  if (!((*m.end_time - *m.start_time) / 86400 >= kShortestAnnualDays - 0.5)) return std::nullopt;
  const auto start = local_time_of(*m.start_time);
  // As the time-weighted rate: over the days the stored points span.
  const auto end = local_time_of(*m.end_time);
  const auto start_value = Decimal::from_double_exact(*m.first_value);
  const auto end_value = Decimal::from_double_exact(*m.end_value);
  if (!start || !end || !start_value || !end_value) return std::nullopt;
  return window_money_weighted_return(*start, Money{*start_value, base}, *end, Money{*end_value, base},
                                      flows.flows);
}

WindowFigures window_figures(const WindowInputs& in, const AccountScope& scope, const TimeRange& range,
                             Instant now, Currency base, const RiskSettings& risk, const ScopeSeries* whole) {
  // Built only when the caller brought no lists; `history` below may refer into it, so it must
  // live to the end of the function.
  const ScopeSeries own = whole ? ScopeSeries{} : scope_series(in.series, in.first, scope);
  WindowMetrics w = window_metrics(whole ? *whole : own, metric_start(scope, in.accounts, in.first), range,
                                   now, base, risk, in.benchmark);
  WindowFigures out;
  const bool priced = w.priced;
  out.metrics = std::move(w.metrics);
  out.value = std::move(w.value);
  out.growth = std::move(w.growth);
  out.range_end = w.range_end;
  PerformanceMetrics& m = out.metrics;
  const DatedSeries& history = whole ? whole->value : own.value;
  // A stale last point carried to the range's end still ends the history.
  const bool ends_with_history =
      !out.value.empty() && (out.value.back().time == history.back().time || m.stale_from.has_value());
  // The zeros that stand in for a missing start or end are never used as times, because
  // window_flows returns early without both.
  const double from = m.start_time ? flows_start(*m.start_time, window_bounds(range, now).start, priced) : 0;
  const WindowFlows flows =
      window_flows(in.flow_rows, scope, m.start_time.has_value(), m.end_time.has_value(), base, from,
                   m.end_time.value_or(0), m.flows_from, ends_with_history);
  out.flows_computed = flows.computed;
  // Left absent when the flows were not computed, so that no false zero is shown.
  if (flows.computed) m.net_contributions = flows.net_contributions;
  m.dividends = flows.dividends;
  // Without two prices in the window no part of its change is the market's.
  if (priced) m.market_gain = market_gain(m, flows);
  if (priced) m.xirr = money_weighted_return(m, flows, base);
  return out;
}

}  // namespace vek::core::performance
