#include "core/valuation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <exception>
#include <queue>
#include <thread>
#include <unordered_set>

#include "core/checked_math.h"
#include "core/exact_sum.h"
#include "core/lots.h"
#include "core/processors.h"
#include "core/valuation_since.h"
#include "log/log.h"

namespace vek::core {

namespace valuation_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_core::valuation";

// Counts what one call left out because its arithmetic would leave the decimal range,
// and says so once when the call ends.
class Dropped {
 public:
  explicit Dropped(std::string_view what, bool quiet = false) : what_(what), quiet_(quiet) {}
  ~Dropped() {
    if (count_ > 0 && !quiet_)
      log::warn(kLogTarget, std::string(what_) + " left out: beyond the decimal range",
                {{"count", std::to_string(count_)}});
  }
  Dropped(const Dropped&) = delete;
  Dropped& operator=(const Dropped&) = delete;
  void add() { ++count_; }

 private:
  std::string_view what_;
  bool quiet_ = false;
  size_t count_ = 0;
};

LocalDateTime as_local(Instant t) { return LocalDateTime(t.time_since_epoch()); }

// One security's bars as the walks read them, whichever way they are held: a list of
// bars or a series, each with its times and prices by position.
struct BarList {
  std::span<const PriceBar> bars;
  size_t size() const { return bars.size(); }
  Instant ts(size_t i) const { return bars[i].ts; }
  const Decimal& price(size_t i) const { return bars[i].price(); }
  // The walk reads each position's bar just before the one it valued; fetching it ahead
  // keeps hundreds of positions stepping back through their own bars out of the cache
  // misses.
  void prefetch(size_t i) const {
    const char* first = reinterpret_cast<const char*>(&bars[i].ts);
    const char* last = reinterpret_cast<const char*>(&bars[i].adjclose + 1) - 1;
    for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(last);
  }
};
struct SeriesList {
  const valuation::PriceSeries* series = nullptr;
  size_t size() const { return series ? series->size() : 0; }
  Instant ts(size_t i) const { return series->ts[i]; }
  Decimal price(size_t i) const { return series->price[i]; }
  void prefetch(size_t i) const {
    series->ts.prefetch(i);
    series->price.prefetch(i);
  }
};

BarList list_of(const std::vector<PriceBar>& v) { return {v}; }
SeriesList list_of(const valuation::PriceSeries& s) { return {&s}; }

bool in_time_order(const std::vector<PriceBar>& v) {
  return std::is_sorted(v.begin(), v.end(), [](const PriceBar& a, const PriceBar& b) { return a.ts < b.ts; });
}
bool in_time_order(const valuation::PriceSeries& s) { return s.ts.ascending(); }

// What one pass over every bar finds: the latest bar time of each UTC day with bars,
// across all securities, and the lists that are not in time order. A bar list is long
// and each bar wide, so the pass is made once rather than once per question.
struct BarScan {
  std::map<Date, Instant> latest_per_day;
  std::unordered_set<const void*> unsorted;  // the lists themselves
};

// Days are counted in a flat table (nanosecond instants span at most about 213,000
// days), which keeps this a single pass without a tree lookup per bar. The table first
// spans the ends of every list, the whole range when all are in order, and widens by
// doubling for a list that is not.
template <class Map>
BarScan scan_bars(const Map& bars) {
  using std::chrono::days;
  const auto day_of = [](Instant t) { return std::chrono::floor<days>(t).time_since_epoch().count(); };
  BarScan out;
  std::optional<int64_t> lo, hi;
  for (const auto& [id, held] : bars) {
    const auto list = list_of(held);
    if (list.size() == 0) continue;
    for (const Instant t : {list.ts(0), list.ts(list.size() - 1)}) {
      const int64_t d = day_of(t);
      if (!lo || d < *lo) lo = d;
      if (!hi || d > *hi) hi = d;
    }
  }
  if (!lo) return out;
  std::vector<std::optional<Instant>> latest(static_cast<size_t>(*hi - *lo + 1));
  for (const auto& [id, held] : bars) {
    const auto list = list_of(held);
    for (size_t i = 0; i < list.size(); ++i) {
      const Instant ts = list.ts(i);
      if (i > 0 && ts < list.ts(i - 1)) out.unsorted.insert(&held);
      const int64_t d = day_of(ts);
      if (d < *lo) {
        const int64_t grow = std::max<int64_t>(*lo - d, static_cast<int64_t>(latest.size()));
        latest.insert(latest.begin(), static_cast<size_t>(grow), std::nullopt);
        *lo -= grow;
      } else if (d > *hi) {
        const int64_t grow = std::max<int64_t>(d - *hi, static_cast<int64_t>(latest.size()));
        latest.resize(latest.size() + static_cast<size_t>(grow));
        *hi += grow;
      }
      auto& slot = latest[static_cast<size_t>(d - *lo)];
      if (!slot || ts > *slot) slot = ts;
    }
  }
  for (size_t i = 0; i < latest.size(); ++i)
    if (latest[i])
      out.latest_per_day.emplace_hint(out.latest_per_day.end(), utc_date(*latest[i]), *latest[i]);
  return out;
}

// Undoes one transaction on a quantity; throws checked::Overflow past the decimal range.
void undo_one(Decimal& q, const Transaction& t) {
  switch (t.kind) {
    case TransactionKind::Buy: q = checked::sub(q, t.quantity.abs()); break;
    case TransactionKind::Sell: q = checked::add(q, t.quantity.abs()); break;
    case TransactionKind::Split:
      if (t.quantity.is_positive()) q = checked::div(q, t.quantity);
      break;
    default: q = checked::sub(q, t.quantity); break;
  }
}

// A security's quantity summed over the accounts holding it, with each account's own
// share: a split is recorded once per account and undoes only that account's shares, so
// two accounts splitting the same day never divide the sum twice.
struct PooledQuantity {
  Decimal total;
  std::vector<std::pair<AccountId, Decimal>> shares;

