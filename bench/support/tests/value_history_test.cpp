// The value history and its trade flows on a generated portfolio, point by point against
// a plain reference: every day valued on its own, each held security's quantity found
// by undoing every later transaction from today's, its price by scanning all its bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "bench/support/portfolio.h"
#include "core/lots.h"
#include "core/returns.h"
#include "core/valuation.h"

namespace vek::bench {
namespace {

using core::Decimal;
using core::TransactionKind;

// The last bar at or before `t` in a stably time-sorted list: the latest of equal times.
const core::PriceBar* reference_bar(const std::vector<core::PriceBar>& sorted, core::Instant t) {
  auto it = std::upper_bound(sorted.begin(), sorted.end(), t,
                             [](core::Instant v, const auto& b) { return v < b.ts; });
  return it == sorted.begin() ? nullptr : &*std::prev(it);
}

// Today's quantity with every transaction after the day undone, latest first.
std::optional<Decimal> reference_quantity(Decimal q, const std::vector<const core::Transaction*>& ordered,
                                          core::Date day) {
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    const core::Transaction& t = **it;
    if (t.trade_date <= day) break;
    std::optional<Decimal> next;
    switch (t.kind) {
      case TransactionKind::Buy: next = q.checked_sub(t.quantity.abs()); break;
      case TransactionKind::Sell: next = q.checked_add(t.quantity.abs()); break;
      case TransactionKind::Split: next = t.quantity.is_positive() ? q.checked_div(t.quantity) : q; break;
      default: next = q.checked_sub(t.quantity); break;
    }
    if (!next) return std::nullopt;
    q = *next;
  }
  return q;
}

std::vector<core::ValuePoint> reference_history(const Portfolio& p, const core::FxRates& fx,
                                                core::Currency base) {
  const auto securities = p.security_map();
  std::map<core::Date, core::Instant> instants;
  for (const auto& [id, list] : p.bars)
    for (const auto& b : list) {
      auto [it, fresh] = instants.try_emplace(core::utc_date(b.ts), b.ts);
      if (!fresh) it->second = std::max(it->second, b.ts);
    }
  std::optional<core::Date> first;
  for (const auto& t : p.transactions)
    if (t.kind != TransactionKind::Split && (!first || t.trade_date < *first)) first = t.trade_date;
  std::map<core::SecurityId, Decimal> today;
  for (const auto& h : p.holdings) today[h.security_id] += h.quantity;
  std::map<core::SecurityId, std::vector<const core::Transaction*>> ordered;
  for (const auto* t : core::lots::transaction_order(p.transactions)) ordered[t->security_id].push_back(t);
  std::map<core::SecurityId, std::vector<core::PriceBar>> sorted = p.bars;
  for (auto& [id, list] : sorted)
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });

  std::vector<core::ValuePoint> out;
  for (const auto& [day, instant] : instants) {
    if (day < *first) continue;
    Decimal total;
    bool valued = false;
    for (const auto& [id, now] : today) {
      const auto q = reference_quantity(now, ordered[id], day);
      if (!q || !q->is_positive() || !sorted.count(id)) continue;
      const core::PriceBar* bar = reference_bar(sorted.at(id), instant);
      if (!bar) continue;
      Decimal amount = *q * bar->price();
      const core::Currency c = securities.at(id).currency;
      if (c != base) {
        auto rate = fx.cross_rate_on(c, base, day);
        if (!rate) continue;
        amount = amount * *rate;
      }
      total += amount;
      valued = true;
    }
    if (valued) out.push_back({core::LocalDateTime(instant.time_since_epoch()), core::Money{total, base}});
  }
  return out;
}

// Each point's text too, so a difference of scale alone shows.
void expect_same_points(const std::vector<core::ValuePoint>& got, const std::vector<core::ValuePoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].at, want[i].at) << i;
    ASSERT_EQ(got[i].value.amount.to_string(), want[i].value.amount.to_string()) << i;
  }
}

