#include "core/valuation.h"

#include <algorithm>

#include "core/checked_math.h"
#include "core/lots.h"
#include "log/log.h"

namespace vek::core {

namespace valuation_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_core::valuation";

// Counts what one call left out because its arithmetic would leave the decimal range,
// and says so once when the call ends.
class Dropped {
 public:
  explicit Dropped(std::string_view what) : what_(what) {}
  ~Dropped() {
    if (count_ > 0)
      log::warn(kLogTarget, std::string(what_) + " left out: beyond the decimal range", {{"count", std::to_string(count_)}});
  }
  Dropped(const Dropped&) = delete;
  Dropped& operator=(const Dropped&) = delete;
  void add() { ++count_; }

 private:
  std::string_view what_;
  size_t count_ = 0;
};

LocalDateTime as_local(Instant t) { return LocalDateTime(t.time_since_epoch()); }

// The price of the last bar at or before `t`; bars sorted by ts.
const PriceBar* bar_at_or_before(const std::vector<PriceBar>& bars, Instant t) {
  auto it = std::upper_bound(bars.begin(), bars.end(), t, [](Instant v, const PriceBar& b) { return v < b.ts; });
  if (it == bars.begin()) return nullptr;
  return &*std::prev(it);
}

// Walks back from today's quantity over the transactions after the day, latest first.
// None when the arithmetic leaves the decimal range.
std::optional<Decimal> undo(Decimal q, std::span<const Transaction* const> later) {
  try {
    for (auto it = later.rbegin(); it != later.rend(); ++it) {
      const Transaction& t = **it;
      switch (t.kind) {
        case TransactionKind::Buy: q = checked::sub(q, t.quantity.abs()); break;
        case TransactionKind::Sell: q = checked::add(q, t.quantity.abs()); break;
        case TransactionKind::Split:
          if (t.quantity.is_positive()) q = checked::div(q, t.quantity);
          break;
        default: q = checked::sub(q, t.quantity); break;
      }
    }
  } catch (const checked::Overflow&) {
    return std::nullopt;
  }
  return q;
}

// The price of the last bar dated on or before `d`; bars in any order.
const Decimal* price_on(const valuation::BarsMap& bars, const SecurityId& id, Date d) {
  auto list = bars.find(id);
  if (list == bars.end()) return nullptr;
  const PriceBar* last = nullptr;
  for (const PriceBar& b : list->second)
    if (utc_date(b.ts) <= d && (!last || b.ts > last->ts)) last = &b;
  return last ? &last->price() : nullptr;
}

// A transfer's value in its currency, signed as money added (in) or taken out (out);
// none when it moved no shares or cannot be valued.
std::optional<Money> transfer_value(const Transaction& t, const valuation::SecurityMap& securities,
                                    const valuation::BarsMap& bars, Currency base) {
  if (t.quantity.is_zero()) return std::nullopt;
  std::optional<Money> value;
  if (!t.amount.amount.is_zero()) {
    value = Money{t.amount.amount.abs(), t.amount.currency};
  } else if (const Decimal* price = price_on(bars, t.security_id, t.trade_date)) {
    auto amount = t.quantity.abs().checked_mul(*price);
    if (!amount) {
      log::warn(kLogTarget, "transfer left out of the trade flows: beyond the decimal range",
                {{"transaction", t.id.str()}});
      return std::nullopt;
    }
    auto s = securities.find(t.security_id);
    value = Money{*amount, s != securities.end() ? s->second.currency : base};
  }
  if (value && t.quantity.is_negative()) value->amount = -value->amount;
  return value;
}

}  // namespace
}  // namespace valuation_detail