  Decimal& share_of(const AccountId& account) {
    for (auto& [id, q] : shares)
      if (id == account) return q;
    return shares.emplace_back(account, Decimal(0)).second;
  }
};

void undo_one(PooledQuantity& q, const Transaction& t) {
  Decimal& share = q.share_of(t.account_id);
  const Decimal before = share;
  undo_one(share, t);
  q.total = checked::add(checked::sub(q.total, before), share);
}

// The first trade date of the transactions, splits aside: before it the history is empty.
std::optional<Date> first_activity_of(std::span<const Transaction> transactions) {
  std::optional<Date> first;
  for (const Transaction& t : transactions)
    if (t.kind != TransactionKind::Split && (!first || t.trade_date < *first)) first = t.trade_date;
  return first;
}
std::optional<Date> first_activity_of(std::span<const Transaction* const> transactions) {
  std::optional<Date> first;
  for (const Transaction* t : transactions)
    if (t->kind != TransactionKind::Split && (!first || t->trade_date < *first)) first = t->trade_date;
  return first;
}

// Today's quantity per security, with each account's share; none when a sum leaves the
// decimal range (counted in `dropped`).
std::map<SecurityId, std::optional<PooledQuantity>> today_quantities(std::span<const Holding> kept,
                                                                     Dropped& dropped) {
  std::map<SecurityId, std::optional<PooledQuantity>> today;
  for (const Holding& h : kept) {
    auto [it, fresh] = today.try_emplace(h.security_id, PooledQuantity{});
    if (!it->second) continue;
    Decimal& share = it->second->share_of(h.account_id);
    auto total = it->second->total.checked_add(h.quantity);
    auto own = share.checked_add(h.quantity);
    if (total && own) {
      it->second->total = *total;
      share = *own;
    } else {
      it->second.reset();
      dropped.add();
    }
  }
  return today;
}

bool by_time(const PriceBar& a, const PriceBar& b) { return a.ts < b.ts; }

// A series sorted by time, stably.
valuation::PriceSeries sorted_series(const valuation::PriceSeries& s) {
  std::vector<size_t> order(s.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return s.ts[a] < s.ts[b]; });
  valuation::PriceSeries out;
  out.reserve(s.size());
  for (size_t i : order) out.push_back(s.ts[i], s.price[i], s.close_at(i));
  return out;
}

// A security's bars ascending by time, stably: the list itself when it is already in
// order (the usual case, so nothing is copied), else a sorted copy kept in `storage`.
BarList bars_by_time(const std::vector<PriceBar>& list, const BarScan& scan,
                     std::vector<std::vector<PriceBar>>& storage) {
  if (!scan.unsorted.count(&list)) return {list};
  auto& copy = storage.emplace_back(list);
  std::stable_sort(copy.begin(), copy.end(), by_time);
  return {copy};
}
SeriesList bars_by_time(const valuation::PriceSeries& series, const BarScan& scan,
                        std::vector<valuation::PriceSeries>& storage) {
  if (!scan.unsorted.count(&series)) return {&series};
  return {&storage.emplace_back(sorted_series(series))};
}

// One held security while the history walks back from today: its quantity after the
// transactions not yet undone, and the bar of the day being valued.
template <class List>
struct WalkedPosition {
  const SecurityId* id = nullptr;
  const Security* security = nullptr;                // none when unknown
  std::optional<PooledQuantity> quantity;            // none once the arithmetic left the decimal range
  bool undo_failed = false;                          // a day's undo overflowed, so every earlier day's does
  std::span<const Transaction* const> transactions;  // processing order
  size_t not_undone = 0;                             // transactions[0, not_undone) still stand
  Date undo_date{};                                  // transactions[not_undone - 1]'s, while there is one
  List bars;                                         // ascending by time
  size_t bars_through = 0;                           // bars[0, bars_through) are at or before the day

  void set_not_undone(size_t n) {
    not_undone = n;
    if (n > 0) undo_date = transactions[n - 1]->trade_date;
  }
};

// One position's value on a day added to the day's total, in the base currency through the
// day's rate: NoRate when its currency has none that day, Overflow when the value or the sum
// leaves the decimal range (the total is then as before).
enum class Added : uint8_t { Yes, NoRate, Overflow };
// `foreign` is the security's currency when it is known and not the base.
template <class RateOn>
Added add_value(exact::Sum& total, const exact::Digits& quantity, const exact::Digits& price,
                std::optional<Currency> foreign, Date day, RateOn& rate_on) {
  exact::Digits amount;
  if (!exact::mul(quantity, price, amount)) return Added::Overflow;
  if (foreign) {
    const std::optional<Decimal>& rate = rate_on(*foreign, day);
    if (!rate) return Added::NoRate;
    if (!exact::mul(amount, exact::Digits::of(*rate), amount)) return Added::Overflow;
  }
  if (!total.add(amount)) return Added::Overflow;
  return Added::Yes;
}

// A security's price of the day through its rate, as the day's sums of positions read it
// (exact::ProductSum). q × (p × r) has the digits of (q × p) × r while the whole product is
// in range and the rate is not zero, as then q × p is in range too.
struct DayUnit {
  enum class Kind : uint8_t {
    Unpriced,  // no bar yet: the position counts for nothing
    Priced,    // `magnitude` at `scale` is p × r, or p in the base
    NoRate,    // `magnitude` at `scale` is p: the position is left out once q × p is in range
    Other,     // a sign, a zero rate or digits past 64 bits: added one by one as Decimal would
  };
  uint64_t magnitude = 0;
  uint32_t scale = 0;
  Kind kind = Kind::Unpriced;
};

template <class RateOn>
DayUnit day_unit(const exact::Digits& price, std::optional<Currency> foreign, Date day, RateOn& rate_on) {
  using Kind = DayUnit::Kind;
  if (price.negative || (price.magnitude >> 64) != 0) return {0, 0, Kind::Other};
  const auto p = static_cast<uint64_t>(price.magnitude);
  if (!foreign) return {p, price.scale, Kind::Priced};
  const std::optional<Decimal>& rate = rate_on(*foreign, day);
  if (!rate) return {p, price.scale, Kind::NoRate};
  const exact::Digits r = exact::Digits::of(*rate);
  if (r.negative || r.magnitude == 0 || (r.magnitude >> 64) != 0) return {0, 0, Kind::Other};
  const exact::u128 unit = exact::u128(p) * static_cast<uint64_t>(r.magnitude);
  const uint32_t scale = price.scale + r.scale;
  if ((unit >> 64) != 0 || scale > Decimal::kMaxScale) return {0, 0, Kind::Other};
  return {static_cast<uint64_t>(unit), scale, Kind::Priced};
}

// Undoes the position's transactions dated after `day`; false when an undo overflowed here,
// which leaves the position without a quantity for this day and every earlier one.
template <class Position>
bool undo_after(Position& p, Date day) {
  while (!p.undo_failed && p.not_undone > 0 && p.undo_date > day) {
    try {
      undo_one(*p.quantity, *p.transactions[p.not_undone - 1]);
      p.set_not_undone(p.not_undone - 1);
    } catch (const checked::Overflow&) {
      p.quantity.reset();
      p.undo_failed = true;
      return false;
    }
  }
  return true;
}

// The price of the last bar dated on or before a day (the first of equal times), for
// the transfers of one call: a security's bars are checked for order once, then searched.
template <class Map>
class PriceOnDay {
 public:
  explicit PriceOnDay(const Map& bars) : bars_(bars) {}