struct HistoryCase {
  const char* name;
  core::Currency base;
  void (*mangle)(Portfolio&);
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

void as_generated(Portfolio&) {}

// One security's bars newest first, and a second bar at an existing time with another
// price: the history must sort a copy and pick among equal times as before.
void shuffled_bars(Portfolio& p) {
  auto& first = p.bars.begin()->second;
  std::reverse(first.begin(), first.end());
  auto& second = std::next(p.bars.begin())->second;
  core::PriceBar twin = second[second.size() / 2];
  twin.close = twin.close + Decimal(7);
  second.insert(second.begin() + static_cast<std::ptrdiff_t>(second.size() / 2 + 1), twin);
}

// Bars older and newer than any other, in the middle of a list whose ends lie inside the
// span: the days between the lists' ends are not all the days there are.
void bars_beyond_the_ends(Portfolio& p) {
  core::Instant first = p.bars.begin()->second.front().ts, last = first;
  for (const auto& [id, list] : p.bars)
    for (const auto& b : list) {
      first = std::min(first, b.ts);
      last = std::max(last, b.ts);
    }
  auto& list = std::next(p.bars.begin(), 2)->second;
  core::PriceBar early = list.front(), late = list.back();
  early.ts = first - std::chrono::days(40);
  late.ts = last + std::chrono::days(3);
  late.close = late.close + Decimal(1);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(list.size() / 3), early);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2), late);
}