namespace valuation {

std::vector<Holding> value_history_holdings(std::span<const Holding> holdings, const SecurityMap& securities) {
  std::vector<Holding> kept;
  for (const Holding& h : holdings) {
    auto s = securities.find(h.security_id);
    if (s != securities.end() && sweep::is_cash_like_security(s->second)) continue;
    kept.push_back(h);
  }
  return kept;
}

std::vector<ValuePoint> portfolio_value_history(std::span<const Holding> holdings,
                                                std::span<const Transaction> transactions,
                                                const SecurityMap& securities, const BarsMap& bars,
                                                const FxRates& fx, Currency base) {
  namespace vd = valuation_detail;
  std::vector<ValuePoint> out;
  if (holdings.empty() || bars.empty()) return out;
  const std::vector<Holding> kept = value_history_holdings(holdings, securities);
  if (kept.empty()) return out;

  // The instant of a day is the latest bar time of that day across all securities.
  std::map<Date, Instant> instants;
  for (const auto& [id, list] : bars)
    for (const PriceBar& b : list) {
      auto [it, fresh] = instants.try_emplace(utc_date(b.ts), b.ts);
      if (!fresh && b.ts > it->second) it->second = b.ts;
    }

  BarsMap sorted_bars = bars;
  for (auto& [id, list] : sorted_bars)
    std::stable_sort(list.begin(), list.end(), [](const PriceBar& a, const PriceBar& b) { return a.ts < b.ts; });

  // Trade date, then kind rank, stably: the later transactions of any day are a suffix.
  const std::vector<const Transaction*> ordered = lots::transaction_order(transactions);
  std::optional<Date> first_activity;
  for (const Transaction& t : transactions)
    if (t.kind != TransactionKind::Split && (!first_activity || t.trade_date < *first_activity))
      first_activity = t.trade_date;

  vd::Dropped dropped("security values of the value history");
  // Today's quantity per security; none when the sum leaves the decimal range.
  std::map<SecurityId, std::optional<Decimal>> today;
  for (const Holding& h : kept) {
    auto [it, fresh] = today.try_emplace(h.security_id, Decimal(0));
    if (it->second) it->second = it->second->checked_add(h.quantity);
    if (!it->second) dropped.add();
  }
  // Transactions per held security, in processing order.
  std::map<SecurityId, std::vector<const Transaction*>> per_security;
  for (const Transaction* t : ordered)
    if (today.count(t->security_id)) per_security[t->security_id].push_back(t);

  for (const auto& [day, instant] : instants) {
    if (first_activity && day < *first_activity) continue;
    Decimal total;
    bool valued = false;
    for (const auto& [id, quantity] : today) {
      std::span<const Transaction* const> later;
      if (auto it = per_security.find(id); it != per_security.end()) {
        const auto& list = it->second;
        auto first_later = std::upper_bound(list.begin(), list.end(), day,
                                            [](Date d, const Transaction* t) { return d < t->trade_date; });
        later = std::span(list).subspan(static_cast<size_t>(first_later - list.begin()));
      }
      if (!quantity) continue;
      const std::optional<Decimal> q = vd::undo(*quantity, later);
      if (!q) dropped.add();
      if (!q || !q->is_positive()) continue;
      auto bar_list = sorted_bars.find(id);
      if (bar_list == sorted_bars.end()) continue;
      const PriceBar* bar = vd::bar_at_or_before(bar_list->second, instant);
      if (!bar) continue;
      auto amount = q->checked_mul(bar->price());
      if (auto s = securities.find(id); amount && s != securities.end() && s->second.currency != base) {
        auto rate = fx.cross_rate_on(s->second.currency, base, day);
        if (!rate) continue;
        amount = amount->checked_mul(*rate);
      }
      auto sum = amount ? total.checked_add(*amount) : std::nullopt;
      if (!sum) {
        dropped.add();
        continue;
      }
      total = *sum;
      valued = true;
    }
    if (valued) out.push_back({vd::as_local(instant), Money{total, base}});
  }
  return out;
}

std::vector<DatedFlow> trade_flows(std::span<const Transaction> transactions,
                                   const std::unordered_set<SecurityId>& flow_securities,
                                   const std::set<Date>& valuation_dates, const SecurityMap& securities,
                                   const BarsMap& bars, const FxRates& fx, Currency base) {
  std::vector<DatedFlow> flows;
  if (flow_securities.empty()) return flows;
  valuation_detail::Dropped dropped("trade flows");
  for (const Transaction& t : transactions) {
    if (!flow_securities.count(t.security_id)) continue;
    std::optional<Money> value;
    switch (t.kind) {
      case TransactionKind::Buy:
      case TransactionKind::Sell: value = t.amount; break;
      // Shares moved in or out change the value without a trade: an outside flow.
      case TransactionKind::Transfer: value = valuation_detail::transfer_value(t, securities, bars, base); break;
      default: break;
    }
    if (!value) continue;
    std::optional<Decimal> amount = value->amount;
    if (value->currency != base) {
      auto rate = fx.cross_rate_on(value->currency, base, t.trade_date);
      if (!rate) continue;
      amount = amount->checked_mul(*rate);
      if (!amount) {
        dropped.add();
        continue;
      }
    }
    auto day = valuation_dates.lower_bound(t.trade_date);
    if (day == valuation_dates.end()) continue;
    flows.push_back({start_of_day(*day), Money{*amount, base}});
  }
  sort_flows_by_time(flows);
  return flows;
}

void sort_flows_by_time(std::vector<DatedFlow>& flows) {
  std::stable_sort(flows.begin(), flows.end(), [](const DatedFlow& a, const DatedFlow& b) { return a.at < b.at; });
}

}  // namespace valuation

std::vector<ValuePoint> time_weighted_return_with_flows(std::span<const ValuePoint> points,
                                                        std::span<const DatedFlow> flows) {
  std::vector<ValuePoint> out;
  if (points.empty()) return out;
  valuation_detail::Dropped dropped("flows and steps of the growth index");
  std::map<Date, Decimal> by_day;
  for (const DatedFlow& f : flows) {
    Decimal& sum = by_day[local_date(f.at)];
    if (auto s = sum.checked_add(f.amount.amount)) sum = *s;
    else dropped.add();
  }
  const Currency currency = points.front().value.currency;
  Decimal index(1);
  out.push_back({points.front().at, Money{index, currency}});
  for (size_t i = 1; i < points.size(); ++i) {
    const Date d = local_date(points[i].at), e = local_date(points[i - 1].at);
    Decimal flow;
    if (d != e && !flows.empty())
      if (auto it = by_day.find(d); it != by_day.end()) flow = it->second;
    try {
      const Decimal base = checked::add(points[i - 1].value.amount, flow);
      // Money added to the positions counts in the base; a base at or below zero (or
      // arithmetic out of range) keeps the level.
      if (base.is_positive()) index = checked::mul(index, checked::div(points[i].value.amount, base));
    } catch (const checked::Overflow&) {
      dropped.add();
    }
    out.push_back({points[i].at, Money{index, currency}});
  }
  return out;
}

}  // namespace vek::core