  std::optional<Decimal> operator()(const SecurityId& id, Date d) {
    auto found = bars_.find(id);
    if (found == bars_.end()) return std::nullopt;
    const auto& held = found->second;
    const auto v = list_of(held);
    auto [known, fresh] = sorted_.try_emplace(&held, false);
    if (fresh) known->second = in_time_order(held);
    if (!known->second) return scan(v, d);
    // A day outside the instants' years falls after or before every bar.
    const int y = static_cast<int>(d.year());
    const Instant next_day = y > kLastTimeYear    ? Instant::max()
                             : y < kFirstTimeYear ? Instant::min()
                                                  : Instant(std::chrono::sys_days(d) + std::chrono::days(1));
    // The first bar at or after a time, by position.
    const auto first_at = [&](size_t from, size_t to, Instant t) {
      while (from < to) {
        const size_t mid = from + (to - from) / 2;
        if (v.ts(mid) < t)
          from = mid + 1;
        else
          to = mid;
      }
      return from;
    };
    const size_t end = first_at(0, v.size(), next_day);
    if (end == 0) return std::nullopt;
    return v.price(first_at(0, end, v.ts(end - 1)));
  }

 private:
  // Bars in any order.
  template <class List>
  static std::optional<Decimal> scan(const List& v, Date d) {
    std::optional<size_t> last;
    for (size_t i = 0; i < v.size(); ++i)
      if (utc_date(v.ts(i)) <= d && (!last || v.ts(i) > v.ts(*last))) last = i;
    if (!last) return std::nullopt;
    return v.price(*last);
  }

  const Map& bars_;
  std::unordered_map<const void*, bool> sorted_;
};

// Shares moved, signed as money added (in) or taken out (out), in the price's currency:
// their market value that day, not the cost they carry, so the row's price, else `close`.
std::optional<Money> moved_value(const Transaction& t, const std::optional<Money>& close) {
  if (t.quantity.is_zero() || t.security_id.str().empty()) return std::nullopt;
  const std::optional<Money> price =
      t.price.amount.is_zero() ? close : std::optional(Money{t.price.amount.abs(), t.price.currency});
  if (!price) return std::nullopt;
  auto amount = t.quantity.abs().checked_mul(price->amount);
  if (!amount) {
    log::warn(kLogTarget, "transfer left out of the flows: beyond the decimal range",
              {{"transaction", t.id.str()}});
    return std::nullopt;
  }
  return Money{t.quantity.is_negative() ? -*amount : *amount, price->currency};
}

// A transfer's value in its currency (`moved_value`), the close the history's own.
template <class Map>
std::optional<Money> transfer_value(const Transaction& t, const valuation::SecurityMap& securities,
                                    PriceOnDay<Map>& price_on, Currency base) {
  std::optional<Money> close;
  if (t.price.amount.is_zero() && !t.quantity.is_zero())
    if (const std::optional<Decimal> p = price_on(t.security_id, t.trade_date)) {
      auto s = securities.find(t.security_id);
      close = Money{*p, s != securities.end() ? s->second.currency : base};
    }
  return moved_value(t, close);
}

}  // namespace
}  // namespace valuation_detail

namespace valuation {

void PriceSeries::reserve(size_t n) {
  ts.reserve(n);
  price.reserve(n);
}

void PriceSeries::push_back(Instant t, const Decimal& bar_price, const Decimal& bar_close) {
  // The same digits: a close stored as 1.50 is not the price 1.5.
  const bool same = bar_close.coefficient() == bar_price.coefficient() &&
                    bar_close.scale() == bar_price.scale() &&
                    bar_close.is_negative() == bar_price.is_negative();
  // The closes so far are their prices; the first bar may already differ.
  const bool closes_held = !close.empty() || !same;
  if (!same && close.empty()) {
    close = price;
    close.reserve(price.capacity());
  }
  ts.push_back(t);
  price.push_back(bar_price);
  if (closes_held) close.push_back(bar_close);
}

void PriceSeries::reverse() {
  ts.reverse();
  price.reverse();
  close.reverse();
}

void PriceSeries::shrink_to_fit() {
  ts.shrink_to_fit();
  price.shrink_to_fit();
  close.shrink_to_fit();
}

PriceSeries price_series(std::span<const PriceBar> bars) {
  std::vector<const PriceBar*> order;
  order.reserve(bars.size());
  for (const PriceBar& b : bars) order.push_back(&b);
  std::stable_sort(order.begin(), order.end(),
                   [](const PriceBar* a, const PriceBar* b) { return a->ts < b->ts; });
  PriceSeries out;
  out.reserve(order.size());
  for (const PriceBar* b : order) out.push_back(*b);
  return out;
}

SeriesMap series_map(const BarsMap& bars) {
  SeriesMap out;
  for (const auto& [id, list] : bars) out.emplace(id, price_series(list));
  return out;
}

}  // namespace valuation