class ValueHistoryAgainstReference : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(ValueHistoryAgainstReference, EveryPointIsTheSame) {
  Portfolio p = generate(Size::S);
  GetParam().mangle(p);
  const auto fx = p.fx_rates();
  const auto got = core::valuation::portfolio_value_history(p.holdings, p.transactions, p.security_map(),
                                                            p.bars, fx, GetParam().base);
  EXPECT_GT(got.size(), 1'000u);
  expect_same_points(got, reference_history(p, fx, GetParam().base));
}

INSTANTIATE_TEST_SUITE_P(Generated, ValueHistoryAgainstReference,
                         ::testing::Values(HistoryCase{"Dollars", core::Currency::USD, as_generated},
                                           HistoryCase{"Euros", core::Currency::EUR, as_generated},
                                           HistoryCase{"ShuffledBars", core::Currency::USD, shuffled_bars},
                                           HistoryCase{"BarsBeyondTheEnds", core::Currency::USD,
                                                       bars_beyond_the_ends}),
                         [](const auto& info) { return std::string(info.param.name); });

// The generated portfolio split into accounts by security, and valued whole beside
// them, in one walk: every holder's points are those of its history alone.
TEST_P(ValueHistoryAgainstReference, HoldersInOneWalkAreValuedAsAlone) {
  Portfolio p = generate(Size::S);
  GetParam().mangle(p);
  const auto fx = p.fx_rates();
  const auto securities = p.security_map();
  const auto bars = core::valuation::series_map(p.bars);
  const auto axis = core::valuation::date_axis(bars);
  constexpr size_t kAccounts = 3;
  auto account_of = [](const core::SecurityId& id) { return std::hash<std::string>{}(id.str()) % kAccounts; };
  std::vector<std::vector<core::Holding>> holdings(kAccounts);
  std::vector<std::vector<core::Transaction>> transactions(kAccounts);
  for (const auto& h : p.holdings) holdings[account_of(h.security_id)].push_back(h);
  for (const auto& t : p.transactions) transactions[account_of(t.security_id)].push_back(t);
  std::vector<core::valuation::Holder> holders{{p.holdings, p.transactions}};
  for (size_t a = 0; a < kAccounts; ++a) holders.push_back({holdings[a], transactions[a]});
  const auto together =
      core::valuation::portfolio_value_histories(holders, securities, bars, axis, fx, GetParam().base);
  ASSERT_EQ(together.size(), holders.size());
  EXPECT_GT(together[0].size(), 1'000u);
  // Digit for digit: the walk sums a day in one pass where the history alone adds position
  // after position, and a scale of its own would show in the points' doubles.
  for (size_t i = 0; i < holders.size(); ++i) {
    SCOPED_TRACE("holder " + std::to_string(i));
    expect_same_points(together[i],
                       core::valuation::portfolio_value_history(holders[i].holdings, holders[i].transactions,
                                                                securities, bars, fx, GetParam().base));
  }
}

// A transfer out without an amount is valued at the last bar dated on or before its day
// (the first of equal times); everything else passes through as stored.
TEST(TradeFlowsAgainstReference, TransfersValuedAtTheDaysBar) {
  Portfolio p = generate(Size::S);
  shuffled_bars(p);
  const auto fx = p.fx_rates();
  const auto securities = p.security_map();
  std::set<core::Date> dates;
  for (const auto& [id, list] : p.bars)
    for (const auto& b : list) dates.insert(core::utc_date(b.ts));
  std::unordered_set<core::SecurityId> ids;
  for (const auto& s : p.securities) ids.insert(s.id);
  const auto got =
      core::valuation::trade_flows(p.transactions, ids, dates, securities, p.bars, fx, core::Currency::USD);

  std::vector<core::DatedFlow> want;
  size_t transfers_out = 0;
  for (const auto& t : p.transactions) {
    std::optional<core::Money> value;
    if (t.kind == TransactionKind::Buy || t.kind == TransactionKind::Sell) value = t.amount;
    if (t.kind == TransactionKind::Transfer && !t.amount.amount.is_zero())
      value = core::Money{t.quantity.is_negative() ? -t.amount.amount.abs() : t.amount.amount.abs(),
                          t.amount.currency};
    if (t.kind == TransactionKind::Transfer && t.amount.amount.is_zero()) {
      ++transfers_out;
      const core::PriceBar* last = nullptr;
      for (const auto& b : p.bars.at(t.security_id))
        if (core::utc_date(b.ts) <= t.trade_date && (!last || b.ts > last->ts)) last = &b;
      if (last)
        value = core::Money{-(t.quantity.abs() * last->price()), securities.at(t.security_id).currency};
    }
    if (!value) continue;
    Decimal amount = value->amount;
    if (value->currency != core::Currency::USD)
      amount = amount * *fx.cross_rate_on(value->currency, core::Currency::USD, t.trade_date);
    auto day = dates.lower_bound(t.trade_date);
    if (day == dates.end()) continue;
    want.push_back({*core::start_of_day(*day), core::Money{amount, core::Currency::USD}});
  }
  core::valuation::sort_flows_by_time(want);
  EXPECT_GT(transfers_out, 10u);
  EXPECT_EQ(got, want);
}

// The money-weighted rate of the generated S portfolio over its whole history, as the
// performance page computes it: many flows share a day, and the solver must land on the
// same double however it organises the work.
TEST(MoneyWeightedRate, GeneratedPortfolioKeepsItsRate) {
  const Portfolio p = generate(Size::S);
  const auto fx = p.fx_rates();
  const auto securities = p.security_map();
  const std::pair<core::Currency, const char*> cases[] = {{core::Currency::USD, "0.029278526045687935"},
                                                          {core::Currency::EUR, "0.004742133100894037"}};
  for (const auto& [base, rate] : cases) {
    const auto points =
        core::valuation::portfolio_value_history(p.holdings, p.transactions, securities, p.bars, fx, base);
    ASSERT_FALSE(points.empty());
    std::set<core::Date> dates;
    for (const auto& pt : points) dates.insert(core::local_date(pt.at));
    std::unordered_set<core::SecurityId> held;
    for (const auto& t : p.transactions) held.insert(t.security_id);
    const auto flows =
        core::valuation::trade_flows(p.transactions, held, dates, securities, p.bars, fx, base);
    EXPECT_GT(flows.size(), 1'000u);
    const auto mwr = core::window_money_weighted_return(points.front().at, points.front().value,
                                                        points.back().at, points.back().value, flows);
    ASSERT_TRUE(mwr);
    EXPECT_EQ(mwr->to_string(), rate) << core::code(base);
  }
}

}  // namespace
}  // namespace vek::bench
