/*
 * Turns transaction rows, holdings and cached price series into the figures the performance
 * widgets draw, and maps widget kinds and timeframes to ids, labels, ranges and defaults. Each
 * compute function resolves its timeframe to a window start through window_start_seconds or
 * window_start_date, filters its rows by the selected accounts, and leaves the final grouping or
 * ranking to core::perf_widgets. A missing start means the window is unbounded. Transactions
 * without an amount in the base currency are left out before their amount is read. Nothing is kept
 * between calls: results depend on the arguments alone, with the time passed in as `now`.
 */
#include "app/logic/pages/performance/widgets/computations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "app/logic/window/performance/flows.h"

namespace vek::app::performance::widgets {

namespace {
namespace pw = core::perf_widgets;
using core::TransactionKind;

// Indexed by the numeric value of WidgetKind, like the two tables below and kDefaults, so all four
// must follow the enumerator order.
constexpr std::string_view kIds[kWidgetCount] = {"movers", "flows", "trades", "dividends"};
constexpr std::string_view kTitles[kWidgetCount] = {"Top Movers", "Contributions", "Trades", "Dividends"};
constexpr std::string_view kDescriptions[kWidgetCount] = {
    "Window return of held positions", "Money put in and taken out, as Net Contributions counts it",
    "Buys and sells in the window", "Dividend and interest income"};
// Indexed by WidgetTimeframe. The labels are also what timeframe_of_label parses, so changing one
// makes entries holding the old text fall back to the widget's default.
constexpr std::string_view kLabels[kTimeframeCount] = {"5D", "1M", "3M", "6M", "YTD", "1Y", "MAX"};

// An empty selection means every account, not none.
bool in_selection(std::span<const std::string> selected, const std::string& account) {
  return selected.empty() || std::find(selected.begin(), selected.end(), account) != selected.end();
}

// The check for a base amount is what lets compute_trade_months and compute_trades dereference
// amount_in_base without testing it again.
bool is_trade(const state::TransactionRow& row, std::span<const std::string> selected) {
  return (row.kind == TransactionKind::Buy || row.kind == TransactionKind::Sell) && row.amount_in_base &&
         in_selection(selected, row.account_id);
}

// The start day itself belongs to the window, and without a start every date does.
bool on_or_after(const core::Date& date, const std::optional<core::Date>& start) {
  return !start || date >= *start;
}

core::Date date_of_days(int64_t days) { return core::Date{std::chrono::sys_days(std::chrono::days(days))}; }

// A decimal sum that leaves out an addend taking it beyond the decimal range.
void add_checked(core::Decimal& sum, const core::Decimal& amount) {
  // On overflow the sum stays as it was, and later addends can still be added.
  if (auto s = sum.checked_add(amount)) sum = *s;
}

// Text that does not parse counts as 0, so a holding with such a quantity still makes a position
// but adds nothing to it.
double quantity_of(const std::string& text) {
  auto parsed = core::Decimal::parse(text);
  return parsed ? parsed->to_double() : 0.0;
}

// The result points into the cache's own entry and is valid only while that entry lives; null
// stands for both no cache and no series for the security.
const state::PackedPoints* cached_points(const state::SeriesCache& cache, const std::string& security_id) {
  if (!cache) return nullptr;
  auto it = cache->find(state::SeriesKey{state::SeriesKind::Security, security_id});
  return it == cache->end() ? nullptr : &it->second->points;
}
}  // namespace

std::string_view widget_id(WidgetKind kind) { return kIds[static_cast<size_t>(kind)]; }
std::string_view widget_title(WidgetKind kind) { return kTitles[static_cast<size_t>(kind)]; }
std::string_view widget_description(WidgetKind kind) { return kDescriptions[static_cast<size_t>(kind)]; }
// The range check comes before the cast, so an index past the last widget reads as Movers and
// never reaches the tables as an invalid subscript.
WidgetKind widget_kind(uint32_t index) {
  return index < kWidgetCount ? static_cast<WidgetKind>(index) : WidgetKind::Movers;
}

std::string_view timeframe_label(WidgetTimeframe timeframe) {
  return kLabels[static_cast<size_t>(timeframe)];
}

// The match is exact, including case; any other text gives no timeframe, which timeframe_entry
// replaces with the default.
std::optional<WidgetTimeframe> timeframe_of_label(std::string_view label) {
  for (size_t i = 0; i < kTimeframeCount; ++i)
    if (kLabels[i] == label) return static_cast<WidgetTimeframe>(i);
  return std::nullopt;
}

core::TimeRange time_range_of(WidgetTimeframe timeframe) {
  using K = core::TimeRange::Kind;
  // Same order as kLabels: the label and the range of a timeframe are tied together only by their
  // position.
  constexpr K kKinds[kTimeframeCount] = {K::Day5, K::Month1, K::Month3, K::Month6, K::Ytd, K::Year1, K::All};
  return core::TimeRange{kKinds[static_cast<size_t>(timeframe)], {}, {}};
}

WidgetTimeframe default_timeframe(WidgetKind kind) {
  constexpr WidgetTimeframe kDefaults[kWidgetCount] = {WidgetTimeframe::Month1, WidgetTimeframe::Ytd,
                                                       WidgetTimeframe::Month3, WidgetTimeframe::Year1};
  return kDefaults[static_cast<size_t>(kind)];
}

WidgetTimeframe timeframe_entry(const WidgetTimeframes& timeframes, WidgetKind kind) {
  return timeframe_of_label(timeframes[static_cast<size_t>(kind)]).value_or(default_timeframe(kind));
}

std::optional<int64_t> window_start_seconds(WidgetTimeframe timeframe, core::Instant now) {
  const std::optional<double> start = core::time_range::start_time(time_range_of(timeframe), now);
  // Converting a non-finite double to an integer is undefined, so such a start is treated as no
  // start before the cast below.
  if (!start || !std::isfinite(*start)) return std::nullopt;
  return static_cast<int64_t>(std::trunc(*start));
}

// Plain integer division rounds toward zero, which would put times before 1970 a day late. With
// the negative branch, -1 s gives -((1 + 86399) / 86400) = day -1, 31 December 1969, while 86400 s
// gives day 1.
std::optional<core::Date> window_start_date(WidgetTimeframe timeframe, core::Instant now) {
  const std::optional<int64_t> seconds = window_start_seconds(timeframe, now);
  if (!seconds) return std::nullopt;
  // Floored whole days; the calendar's types hold far more than any start a range gives.
  const int64_t days = *seconds >= 0 ? *seconds / 86400 : -((-*seconds + 86399) / 86400);
  const core::Date date = date_of_days(days);
  if (!date.ok()) return std::nullopt;
  return date;
}

std::vector<MonthFlow> compute_flows(std::span<const state::TransactionRow> rows,
                                     std::span<const std::string> selected, WidgetTimeframe timeframe,
                                     core::Instant now, const core::ledger_cash::OutsideMoney& outside,
                                     core::Currency base, std::span<const state::DatedPoint> values) {
  const std::optional<int64_t> start = window_start_seconds(timeframe, now);
  // The span is derived from the value points as well as the window start, so the flows are cut by
  // in_span and not by the start date alone.
  const performance::FlowSpan span =
      performance::flow_span(values, start ? std::optional(double(*start)) : std::nullopt,
                             core::time_range::opens_before(time_range_of(timeframe), now));
  std::vector<core::perf_widgets::CashMovement> flows;
  for (const performance::FlowRow& row : performance::flow_rows(rows, outside, base)) {
    if (row.kind != core::TransactionKind::Transfer || !row.amount_in_base) continue;
    if (!in_selection(selected, row.account_id)) continue;
    if (!performance::in_span(span, row.trade_date)) continue;
    // Stored amounts are positive when cash leaves: money in is the amount negated.
    flows.push_back({row.trade_date, -*row.amount_in_base});
  }
  // No start is passed because in_span has already applied the window.
  return core::perf_widgets::monthly_flows(flows, std::nullopt);
}

MoversData compute_movers(const state::SeriesCache& cache, WidgetTimeframe timeframe,
                          std::span<const state::HoldingRow> holdings, std::span<const std::string> selected,
                          core::Instant now, const std::set<std::string>& loading) {
  // Per security, in the order first seen, so equal returns keep a fixed order.
  std::unordered_map<std::string, size_t> index;
  // Holds pointers into `holdings`, with the quantity summed over accounts. The first row seen for
  // a security supplies its ticker and currency.
  std::vector<std::pair<const state::HoldingRow*, double>> positions;
  for (const state::HoldingRow& row : holdings) {
    if (!in_selection(selected, row.account_id)) continue;
    if (!row.name || row.name->empty()) continue;
    // The candidate index is the size before the append, so it names the slot filled on the next
    // line. Securities A, B, A get the slots 0, 1, 0, and the second A adds to slot 0.
    auto [it, fresh] = index.try_emplace(row.security_id, positions.size());
    if (fresh) positions.emplace_back(&row, 0.0);
    positions[it->second].second += quantity_of(row.quantity);
  }
  const std::optional<double> open = core::time_range::opens_before(time_range_of(timeframe), now);
  const std::optional<int64_t> opens_before =
      open ? std::optional(static_cast<int64_t>(std::floor(*open))) : std::nullopt;
  std::vector<core::perf_widgets::MoverInput> inputs;
  for (const auto& [row, quantity] : positions) {
    const state::PackedPoints* points = cached_points(cache, row->security_id);
    // A return needs two prices, so a security with fewer points is left out of the lists; it can
    // still set history_loading below.
    if (!points || points->size() < 2) continue;
    core::perf_widgets::MoverInput in{row->ticker, {}, quantity, row->currency};
    in.series.reserve(points->size());
    for (const state::DatedPoint& p : *points) in.series.push_back({p.time, p.value});
    inputs.push_back(std::move(in));
  }
  std::vector<Mover> movers = core::perf_widgets::sort_movers(
      core::perf_widgets::window_movers(inputs, window_start_seconds(timeframe, now), opens_before));
  // Relies on sort_movers placing the highest return first: everything from the first negative
  // return on is a loser, and a return of 0 stays with the gainers.
  const auto split =
      std::find_if(movers.begin(), movers.end(), [](const Mover& m) { return m.window_return < 0; });
  MoversData out;
  // Looks at every position, not just those with a usable series, since the ones still loading are
  // the ones skipped above.
  for (const auto& [row, quantity] : positions) out.history_loading |= loading.contains(row->security_id);
  out.gainers.assign(movers.begin(), split);
  // Walks back from the end to the split, so the worst return leads. Sorted returns 5, 1, -2, -7
  // give gainers 5, 1 and losers -7, -2. Cutting to kMaxMovers afterwards therefore keeps the
  // strongest of each side.
  out.losers.assign(movers.rbegin(), std::make_reverse_iterator(split));
  if (out.gainers.size() > kMaxMovers) out.gainers.resize(kMaxMovers);
  if (out.losers.size() > kMaxMovers) out.losers.resize(kMaxMovers);
  return out;
}

DividendsResult compute_dividends(std::span<const state::TransactionRow> rows,
                                  std::span<const std::string> selected, WidgetTimeframe timeframe,
                                  core::Instant now) {
  const std::optional<core::Date> start = window_start_date(timeframe, now);
  // The twelve months the 1Y chip spans, whichever chip is on.
  const std::optional<core::Date> ttm_start = window_start_date(WidgetTimeframe::Year1, now);
  std::map<std::pair<int32_t, uint32_t>, std::map<std::string, core::Decimal>> by_month;
  std::unordered_map<std::string, core::Decimal> by_payer;
  DividendsResult out;
  for (const state::TransactionRow& row : rows) {
    if (row.kind != core::TransactionKind::Dividend && row.kind != core::TransactionKind::Interest) continue;
    if (!row.amount_in_base || !in_selection(selected, row.account_id)) continue;
    const core::Decimal amount = row.amount_in_base->abs();
    // Must come before the window test below, or a short timeframe would also shorten the trailing
    // total.
    if (on_or_after(row.trade_date, ttm_start)) add_checked(out.trailing_12m_total, amount);
    if (!on_or_after(row.trade_date, start)) continue;
    const std::pair<int32_t, uint32_t> key{static_cast<int32_t>(row.trade_date.year()),
                                           static_cast<unsigned>(row.trade_date.month())};
    add_checked(by_month[key][row.symbol], amount);
    add_checked(by_payer[row.symbol], amount);
  }
  // The trailing total may be non-zero even with no income in the window, so `out` is returned as
  // it is. The code below needs a first and a last month.
  if (by_month.empty()) return out;
  auto [year, month] = by_month.begin()->first;
  const auto last = by_month.rbegin()->first;
  // Steps through the calendar from the first to the last month with income, adding an empty entry
  // for each month between. Income in November 2023 and February 2024 yields four months; after
  // December, month 13 becomes January of the next year.
  for (;;) {
    MonthIncome m{{}, {}, year, month};
    if (auto it = by_month.find({year, month}); it != by_month.end()) {
      m.payers = core::perf_widgets::sort_by_amount_then_name({it->second.begin(), it->second.end()});
      for (const PayerIncome& p : m.payers) add_checked(m.total, p.second);
    }
    add_checked(out.window_total, m.total);
    out.months.push_back(std::move(m));
    if (std::pair{year, month} == last) break;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  out.top_payers = core::perf_widgets::sort_by_amount_then_name({by_payer.begin(), by_payer.end()});
  // Only this ranking is cut; the months and the totals still include every payer.
  if (out.top_payers.size() > kMaxPayers) out.top_payers.resize(kMaxPayers);
  return out;
}

std::vector<MonthFlow> compute_trade_months(std::span<const state::TransactionRow> rows,
                                            std::span<const std::string> selected, WidgetTimeframe timeframe,
                                            core::Instant now) {
  std::vector<core::perf_widgets::CashMovement> amounts;
  for (const state::TransactionRow& row : rows) {
    if (!is_trade(row, selected)) continue;
    const core::Decimal magnitude = row.amount_in_base->abs();
    // The sign comes from the kind, not from the stored amount: buys count as inflow and sells as
    // outflow.
    amounts.push_back({row.trade_date, row.kind == core::TransactionKind::Buy ? magnitude : -magnitude});
  }
  return core::perf_widgets::monthly_flows(amounts, window_start_date(timeframe, now));
}

std::vector<TradeRow> compute_trades(const state::SeriesCache& cache, WidgetTimeframe timeframe,
                                     std::span<const state::TransactionRow> rows,
                                     std::span<const std::string> selected, core::Instant now) {
  const std::optional<core::Date> start = window_start_date(timeframe, now);
  // The ledger's splits, by security: a trade's price is in the shares of its day, the
  // cached close in today's.
  std::unordered_map<std::string, std::map<core::Date, core::Decimal>> splits;
  // Read from all rows, whatever the account or window, because a split applies to the security.
  // try_emplace keeps one split per security and day, so the same split booked in several accounts
  // counts once. Requiring a positive ratio keeps the division by shares_now away from zero.
  for (const state::TransactionRow& row : rows)
    if (row.kind == core::TransactionKind::Split && row.quantity.is_positive())
      splits[row.security_id].try_emplace(row.trade_date, row.quantity);
  // Multiplies the ratios of the splits dated after the trade; upper_bound leaves out one on the
  // trade day itself. Later splits of 2 and 3 give 6, so a price of 120 becomes 20, and a last
  // point of 25 gives 25 / 20 - 1 = 0.25.
  const auto shares_now = [&](const state::TransactionRow& row) {
    double ratio = 1;
    if (const auto it = splits.find(row.security_id); it != splits.end())
      for (auto s = it->second.upper_bound(row.trade_date); s != it->second.end(); ++s)
        ratio *= s->second.to_double();
    return ratio;
  };
  std::vector<TradeRow> out;
  for (const state::TransactionRow& row : rows) {
    if (!is_trade(row, selected) || !on_or_after(row.trade_date, start)) continue;
    TradeRow t{std::nullopt,
               row.symbol,
               row.quantity,
               row.price,
               row.amount_in_base->abs(),
               row.trade_date,
               row.kind == core::TransactionKind::Buy};
    const state::PackedPoints* points = cached_points(cache, row.security_id);
    const double price = row.price.to_double() / shares_now(row);
    // Without a point, a positive price or a finite last value, `since` stays empty and the trade
    // is still listed.
    if (points && !points->empty() && price > 0 && std::isfinite(points->back().value))
      t.since = points->back().value / price - 1.0;
    out.push_back(std::move(t));
  }
  out = core::perf_widgets::sort_by_amount_desc(std::move(out), [](const TradeRow& r) { return r.amount; });
  // Cut after the sort, so the largest trades remain, not the latest.
  if (out.size() > kMaxTrades) out.resize(kMaxTrades);
  return out;
}

}  // namespace vek::app::performance::widgets