namespace valuation_detail {
namespace {
// The history over the days of `instants`; `scan` tells which lists are out of time
// order, or, when the days were found before, each position's list is checked itself.
template <class Map>
std::vector<ValuePoint> history_on(std::span<const Holding> holdings,
                                   std::span<const Transaction> transactions,
                                   const valuation::SecurityMap& securities, const Map& bars,
                                   const std::map<Date, Instant>& instants, BarScan scan, const FxRates& fx,
                                   Currency base, bool check_order) {
  namespace vd = valuation_detail;
  using valuation::value_history_holdings;
  std::vector<ValuePoint> out;
  if (holdings.empty() || bars.empty()) return out;
  const std::vector<Holding> kept = value_history_holdings(holdings, securities);
  if (kept.empty()) return out;

  // Trade date, then day rank and id: the later transactions of any day are a suffix.
  const std::vector<const Transaction*> ordered = lots::transaction_order(transactions);
  const std::optional<Date> first_activity = vd::first_activity_of(transactions);

  vd::Dropped dropped("security values of the value history");
  std::map<SecurityId, std::optional<vd::PooledQuantity>> today = vd::today_quantities(kept, dropped);
  // Transactions per held security, in processing order; found by hash, as the ledger is
  // long and the holdings many.
  std::unordered_map<SecurityId, std::vector<const Transaction*>> per_security;
  per_security.reserve(today.size());
  for (const auto& [id, quantity] : today) per_security[id];
  for (const Transaction* t : ordered)
    if (auto it = per_security.find(t->security_id); it != per_security.end()) it->second.push_back(t);

  // The history walks back once from today, undoing each transaction as its day is
  // passed: the same steps, in the same order, as undoing every later transaction for
  // each day on its own, at a cost in days plus transactions rather than their product.
  using List = decltype(vd::list_of(bars.begin()->second));
  // At most one sorted copy a position, never moved once made.
  std::vector<typename Map::mapped_type> unsorted_copies;
  unsorted_copies.reserve(today.size());
  std::vector<vd::WalkedPosition<List>> positions;
  positions.reserve(today.size());
  for (const auto& [id, quantity] : today) {
    vd::WalkedPosition<List>& p = positions.emplace_back();
    p.id = &id;
    p.quantity = quantity;
    if (auto s = securities.find(id); s != securities.end()) p.security = &s->second;
    if (auto it = per_security.find(id); it != per_security.end()) p.transactions = it->second;
    p.set_not_undone(p.transactions.size());
    if (auto list = bars.find(id); list != bars.end()) {
      if (check_order && !in_time_order(list->second)) scan.unsorted.insert(&list->second);
      p.bars = vd::bars_by_time(list->second, scan, unsorted_copies);
      p.bars_through = p.bars.size();
    }
  }

  // Exchange rates of the day being valued, looked up once per currency.
  std::vector<std::pair<Currency, std::optional<Decimal>>> day_rates;
  auto rate_on = [&](Currency c, Date day) -> const std::optional<Decimal>& {
    for (const auto& [currency, rate] : day_rates)
      if (currency == c) return rate;
    return day_rates.emplace_back(c, fx.cross_rate_on(c, base, day)).second;
  };

  for (auto day_it = instants.rbegin(); day_it != instants.rend(); ++day_it) {
    const auto& [day, instant] = *day_it;
    if (first_activity && day < *first_activity) break;
    day_rates.clear();
    exact::Sum total;
    bool valued = false;
    for (vd::WalkedPosition<List>& p : positions) {
      if (!p.quantity && !p.undo_failed) continue;
      vd::undo_after(p, day);
      if (p.undo_failed) {
        dropped.add();
        continue;
      }
      const Decimal& q = p.quantity->total;
      if (!q.is_positive()) continue;
      while (p.bars_through > 0 && p.bars.ts(p.bars_through - 1) > instant) --p.bars_through;
      if (p.bars_through == 0) continue;
      if (p.bars_through > 1) p.bars.prefetch(p.bars_through - 2);
      const std::optional<Currency> foreign =
          p.security && p.security->currency != base ? std::optional(p.security->currency) : std::nullopt;
      switch (vd::add_value(total, exact::Digits::of(q), exact::Digits::of(p.bars.price(p.bars_through - 1)),
                            foreign, day, rate_on)) {
        case vd::Added::Yes: valued = true; break;
        case vd::Added::Overflow: dropped.add(); break;
        case vd::Added::NoRate: break;
      }
    }
    if (valued) out.push_back({vd::as_local(instant), Money{total.value(), base}});
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Digit for digit: a quantity of 1.0 and one of 1 value a day to different places.
bool same_quantity(const std::optional<PooledQuantity>& a, const std::optional<PooledQuantity>& b) {
  if (!a || !b) return !a && !b;
  if (!same_digits(a->total, b->total)) return false;
  // An account without a share is one at a plain zero, as share_of starts it.
  auto share_in = [](const PooledQuantity& q, const AccountId& id) {
    for (const auto& [account, share] : q.shares)
      if (account == id) return share;
    return Decimal(0);
  };
  for (const auto& [id, share] : a->shares)
    if (!same_digits(share, share_in(*b, id))) return false;
  for (const auto& [id, share] : b->shares)
    if (!same_digits(share, share_in(*a, id))) return false;
  return true;
}

bool same_row(const Transaction& a, const Transaction& b) {
  return a == b && same_digits(a.quantity, b.quantity);
}

// The trade date of the first row where two lists in processing order part; none when
// they are the same rows.
std::optional<Date> first_changed_row(std::span<const Transaction* const> before,
                                      std::span<const Transaction* const> now) {
  const size_t n = std::min(before.size(), now.size());
  for (size_t i = 0; i < n; ++i)
    if (before[i] != now[i] && !same_row(*before[i], *now[i]))
      return std::min(before[i]->trade_date, now[i]->trade_date);
  if (before.size() > n) return before[n]->trade_date;
  if (now.size() > n) return now[n]->trade_date;
  return std::nullopt;
}

// The first time from which a security's bars then and now may price a day at or after
// `from` differently (each day takes its last bar at or before the day's time); none when
// they price every such day alike, the earliest time when either is out of order.
std::optional<Instant> first_changed_bar(const valuation::PriceSeries* before,
                                         const valuation::PriceSeries* now, Instant from) {
  if (before == now) return std::nullopt;
  static const valuation::PriceSeries none;
  const valuation::PriceSeries& a = before ? *before : none;
  const valuation::PriceSeries& b = now ? *now : none;
  if (!in_time_order(a) || !in_time_order(b)) return Instant::min();
  // Each list's last bar at or before `from`, which prices `from` itself.
  auto at_from = [from](const valuation::PriceSeries& s) {
    return static_cast<ptrdiff_t>(std::upper_bound(s.ts.begin(), s.ts.end(), from) - s.ts.begin()) - 1;
  };
  ptrdiff_t i = at_from(a), j = at_from(b);
  if ((i < 0) != (j < 0)) return from;
  if (i >= 0 && !same_digits(a.price[static_cast<size_t>(i)], b.price[static_cast<size_t>(j)])) return from;
  auto ai = static_cast<size_t>(i + 1), bj = static_cast<size_t>(j + 1);
  const size_t both = std::min(a.size() - ai, b.size() - bj);
  const size_t same = same_run(a.price, ai, b.price, bj, same_run(a.ts, ai, b.ts, bj, both));
  ai += same;
  bj += same;
  if (ai < a.size() && bj < b.size()) return std::min(a.ts[ai], b.ts[bj]);
  if (ai < a.size()) return a.ts[ai];
  if (bj < b.size()) return b.ts[bj];
  return std::nullopt;
}

// The first day at or after `from` that one axis has and the other lacks or dates at
// another time.
std::optional<Date> first_changed_day(const std::map<Date, Instant>& before,
                                      const std::map<Date, Instant>& now, Date from) {
  if (&before == &now) return std::nullopt;
  auto a = before.lower_bound(from), b = now.lower_bound(from);
  for (; a != before.end() && b != now.end(); ++a, ++b)
    if (a->first != b->first || a->second != b->second) return std::min(a->first, b->first);
  if (a != before.end()) return a->first;
  if (b != now.end()) return b->first;
  return std::nullopt;
}

std::optional<Date> earlier_of(std::optional<Date> a, std::optional<Date> b) {
  if (!a || !b) return a ? a : b;
  return std::min(*a, *b);
}

// Days a part of a walk without an earlier history, and the most parts walked beside each
// other: a whole history of many years is the longest part of a first snapshot. Each part
// undoes every later row again, so there are no more of them than processors.
constexpr size_t kDaysPerPart = 512;
constexpr size_t kMostParts = 4;

// history_on for many holders at once. Each holder keeps its own positions, undone
// through its own transactions and summed in its own order; what they share is each
// security's bars, stepped back once a day into the price of the day, and the day's rates.
std::vector<std::vector<ValuePoint>> histories_on(std::span<const valuation::Holder> holders,
                                                  const valuation::SecurityMap& securities,
                                                  const valuation::SeriesMap& bars,
                                                  const std::map<Date, Instant>& instants, const FxRates& fx,
                                                  Currency base, const valuation::Earlier* earlier = nullptr,
                                                  bool first_point_only = false) {
  namespace vd = valuation_detail;
  using valuation::value_history_holdings;
  std::vector<std::vector<ValuePoint>> out(holders.size());
  if (bars.empty()) return out;

  // One slot a security some holder holds: its bars ascending and the bar of the day. What
  // every position's value reads of it is held here, beside the other slots', rather than
  // behind a pointer to the security.
  struct Shared {
    const SecurityId* id = nullptr;
    SeriesList bars;
    size_t through = 0;  // bars[0, through) are at or before the day
    bool priced = false;
    exact::Digits price;              // of the day's bar, when there is one
    std::optional<Currency> foreign;  // the security's currency, when known and not the base
  };
  std::vector<Shared> shared;
  std::unordered_map<SecurityId, size_t> slot_of;
  std::vector<valuation::PriceSeries> unsorted_copies;
  unsorted_copies.reserve(bars.size());
  BarScan scan;
  auto slot = [&](const SecurityId& id) {
    auto [it, fresh] = slot_of.try_emplace(id, shared.size());
    if (fresh) {
      Shared& sh = shared.emplace_back();
      sh.id = &it->first;
      if (auto sec = securities.find(id); sec != securities.end() && sec->second.currency != base)
        sh.foreign = sec->second.currency;
      if (auto list = bars.find(id); list != bars.end()) {
        if (!in_time_order(list->second)) scan.unsorted.insert(&list->second);
        sh.bars = vd::bars_by_time(list->second, scan, unsorted_copies);
        sh.through = sh.bars.size();
      }
    }
    return it->second;
  };

  struct Position {
    std::optional<vd::PooledQuantity> quantity;
    bool undo_failed = false;
    std::vector<const Transaction*> transactions;  // processing order
    size_t not_undone = 0;
    Date undo_date{};
    size_t slot = 0;
    void set_not_undone(size_t n) {
      not_undone = n;
      if (n > 0) undo_date = transactions[n - 1]->trade_date;
      // A part of a walk starts by undoing every later row of a position in a row, and each
      // row is read from wherever the ledger holds it.
      if (n > 1) {
        const Transaction* next = transactions[n - 2];
        __builtin_prefetch(&next->trade_date);
        __builtin_prefetch(&next->quantity);
        __builtin_prefetch(&next->account_id);
      }
    }
  };
  // A holder's positions are visited on a day only when they count: those with shares
  // (`live`, a bit each, read in the positions' order so sums add up in it) and those
  // whose next transaction to undo lies after the day (`pending`, latest first).
  struct Walk {
    std::vector<Position> positions;
    std::optional<Date> first_activity;
    bool done = false;
    std::vector<uint64_t> live;
    std::priority_queue<std::pair<Date, size_t>> pending;
    size_t failed = 0;  // positions whose undo left the decimal range, left out every day
    // With an earlier history: the days before `cut` (every day when none) may be its
    // points, checked on the first of them; `index` finds a position by its security.
    bool cutting = false;
    std::optional<Date> cut;
    std::vector<const Transaction*> earlier_order;
    std::unordered_map<SecurityId, size_t> index;
    // Each live position's quantity and slot, which is all its value reads, in arrays of
    // their own: a day's sum steps through these rather than the positions.
    std::vector<exact::Digits> held;
    std::vector<uint32_t> slots;
    void set_live(size_t k, const std::optional<vd::PooledQuantity>& q) {
      const bool on = q && q->total.is_positive();
      const uint64_t bit = uint64_t{1} << (k % 64);
      live[k / 64] = on ? live[k / 64] | bit : live[k / 64] & ~bit;
      if (on) held[k] = exact::Digits::of(q->total);
    }
  };
  std::deque<vd::Dropped> dropped;
  std::vector<Walk> walks(holders.size());
  for (size_t i = 0; i < holders.size(); ++i) {
    const valuation::Holder& holder = holders[i];
    // A walk stopped at its first point has not counted what the whole one leaves out.
    vd::Dropped& drop = dropped.emplace_back("security values of the value history", first_point_only);
    Walk& w = walks[i];
    w.done = true;
    if (holder.holdings.empty()) continue;
    const std::vector<Holding> kept = value_history_holdings(holder.holdings, securities);
    if (kept.empty()) continue;
    w.done = false;
    const std::vector<const Transaction*> ordered = holder.rows.empty()
                                                        ? lots::transaction_order(holder.transactions)
                                                        : lots::transaction_order(holder.rows);
    w.first_activity = vd::first_activity_of(ordered);
    std::map<SecurityId, std::optional<vd::PooledQuantity>> today = vd::today_quantities(kept, drop);
    std::unordered_map<SecurityId, size_t>& index = w.index;
    index.reserve(today.size());
    w.positions.reserve(today.size());
    for (const auto& [id, quantity] : today) {
      index.emplace(id, w.positions.size());
      Position& p = w.positions.emplace_back();
      p.quantity = quantity;
      p.slot = slot(id);
    }
    for (const Transaction* t : ordered)
      if (auto it = index.find(t->security_id); it != index.end())
        w.positions[it->second].transactions.push_back(t);
    if (earlier) {
      w.cutting = true;
      w.earlier_order = lots::transaction_order(earlier->holders[i].transactions);
      w.cut = vd::first_changed_row(w.earlier_order, ordered);
    } else {
      index = {};
    }
    w.live.assign((w.positions.size() + 63) / 64, 0);
    w.held.resize(w.positions.size());
    w.slots.resize(w.positions.size());
    for (size_t k = 0; k < w.positions.size(); ++k) {
      Position& p = w.positions[k];
      w.slots[k] = static_cast<uint32_t>(p.slot);
      p.set_not_undone(p.transactions.size());
      if (!p.quantity) continue;
      w.set_live(k, p.quantity);
      if (p.not_undone > 0) w.pending.emplace(p.undo_date, k);
    }
  }

  if (earlier) {
    // What changed in the bars and the days, from the first day any walk values on.
    std::optional<Date> from;
    for (const Walk& w : walks) {
      if (w.done) continue;
      std::optional<Date> first = w.first_activity;
      if (!first && !instants.empty()) first = instants.begin()->first;
      from = vd::earlier_of(from, first);
    }
    std::optional<Date> changed;
    std::vector<std::optional<Date>> bar_changed(shared.size());
    bool unknown = false;
    if (from) {
      changed = vd::first_changed_day(earlier->axis, instants, *from);
      const auto first_day = instants.lower_bound(*from);
      if (&earlier->bars != &bars && first_day != instants.end()) {
        for (size_t k = 0; k < shared.size(); ++k) {
          const auto then = earlier->bars.find(*shared[k].id);
          const auto now = bars.find(*shared[k].id);
          const auto at =
              vd::first_changed_bar(then == earlier->bars.end() ? nullptr : &then->second,
                                    now == bars.end() ? nullptr : &now->second, first_day->second);
          if (!at) continue;
          if (*at == Instant::min())
            unknown = true;
          else
            bar_changed[k] = utc_date(*at);
        }
      }
    }
    for (size_t i = 0; i < walks.size(); ++i) {
      Walk& w = walks[i];
      w.cutting = w.cutting && !unknown;
      w.cut = vd::earlier_of(w.cut, changed);
      if (!w.cutting) continue;
      // Only the bars of what was held then too count: a position on one side only
      // holds nothing on the days taken over.
      std::unordered_set<SecurityId> held_then;
      for (const Holding& h : earlier->holders[i].holdings) held_then.insert(h.security_id);
      for (const Position& p : w.positions)
        if (bar_changed[p.slot] && held_then.count(*shared[p.slot].id))
          w.cut = vd::earlier_of(w.cut, bar_changed[p.slot]);
    }
  }
  // Whether every position of walk `i` holds after the rows dated after `day` are undone
  // what the earlier holdings held then: if so, its days to `day` are the earlier points.
  auto holds_as_before = [&](size_t i, Date day) {
    const Walk& w = walks[i];
    if (w.failed > 0) return false;
    const valuation::EarlierHolder& e = earlier->holders[i];
    vd::Dropped drop("security values of the earlier value history");
    std::map<SecurityId, std::optional<vd::PooledQuantity>> then =
        vd::today_quantities(value_history_holdings(e.holdings, securities), drop);
    for (auto it = w.earlier_order.rbegin(); it != w.earlier_order.rend() && (*it)->trade_date > day; ++it) {
      auto p = then.find((*it)->security_id);
      if (p == then.end() || !p->second) continue;
      try {
        vd::undo_one(*p->second, **it);
      } catch (const checked::Overflow&) {
        return false;
      }
    }
    // A position on one side only holds nothing on that day nor on any before it.
    auto nothing = [](const std::optional<vd::PooledQuantity>& q) {
      if (!q || !q->total.is_zero()) return false;
      return std::all_of(q->shares.begin(), q->shares.end(),
                         [](const auto& s) { return s.second.is_zero(); });
    };
    size_t matched = 0;
    for (const Position& p : w.positions) {
      const auto it = then.find(*shared[p.slot].id);
      if (it == then.end()) {
        if (!nothing(p.quantity) || p.not_undone > 0) return false;
        continue;
      }
      if (!vd::same_quantity(p.quantity, it->second)) return false;
      ++matched;
    }
    if (matched == then.size()) return true;
    for (const auto& [id, quantity] : then) {
      if (w.index.count(id)) continue;
      if (!nothing(quantity)) return false;
      for (const Transaction* t : w.earlier_order) {
        if (t->trade_date > day) break;
        if (t->security_id == id) return false;
      }
    }
    return true;
  };

  // The days from `newest` back to `oldest` (reverse iterators of `instants`), from the walks'
  // and slots' state before the newest of them; each day's points and values left out.
  using Days = std::map<Date, Instant>::const_reverse_iterator;
  struct Part {
    std::vector<std::vector<ValuePoint>> out;
    std::vector<size_t> left_out;
  };
  auto walk_days = [&](Days newest, Days oldest, std::vector<Walk>& walks, std::vector<Shared>& shared) {
    Part part{std::vector<std::vector<ValuePoint>>(holders.size()), std::vector<size_t>(holders.size(), 0)};
    std::vector<std::vector<ValuePoint>>& out = part.out;
    std::vector<std::pair<Currency, std::optional<Decimal>>> day_rates;
    auto rate_on = [&](Currency c, Date day) -> const std::optional<Decimal>& {
      for (const auto& [currency, rate] : day_rates)
        if (currency == c) return rate;
      return day_rates.emplace_back(c, fx.cross_rate_on(c, base, day)).second;
    };

    // Each slot's price of the day through its rate, beside the others: what a day's sums
    // read of a security in one small array.
    std::vector<vd::DayUnit> units(shared.size());
    bool first_day = true;
    for (auto day_it = newest; day_it != oldest; ++day_it) {
      const auto& [day, instant] = *day_it;
      bool any = false;
      for (Walk& w : walks) {
        if (!w.done && w.first_activity && day < *w.first_activity) w.done = true;
        any = any || !w.done;
      }
      if (!any) break;
      day_rates.clear();
      for (size_t j = 0; j < shared.size(); ++j) {
        Shared& sh = shared[j];
        if (first_day) {
          // A part may start years back from the newest bar: its bars are found by halving,
          // where the steps below would walk back through every later one.
          size_t lo = 0, hi = sh.through;
          while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (sh.bars.ts(mid) > instant)
              hi = mid;
            else
              lo = mid + 1;
          }
          sh.through = lo;
        }
        while (sh.through > 0 && sh.bars.ts(sh.through - 1) > instant) --sh.through;
        sh.priced = sh.through > 0;
        if (!sh.priced) {
          units[j] = {};
          continue;
        }
        sh.price = exact::Digits::of(sh.bars.price(sh.through - 1));
        units[j] = vd::day_unit(sh.price, sh.foreign, day, rate_on);
        // Hundreds of securities each step back through bars of their own: the day before's
        // are fetched now, and read without a miss.
        if (sh.through > 1) sh.bars.prefetch(sh.through - 2);
      }
      first_day = false;
      for (size_t i = 0; i < walks.size(); ++i) {
        Walk& w = walks[i];
        if (w.done) continue;
        while (!w.pending.empty() && w.pending.top().first > day) {
          const size_t k = w.pending.top().second;
          w.pending.pop();
          Position& p = w.positions[k];
          if (!vd::undo_after(p, day)) ++w.failed;
          w.set_live(k, p.quantity);
          if (!p.undo_failed && p.not_undone > 0) w.pending.emplace(p.undo_date, k);
        }
        if (w.cutting && (!w.cut || day < *w.cut)) {
          w.cutting = false;
          if (holds_as_before(i, day)) {
            const std::span<const ValuePoint> then = earlier->holders[i].points;
            const auto end =
                std::upper_bound(then.begin(), then.end(), vd::as_local(instant),
                                 [](LocalDateTime at, const ValuePoint& p) { return at < p.at; });
            out[i].insert(out[i].end(), std::make_reverse_iterator(end),
                          std::make_reverse_iterator(then.begin()));
            w.done = true;
            continue;
          }
        }
        part.left_out[i] += w.failed;
        // The day's positions summed in one pass of plain products while every step is exact,
        // which is the usual day; a day with any step that would round or leave the range is
        // summed again below one position after another, as Decimal does it.
        {
          using Kind = vd::DayUnit::Kind;
          exact::ProductSum fast;
          bool exact_day = true;
          for (size_t word = 0; word < w.live.size() && exact_day; ++word) {
            for (uint64_t bits = w.live[word]; bits != 0; bits &= bits - 1) {
              const size_t k = word * 64 + static_cast<size_t>(std::countr_zero(bits));
              const vd::DayUnit& u = units[w.slots[k]];
              if (u.kind == Kind::Unpriced) continue;
              const exact::Digits& q = w.held[k];
              const auto q64 = static_cast<uint64_t>(q.magnitude);
              exact_day = u.kind != Kind::Other && (q.magnitude >> 64) == 0 &&
                          (u.kind == Kind::NoRate ? exact::product_fits(q64, q.scale, u.magnitude, u.scale)
                                                  : fast.add(q64, q.scale, u.magnitude, u.scale));
              if (!exact_day) break;
            }
          }
          if (exact_day) {
            if (fast.empty()) continue;
            if (const std::optional<Decimal> whole = fast.value()) {
              out[i].push_back({vd::as_local(instant), Money{*whole, base}});
              w.done = w.done || first_point_only;
              continue;
            }
          }
        }
        exact::Sum total;
        bool valued = false;
        for (size_t word = 0; word < w.live.size(); ++word) {
          for (uint64_t bits = w.live[word]; bits != 0; bits &= bits - 1) {
            const size_t k = word * 64 + static_cast<size_t>(std::countr_zero(bits));
            const Shared& sh = shared[w.slots[k]];
            if (!sh.priced) continue;
            switch (vd::add_value(total, w.held[k], sh.price, sh.foreign, day, rate_on)) {
              case vd::Added::Yes: valued = true; break;
              case vd::Added::Overflow: ++part.left_out[i]; break;
              case vd::Added::NoRate: break;
            }
          }
        }
        if (valued) {
          out[i].push_back({vd::as_local(instant), Money{total.value(), base}});
          w.done = w.done || first_point_only;
        }
      }
    }
    return part;
  };

  // Without an earlier history a long walk goes in a few parts beside each other: a part
  // starts from today's positions undone through every row after its newest day, which is
  // the state the one walk reaches there, so each day is valued as it would be.
  const size_t parts = earlier || first_point_only
                           ? 1
                           : std::clamp<size_t>(instants.size() / kDaysPerPart, 1,
                                                std::clamp<size_t>(available_processors(), 1, kMostParts));
  // The parts' bounds in days back from the newest, each part about as much work as the
  // others: a day steps every security's bars and sums the positions held then, and a
  // position is counted from its first row on (every day when it has none). Parts of equal
  // days left the newest, where the most is held, the longest by far.
  std::vector<size_t> bounds(parts + 1, instants.size());
  bounds[0] = 0;
  if (parts > 1) {
    std::vector<Date> firsts;
    uint64_t always = 0;
    for (const Walk& w : walks) {
      if (w.done) continue;
      for (const Position& p : w.positions) {
        if (p.transactions.empty())
          ++always;
        else
          firsts.push_back(p.transactions.front()->trade_date);
      }
    }
    std::sort(firsts.begin(), firsts.end());
    std::vector<uint64_t> work;  // up to and with each day, newest first
    work.reserve(instants.size());
    uint64_t total = 0;
    for (auto day = instants.rbegin(); day != instants.rend(); ++day) {
      const auto held = std::upper_bound(firsts.begin(), firsts.end(), day->first) - firsts.begin();
      total += shared.size() + always + static_cast<uint64_t>(held);
      work.push_back(total);
    }
    size_t k = 1;
    for (size_t i = 0; i < work.size() && k < parts; ++i)
      while (k < parts && work[i] * parts >= total * k) bounds[k++] = i + 1;
  }
  std::vector<Part> done(parts);
  std::vector<std::exception_ptr> failed(parts);
  auto run_part = [&](size_t k, std::vector<Walk>& own_walks, std::vector<Shared>& own_shared) {
    const auto newest = std::next(instants.rbegin(), static_cast<ptrdiff_t>(bounds[k]));
    const auto oldest = std::next(instants.rbegin(), static_cast<ptrdiff_t>(bounds[k + 1]));
    try {
      done[k] = walk_days(newest, oldest, own_walks, own_shared);
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  {
    std::vector<std::thread> beside;
    std::deque<std::pair<std::vector<Walk>, std::vector<Shared>>> copies;
    for (size_t k = 1; k < parts; ++k) {
      auto& [own_walks, own_shared] = copies.emplace_back(walks, shared);
      beside.emplace_back(run_part, k, std::ref(own_walks), std::ref(own_shared));
    }
    run_part(0, walks, shared);
    for (auto& t : beside) t.join();
  }
  for (const auto& e : failed)
    if (e) std::rethrow_exception(e);
  for (size_t i = 0; i < holders.size(); ++i)
    for (Part& part : done) {
      out[i].insert(out[i].end(), part.out[i].begin(), part.out[i].end());
      for (size_t n = 0; n < part.left_out[i]; ++n) dropped[i].add();
    }
  for (auto& points : out) std::reverse(points.begin(), points.end());
  return out;
}

template <class Map>
std::vector<ValuePoint> history_of(std::span<const Holding> holdings,
                                   std::span<const Transaction> transactions,
                                   const valuation::SecurityMap& securities, const Map& bars,
                                   const FxRates& fx, Currency base) {
  if (holdings.empty() || bars.empty()) return {};
  BarScan scan = scan_bars(bars);
  const std::map<Date, Instant> instants = std::move(scan.latest_per_day);
  return history_on(holdings, transactions, securities, bars, instants, std::move(scan), fx, base, false);
}

template <class Map>
std::vector<DatedFlow> flows_of(std::span<const Transaction> transactions,
                                const std::unordered_set<SecurityId>& flow_securities,
                                const std::set<Date>& valuation_dates,
                                const valuation::SecurityMap& securities, const Map& bars, const FxRates& fx,
                                Currency base) {
  std::vector<DatedFlow> flows;
  if (flow_securities.empty()) return flows;
  valuation_detail::Dropped dropped("trade flows");
  valuation_detail::PriceOnDay<Map> price_on(bars);
  for (const Transaction& t : transactions) {
    if (!flow_securities.count(t.security_id)) continue;
    std::optional<Money> value;
    switch (t.kind) {
      case TransactionKind::Buy:
      case TransactionKind::Sell: value = t.amount; break;
      // Shares moved in or out change the value without a trade: an outside flow.
      case TransactionKind::Transfer:
        value = valuation_detail::transfer_value(t, securities, price_on, base);
        break;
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
    const auto at = start_of_day(*day);
    if (!at) continue;
    flows.push_back({*at, Money{*amount, base}});
  }
  valuation::sort_flows_by_time(flows);
  return flows;
}

}  // namespace
}  // namespace valuation_detail

namespace valuation {

std::vector<Holding> value_history_holdings(std::span<const Holding> holdings,
                                            const SecurityMap& securities) {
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
  return valuation_detail::history_of(holdings, transactions, securities, bars, fx, base);
}

std::vector<ValuePoint> portfolio_value_history(std::span<const Holding> holdings,
                                                std::span<const Transaction> transactions,
                                                const SecurityMap& securities, const SeriesMap& bars,
                                                const FxRates& fx, Currency base) {
  return valuation_detail::history_of(holdings, transactions, securities, bars, fx, base);
}

DateAxis date_axis(const SeriesMap& bars) { return valuation_detail::scan_bars(bars).latest_per_day; }

std::vector<ValuePoint> portfolio_value_history(std::span<const Holding> holdings,
                                                std::span<const Transaction> transactions,
                                                const SecurityMap& securities, const SeriesMap& bars,
                                                const DateAxis& axis, const FxRates& fx, Currency base) {
  const Holder one[] = {{holdings, transactions}};
  return std::move(valuation_detail::histories_on(one, securities, bars, axis, fx, base).front());
}

std::vector<std::vector<ValuePoint>> portfolio_value_histories(std::span<const Holder> holders,
                                                               const SecurityMap& securities,
                                                               const SeriesMap& bars, const DateAxis& axis,
                                                               const FxRates& fx, Currency base) {
  return valuation_detail::histories_on(holders, securities, bars, axis, fx, base);
}

std::vector<bool> have_value_histories(std::span<const Holder> holders, const SecurityMap& securities,
                                       const SeriesMap& bars, const DateAxis& axis, const FxRates& fx,
                                       Currency base) {
  const auto newest =
      valuation_detail::histories_on(holders, securities, bars, axis, fx, base, nullptr, true);
  std::vector<bool> out;
  out.reserve(newest.size());
  for (const auto& points : newest) out.push_back(!points.empty());
  return out;
}

std::vector<std::vector<ValuePoint>> portfolio_value_histories(std::span<const Holder> holders,
                                                               const SecurityMap& securities,
                                                               const SeriesMap& bars, const DateAxis& axis,
                                                               const FxRates& fx, Currency base,
                                                               const Earlier& earlier) {
  if (earlier.holders.size() != holders.size())
    return valuation_detail::histories_on(holders, securities, bars, axis, fx, base);
  return valuation_detail::histories_on(holders, securities, bars, axis, fx, base, &earlier);
}

std::vector<DatedFlow> trade_flows(std::span<const Transaction> transactions,
                                   const std::unordered_set<SecurityId>& flow_securities,
                                   const std::set<Date>& valuation_dates, const SecurityMap& securities,
                                   const BarsMap& bars, const FxRates& fx, Currency base) {
  return valuation_detail::flows_of(transactions, flow_securities, valuation_dates, securities, bars, fx,
                                    base);
}

std::vector<DatedFlow> trade_flows(std::span<const Transaction> transactions,
                                   const std::unordered_set<SecurityId>& flow_securities,
                                   const std::set<Date>& valuation_dates, const SecurityMap& securities,
                                   const SeriesMap& bars, const FxRates& fx, Currency base) {
  return valuation_detail::flows_of(transactions, flow_securities, valuation_dates, securities, bars, fx,
                                    base);
}

std::optional<Decimal> transfer_value_in_base(const Transaction& t, const PriceSeries* bars,
                                              Currency bars_currency, const FxRates& fx, Currency base) {
  std::optional<Money> close;
  if (bars && !bars->empty() && t.price.amount.is_zero()) {
    // The last bar dated on or before the day, as the history values it.
    size_t from = 0, to = bars->size();
    while (from < to) {
      const size_t mid = from + (to - from) / 2;
      if (utc_date(bars->ts[mid]) <= t.trade_date)
        from = mid + 1;
      else
        to = mid;
    }
    if (from > 0) close = Money{bars->price[from - 1], bars_currency};
  }
  const std::optional<Money> value = valuation_detail::moved_value(t, close);
  if (!value) return std::nullopt;
  const std::optional<Decimal> rate = fx.cross_rate_on(value->currency, base, t.trade_date);
  if (!rate) return std::nullopt;
  return value->amount.checked_mul(*rate);
}

void sort_flows_by_time(std::vector<DatedFlow>& flows) {
  std::stable_sort(flows.begin(), flows.end(),
                   [](const DatedFlow& a, const DatedFlow& b) { return a.at < b.at; });
}

}  // namespace valuation

std::vector<Decimal> twr_step_bases(std::span<const ValuePoint> points, std::span<const DatedFlow> flows) {
  std::vector<Decimal> out;
  if (points.empty()) return out;
  valuation_detail::Dropped dropped("flows and bases of the growth index");
  std::map<Date, Decimal> by_day;
  for (const DatedFlow& f : flows) {
    Decimal& sum = by_day[local_date(f.at)];
    if (auto s = sum.checked_add(f.amount.amount))
      sum = *s;
    else
      dropped.add();
  }
  out.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const Date d = local_date(points[i].at);
    // Money added to the positions counts in the base, once a day, at its first point.
    Decimal flow;
    if (i == 0 || d != local_date(points[i - 1].at))
      if (auto it = by_day.find(d); it != by_day.end()) flow = it->second;
    if (i == 0) {
      out.push_back(flow);
      continue;
    }
    auto base = points[i - 1].value.amount.checked_add(flow);
    if (!base) dropped.add();
    out.push_back(base.value_or(Decimal()));
  }
  return out;
}

std::vector<Decimal> linked_growth(std::span<const Decimal> values, std::span<const Decimal> bases) {
  std::vector<Decimal> out;
  const size_t n = std::min(values.size(), bases.size());
  if (n == 0) return out;
  valuation_detail::Dropped dropped("steps of the growth index");
  out.reserve(n);
  Decimal index(1);
  out.push_back(index);
  for (size_t i = 1; i < n; ++i) {
    if (bases[i].is_positive()) {
      try {
        index = checked::mul(index, checked::div(values[i], bases[i]));
      } catch (const checked::Overflow&) {
        dropped.add();
      }
    }
    out.push_back(index);
  }
  return out;
}

std::vector<ValuePoint> time_weighted_return_with_flows(std::span<const ValuePoint> points,
                                                        std::span<const DatedFlow> flows) {
  std::vector<ValuePoint> out;
  if (points.empty()) return out;
  std::vector<Decimal> values;
  values.reserve(points.size());
  for (const ValuePoint& p : points) values.push_back(p.value.amount);
  const std::vector<Decimal> index = linked_growth(values, twr_step_bases(points, flows));
  const Currency currency = points.front().value.currency;
  out.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) out.push_back({points[i].at, Money{index[i], currency}});
  return out;
}

}  // namespace vek::core
