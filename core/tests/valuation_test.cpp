#include <gtest/gtest.h>
#include <sched.h>

#include <functional>

#include "core/processors.h"
#include "core/valuation.h"
#include "log/log.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::day;
using namespace std::chrono_literals;
using std::chrono::hours;
using std::chrono::sys_days;

Instant close_of(int d, int hour = 21) { return Instant(sys_days(day(d)) + hours(hour)); }
LocalDateTime local(Instant t) { return LocalDateTime(t.time_since_epoch()); }

PriceBar bar(const char* security, int d, const char* close, std::optional<const char*> adj = std::nullopt,
             int hour = 21) {
  PriceBar b;
  b.security_id = SecurityId(security);
  b.ts = close_of(d, hour);
  b.close = dec(close);
  if (adj) b.adjclose = dec(*adj);
  return b;
}

Holding holding(const char* security, const char* q, const char* account = "a") {
  Holding h;
  h.account_id = AccountId(account);
  h.security_id = SecurityId(security);
  h.quantity = dec(q);
  return h;
}

Transaction valued_txn(const char* security, TransactionKind kind, int d, const char* q,
                       const char* amount = "0", Currency cur = Currency::USD, const char* account = "a") {
  Transaction t;
  t.account_id = AccountId(account);
  t.security_id = SecurityId(security);
  t.kind = kind;
  t.trade_date = day(d);
  t.quantity = dec(q);
  t.amount = Money{dec(amount), cur};
  return t;
}

Security valued_security(const char* id, Currency cur = Currency::USD,
                         SecurityType type = SecurityType::Stock, std::string name = "Company") {
  Security s;
  s.id = SecurityId(id);
  s.currency = cur;
  s.security_type = type;
  s.name = std::move(name);
  return s;
}

valuation::BarsMap five_days() {
  return {{SecurityId("S"),
           {bar("S", 5, "14"), bar("S", 1, "10"), bar("S", 3, "12"), bar("S", 2, "11"), bar("S", 4, "13")}}};
}

// (day, value) pairs of a history, for compact expectations.
std::vector<std::pair<int, std::string>> by_day(const std::vector<ValuePoint>& points) {
  std::vector<std::pair<int, std::string>> out;
  for (const ValuePoint& p : points) {
    const int d = static_cast<int>((sys_days(local_date(p.at)) - sys_days(day(1))).count()) + 1;
    out.push_back({d, p.value.amount.normalize().to_string()});
  }
  return out;
}

using Days = std::vector<std::pair<int, std::string>>;

TEST(ValueHistory, RebuildsPastQuantities) {
  const valuation::SecurityMap secs = {{SecurityId("S"), valued_security("S")}};
  auto history = [&](std::vector<Holding> hs, std::vector<Transaction> ts) {
    return by_day(valuation::portfolio_value_history(hs, ts, secs, five_days(), {}, Currency::USD));
  };
  // No points before the first activity.
  EXPECT_EQ(history({holding("S", "10")}, {valued_txn("S", TransactionKind::Buy, 3, "10", "120")}),
            (Days{{3, "120"}, {4, "130"}, {5, "140"}}));
  // A sell on day 5 is undone for the days before it.
  EXPECT_EQ(history({holding("S", "6")}, {valued_txn("S", TransactionKind::Buy, 3, "10"),
                                          valued_txn("S", TransactionKind::Sell, 5, "-4")}),
            (Days{{3, "120"}, {4, "130"}, {5, "84"}}));
  // A 2-for-1 split on day 4; the split alone does not start the history.
  EXPECT_EQ(history({holding("S", "20")}, {valued_txn("S", TransactionKind::Split, 4, "2"),
                                           valued_txn("S", TransactionKind::Buy, 2, "10")}),
            (Days{{2, "110"}, {3, "120"}, {4, "260"}, {5, "280"}}));
  EXPECT_EQ(history({holding("S", "20")}, {valued_txn("S", TransactionKind::Split, 4, "2")}),
            (Days{{1, "100"}, {2, "110"}, {3, "120"}, {4, "260"}, {5, "280"}}));
  // Other kinds undo their signed quantity; a rebuilt quantity at or below zero is not valued.
  EXPECT_EQ(history({holding("S", "5")}, {valued_txn("S", TransactionKind::Transfer, 3, "8")}),
            (Days{{3, "60"}, {4, "65"}, {5, "70"}}));
  // Several holdings of one security add up; an empty input gives nothing.
  EXPECT_EQ(history({holding("S", "1"), holding("S", "2")}, {}),
            (Days{{1, "30"}, {2, "33"}, {3, "36"}, {4, "39"}, {5, "42"}}));
  EXPECT_EQ(history({}, {}), Days{});
  // Two accounts record the same split, each for its own shares: the sum before it is
  // halved once, not twice; an account's sale undone before its split comes back split.
  auto split_in = [](const char* account) {
    return valued_txn("S", TransactionKind::Split, 4, "2", "0", Currency::USD, account);
  };
  EXPECT_EQ(history({holding("S", "20", "a"), holding("S", "20", "b")}, {split_in("a"), split_in("b")}),
            (Days{{1, "200"}, {2, "220"}, {3, "240"}, {4, "520"}, {5, "560"}}));
  EXPECT_EQ(
      history({holding("S", "20", "a"), holding("S", "4", "b")},
              {valued_txn("S", TransactionKind::Dividend, 1, "0", "-1", Currency::USD, "b"), split_in("a"),
               split_in("b"), valued_txn("S", TransactionKind::Sell, 5, "-6", "0", Currency::USD, "b")}),
      (Days{{1, "150"}, {2, "165"}, {3, "180"}, {4, "390"}, {5, "336"}}));
}

TEST(ValueHistory, InstantsPricesAndGaps) {
  // T has bars on days 1 and 3 only, at an earlier hour; S sets the instants.
  valuation::BarsMap bars = {
      {SecurityId("S"), {bar("S", 1, "1"), bar("S", 2, "1"), bar("S", 3, "1", "2")}},
      {SecurityId("T"), {bar("T", 1, "5", std::nullopt, 15), bar("T", 3, "7", std::nullopt, 15)}}};
  auto points = valuation::portfolio_value_history(std::vector{holding("T", "1"), holding("S", "1")}, {}, {},
                                                   bars, {}, Currency::USD);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].at, local(close_of(1)));  // the day's latest bar time
  EXPECT_EQ(by_day(points),
            (Days{{1, "6"}, {2, "6"}, {3, "9"}}));  // T carried over day 2; S at adjclose on day 3

  // A day on which nothing can be priced has no point: U's bars start on day 2.
  valuation::BarsMap late = {{SecurityId("U"), {bar("U", 2, "4"), bar("U", 3, "5")}},
                             {SecurityId("S"), {bar("S", 1, "1")}}};
  EXPECT_EQ(by_day(valuation::portfolio_value_history(std::vector{holding("U", "1")}, {}, {}, late, {},
                                                      Currency::USD)),
            (Days{{2, "4"}, {3, "5"}}));
}

TEST(ValueHistory, CurrenciesCashAndClosedPositions) {
  // EUR security in a USD history without any EUR rate: left out, so nothing at all.
  const valuation::SecurityMap eur = {{SecurityId("S"), valued_security("S", Currency::EUR)}};
  EXPECT_TRUE(valuation::portfolio_value_history(std::vector{holding("S", "1")}, {}, eur, five_days(), {},
                                                 Currency::USD)
                  .empty());
  // With a rate (1 EUR = 1.5 USD from day 2 on; earlier days use that first rate).
  FxRates fx;
  fx.insert(Currency::EUR, day(2), dec("1.5"));
  fx.insert(Currency::EUR, day(4), dec("2"));
  EXPECT_EQ(by_day(valuation::portfolio_value_history(std::vector{holding("S", "1")}, {}, eur, five_days(),
                                                      fx, Currency::USD)),
            (Days{{1, "15"}, {2, "16.5"}, {3, "18"}, {4, "26"}, {5, "28"}}));

  // A money-market fund is never part of the value.
  const valuation::SecurityMap mm = {
      {SecurityId("S"), valued_security("S", Currency::USD, SecurityType::Stock, "Money Market Fund")}};
  EXPECT_TRUE(valuation::portfolio_value_history(std::vector{holding("S", "100")}, {}, mm, five_days(), {},
                                                 Currency::USD)
                  .empty());
  EXPECT_TRUE(valuation::value_history_holdings(std::vector{holding("S", "100")}, mm).empty());
  EXPECT_EQ(valuation::value_history_holdings(std::vector{holding("X", "1")}, mm).size(), 1u);

  // Sold out on day 4: absent without a holding, rebuilt with a holding of zero.
  valuation::BarsMap bars = five_days();
  bars[SecurityId("V")] = {bar("V", 1, "100")};
  const std::vector<Transaction> ts = {valued_txn("V", TransactionKind::Buy, 2, "3"),
                                       valued_txn("V", TransactionKind::Sell, 4, "3"),
                                       valued_txn("S", TransactionKind::Buy, 1, "1")};
  EXPECT_EQ(by_day(valuation::portfolio_value_history(std::vector{holding("S", "1")}, ts, {}, bars, {},
                                                      Currency::USD)),
            (Days{{1, "10"}, {2, "11"}, {3, "12"}, {4, "13"}, {5, "14"}}));
  EXPECT_EQ(by_day(valuation::portfolio_value_history(std::vector{holding("S", "1"), holding("V", "0")}, ts,
                                                      {}, bars, {}, Currency::USD)),
            (Days{{1, "10"}, {2, "311"}, {3, "312"}, {4, "13"}, {5, "14"}}));
}

// A value beyond the decimal range leaves that security out of the point, and the call
// says once how many it left out.
TEST(ValueHistory, AmountsBeyondTheDecimalRangeAreLeftOutAndLogged) {
  log::Capture logs;
  const auto points = valuation::portfolio_value_history(
      std::vector{holding("S", Decimal::max_value().to_string().c_str()), holding("T", "1")}, {}, {},
      {{SecurityId("S"), {bar("S", 1, "10")}}, {SecurityId("T"), {bar("T", 1, "3")}}}, {}, Currency::USD);
  EXPECT_EQ(by_day(points), (Days{{1, "3"}}));
  ASSERT_EQ(logs.count("left out: beyond the decimal range"), 1u);
  EXPECT_EQ(logs.records()[0].target, "vek_core::valuation");
  EXPECT_EQ(logs.records()[0].fields, (std::vector<std::pair<std::string, std::string>>{{"count", "1"}}));
}

// Holders valued together in one walk each get the history they get alone: own
// quantities, splits and sales undone, own first day, rates, gaps and the range.
TEST(ValueHistory, HoldersValuedTogetherGetWhatEachGetsAlone) {
  using K = TransactionKind;
  valuation::SeriesMap bars = valuation::series_map(five_days());  // out of time order
  bars[SecurityId("E")] = valuation::price_series(std::vector{bar("E", 1, "2"), bar("E", 3, "3", "2.5")});
  bars[SecurityId("L")] = valuation::price_series(std::vector{bar("L", 4, "7", std::nullopt, 15)});
  const valuation::SecurityMap secs = {
      {SecurityId("S"), valued_security("S")},
      {SecurityId("E"), valued_security("E", Currency::EUR)},
      {SecurityId("M"), valued_security("M", Currency::USD, SecurityType::Stock, "Money Market Fund")}};
  FxRates fx;
  fx.insert(Currency::EUR, day(2), dec("1.1"));
  fx.insert(Currency::EUR, day(4), dec("1.2345"));
  const auto txn = [](const char* security, K kind, int d, const char* q, const char* account) {
    return valued_txn(security, kind, d, q, "0", Currency::USD, account);
  };
  struct Case {
    std::vector<Holding> holdings;
    std::vector<Transaction> transactions;
  };
  const std::string huge = Decimal::max_value().to_string();
  const Case cases[] = {
      {{holding("S", "10", "a")}, {txn("S", K::Buy, 3, "10", "a")}},
      {{holding("S", "6", "b"), holding("E", "4", "b")},
       {txn("S", K::Buy, 2, "10", "b"), txn("S", K::Sell, 5, "-4", "b"), txn("E", K::Buy, 1, "4", "b")}},
      {{holding("S", "20", "c"), holding("S", "20", "d")},
       {txn("S", K::Split, 4, "2", "c"), txn("S", K::Split, 4, "2", "d")}},
      {{holding("S", "5", "e"), holding("L", "3", "e"), holding("X", "9", "e")},
       {txn("S", K::Transfer, 3, "8", "e")}},
      {{holding("S", "0", "f")}, {txn("S", K::Buy, 1, "3", "f"), txn("S", K::Sell, 4, "-3", "f")}},
      {{holding("M", "100", "g")}, {txn("M", K::Buy, 1, "100", "g")}},
      {{}, {txn("S", K::Buy, 1, "1", "h")}},
      {{holding("S", huge.c_str(), "i"), holding("E", "1", "i")}, {}},
      {{holding("S", "1", "j")}, {txn("S", K::Sell, 2, huge.c_str(), "j"), txn("S", K::Buy, 3, "1", "j")}},
  };
  const valuation::DateAxis axis = valuation::date_axis(bars);
  std::vector<valuation::Holder> holders;
  for (const Case& c : cases) holders.push_back({c.holdings, c.transactions});
  const auto together = valuation::portfolio_value_histories(holders, secs, bars, axis, fx, Currency::USD);
  ASSERT_EQ(together.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto alone = valuation::portfolio_value_history(cases[i].holdings, cases[i].transactions, secs,
                                                          bars, fx, Currency::USD);
    EXPECT_EQ(together[i], alone) << "holder " << i;
  }
  EXPECT_EQ(by_day(together[1]), (Days{{1, "8.8"}, {2, "118.8"}, {3, "131"}, {4, "142.345"}, {5, "96.345"}}));
  EXPECT_TRUE(together[6].empty());
  EXPECT_TRUE(valuation::portfolio_value_histories({}, secs, bars, axis, fx, Currency::USD).empty());
}

// Whether a holder has a history at all comes from the same walk stopped at its newest
// point: a holder whose newest days hold nothing still has the days before them, and one
// with nothing priced, nothing held or only cash has none. Rows pointed to walk as the
// rows themselves.
TEST(ValueHistory, WhetherAHolderHasAHistoryIsWhatItsWalkGives) {
  using K = TransactionKind;
  valuation::SeriesMap bars = valuation::series_map(five_days());
  bars[SecurityId("E")] = valuation::price_series(std::vector{bar("E", 1, "2"), bar("E", 3, "3")});
  bars[SecurityId("G")] = valuation::price_series(std::vector{bar("G", 1, "5"), bar("G", 5, "6")});
  const valuation::SecurityMap secs = {
      {SecurityId("S"), valued_security("S")},
      {SecurityId("E"), valued_security("E", Currency::EUR)},
      {SecurityId("G"), valued_security("G", Currency::GBP)},  // no rates
      {SecurityId("M"), valued_security("M", Currency::USD, SecurityType::Stock, "Money Market Fund")}};
  FxRates fx;
  fx.insert(Currency::EUR, day(3), dec("1.1"));
  const auto txn = [](const char* security, K kind, int d, const char* q) {
    return valued_txn(security, kind, d, q, "0", Currency::USD, "a");
  };
  struct Case {
    const char* what;
    std::vector<Holding> holdings;
    std::vector<Transaction> transactions;
    bool has;
  };
  const Case cases[] = {
      {"held today", {holding("S", "2")}, {txn("S", K::Buy, 2, "2")}, true},
      {"sold out on the newest day",
       {holding("S", "0")},
       {txn("S", K::Buy, 1, "3"), txn("S", K::Sell, 5, "-3")},
       true},
      {"a foreign security through its rate", {holding("E", "1")}, {txn("E", K::Buy, 1, "1")}, true},
      {"a currency without rates", {holding("G", "7")}, {txn("G", K::Buy, 1, "7")}, false},
      {"only a money market fund", {holding("M", "100")}, {txn("M", K::Buy, 1, "100")}, false},
      {"nothing held, nothing traded", {}, {}, false},
      {"a security without bars", {holding("X", "9")}, {}, false},
      {"bought after the last bar", {holding("S", "1")}, {txn("S", K::Buy, 9, "1")}, false},
  };
  std::vector<valuation::Holder> holders, pointed;
  std::vector<std::vector<const Transaction*>> rows(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    holders.push_back({cases[i].holdings, cases[i].transactions});
    for (const Transaction& t : cases[i].transactions) rows[i].push_back(&t);
    pointed.push_back({cases[i].holdings, {}, rows[i]});
  }
  const valuation::DateAxis axis = valuation::date_axis(bars);
  for (const Currency base : {Currency::USD, Currency::EUR}) {
    const auto histories = valuation::portfolio_value_histories(holders, secs, bars, axis, fx, base);
    EXPECT_EQ(valuation::portfolio_value_histories(pointed, secs, bars, axis, fx, base), histories);
    const std::vector<bool> has = valuation::have_value_histories(holders, secs, bars, axis, fx, base);
    ASSERT_EQ(has.size(), std::size(cases));
    EXPECT_EQ(valuation::have_value_histories(pointed, secs, bars, axis, fx, base), has);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].what) + " in " + std::string(code(base)));
      EXPECT_EQ(has[i], !histories[i].empty());
      if (base == Currency::USD) {
        EXPECT_EQ(has[i], cases[i].has);
      }
    }
  }
}

// The walk sums a day's positions in one pass of plain products and falls back to adding
// them one by one where a step would round or leave the range: either way each point has
// the digits, scale and sign included, of the history found position by position.
TEST(ValueHistory, ADaysSumKeepsTheDigitsOfTheSumStepByStep) {
  using K = TransactionKind;
  valuation::BarsMap lists;
  for (int d = 1; d <= 5; ++d) {
    const char* const s_closes[] = {"10", "11.5", "12.25", "13", "14"};
    lists[SecurityId("S")].push_back(bar("S", d, s_closes[d - 1]));
    lists[SecurityId("O")].push_back(bar("O", d, "1"));
    lists[SecurityId("P")].push_back(bar("P", d, "1"));
    lists[SecurityId("N")].push_back(bar("N", d, "-2"));
    lists[SecurityId("G")].push_back(bar("G", d, "5"));
  }
  lists[SecurityId("E")] = {bar("E", 1, "2"), bar("E", 3, "3", "2.5")};
  lists[SecurityId("Z")] = {bar("Z", 2, "0.00"), bar("Z", 4, "1")};
  const valuation::SeriesMap bars = valuation::series_map(lists);
  valuation::SecurityMap secs;
  for (const char* id : {"S", "O", "P", "N", "Z"}) secs.emplace(SecurityId(id), valued_security(id));
  secs.emplace(SecurityId("E"), valued_security("E", Currency::EUR));
  secs.emplace(SecurityId("G"), valued_security("G", Currency::GBP));  // no rates
  FxRates fx;
  fx.insert(Currency::EUR, day(2), dec("1.1"));
  fx.insert(Currency::EUR, day(4), dec("1.2345"));
  const auto txn = [](const char* security, K kind, int d, const char* q, const char* account = "a") {
    return valued_txn(security, kind, d, q, "0", Currency::USD, account);
  };
  const std::string half_range = (Decimal::max_value() / Decimal(2)).round_dp(0).to_string();
  struct Case {
    const char* what;
    std::vector<Holding> holdings;
    std::vector<Transaction> transactions;
  };
  const Case cases[] = {
      {"scales of their own, a zero price and a currency without rates",
       {holding("S", "1.5"), holding("E", "3.000"), holding("Z", "2"), holding("G", "7")},
       {txn("E", K::Buy, 1, "3.000")}},
      {"a split by three undone: a quantity of 28 places",
       {holding("S", "10")},
       {txn("S", K::Buy, 1, "1"), txn("S", K::Split, 3, "3")}},
      {"two accounts in one security, one split",
       {holding("S", "2", "x"), holding("S", "3.5", "y")},
       {txn("S", K::Buy, 1, "1", "x"), txn("S", K::Split, 4, "2", "x")}},
      {"each value in range, their sum not",
       {holding("O", half_range.c_str()), holding("P", half_range.c_str())},
       {}},
      {"a price below zero", {holding("N", "3"), holding("S", "1")}, {}},
      {"a zero price keeps its places", {holding("Z", "2"), holding("O", "3")}, {}},
  };
  std::vector<valuation::Holder> holders;
  for (const Case& c : cases) holders.push_back({c.holdings, c.transactions});
  const valuation::DateAxis axis = valuation::date_axis(bars);
  const auto digits = [](const std::vector<ValuePoint>& points) {
    std::vector<std::string> out;
    for (const ValuePoint& p : points)
      out.push_back(format_local_datetime(p.at) + " " + p.value.amount.to_string() +
                    (p.value.amount.is_negative() ? " (neg)" : "") + " " +
                    std::string(code(p.value.currency)));
    return out;
  };
  for (const Currency base : {Currency::USD, Currency::EUR}) {
    const auto together = valuation::portfolio_value_histories(holders, secs, bars, axis, fx, base);
    ASSERT_EQ(together.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].what) + " in " + std::string(code(base)));
      const auto alone =
          valuation::portfolio_value_history(cases[i].holdings, cases[i].transactions, secs, lists, fx, base);
      EXPECT_FALSE(alone.empty());
      EXPECT_EQ(digits(together[i]), digits(alone));
    }
    if (base == Currency::USD) {
      // 1.5 × 14, 3.000 × 2.5 × 1.2345 and 2 × 1 at the largest of their scales.
      ASSERT_FALSE(together[0].empty());
      EXPECT_EQ(together[0].back().value.amount.to_string(), "32.25875000");
    }
  }
}

// Runs `f` on this thread pinned to the first `n` processors it may use (the threads it
// starts inherit that), then puts the thread's own set back.
void on_processors(size_t n, const std::function<void()>& f) {
  cpu_set_t was;
  CPU_ZERO(&was);
  ASSERT_EQ(::sched_getaffinity(0, sizeof(was), &was), 0);
  cpu_set_t some;
  CPU_ZERO(&some);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && static_cast<size_t>(taken) < n; ++cpu)
    if (CPU_ISSET(cpu, &was)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  ASSERT_EQ(::sched_setaffinity(0, sizeof(some), &some), 0);
  f();
  ASSERT_EQ(::sched_setaffinity(0, sizeof(was), &was), 0);
}

// Years of days are walked in parts beside each other, as many as there are processors:
// every holder's points are still those of its own walk day by day, through trades, splits,
// a rate change, a first trade late in the history and a position beyond the decimal range
// for part of it.
TEST(ValueHistory, AHistoryOfYearsGetsWhatEachHolderGetsAlone) {
  using K = TransactionKind;
  constexpr int kDays = 1'700;
  std::vector<PriceBar> s_bars, e_bars;
  for (int d = 1; d <= kDays; ++d) {
    s_bars.push_back(bar("S", d, std::to_string(10 + d % 37).c_str()));
    if (d % 3 != 0) e_bars.push_back(bar("E", d, (std::to_string(2 + d % 11) + ".25").c_str()));
  }
  valuation::SeriesMap bars;
  bars[SecurityId("S")] = valuation::price_series(s_bars);
  bars[SecurityId("E")] = valuation::price_series(e_bars);
  const valuation::SecurityMap secs = {{SecurityId("S"), valued_security("S")},
                                       {SecurityId("E"), valued_security("E", Currency::EUR)}};
  FxRates fx;
  fx.insert(Currency::EUR, day(1), dec("1.1"));
  fx.insert(Currency::EUR, day(900), dec("1.2345"));
  const auto txn = [](const char* security, K kind, int d, const char* q, const char* account) {
    return valued_txn(security, kind, d, q, "0", Currency::USD, account);
  };
  const std::string huge = Decimal::max_value().to_string();
  std::vector<Transaction> busy;
  for (int d = 3; d <= kDays; d += 7) busy.push_back(txn(d % 2 ? "S" : "E", K::Buy, d, "3", "a"));
  for (int d = 40; d <= kDays; d += 50) busy.push_back(txn("S", K::Sell, d, "-2", "a"));
  busy.push_back(txn("S", K::Split, 1'100, "2", "a"));
  struct Case {
    std::vector<Holding> holdings;
    std::vector<Transaction> transactions;
  };
  const Case cases[] = {
      {{holding("S", "1000", "a"), holding("E", "700", "a")}, busy},
      {{holding("E", "5", "b")}, {txn("E", K::Buy, 1'500, "5", "b")}},
      {{holding("S", "2", "c")},
       {txn("S", K::Sell, 600, ("-" + huge).c_str(), "c"), txn("S", K::Buy, 1'200, "2", "c")}},
  };
  const valuation::DateAxis axis = valuation::date_axis(bars);
  ASSERT_GE(axis.size(), 1'024u) << "long enough to be walked in parts";
  std::vector<valuation::Holder> holders;
  for (const Case& c : cases) holders.push_back({c.holdings, c.transactions});
  for (const size_t processors : {size_t{1}, size_t{2}, available_processors()}) {
    on_processors(processors, [&] {
      const auto together =
          valuation::portfolio_value_histories(holders, secs, bars, axis, fx, Currency::USD);
      ASSERT_EQ(together.size(), std::size(cases));
      for (size_t i = 0; i < std::size(cases); ++i) {
        const auto alone = valuation::portfolio_value_history(cases[i].holdings, cases[i].transactions, secs,
                                                              bars, fx, Currency::USD);
        EXPECT_EQ(together[i], alone) << "holder " << i << " on " << processors << " processors";
        EXPECT_FALSE(alone.empty()) << "holder " << i;
      }
      EXPECT_EQ(together[1].front().at, local(close_of(1'500)));
    });
  }
}

TEST(TradeFlows, DatedOnValuationDaysInBase) {
  // Day 6 is a Saturday; valuation dates are Friday (5) and Monday (8).
  const std::set<Date> dates = {day(1), day(5), day(8)};
  FxRates fx;
  fx.insert(Currency::EUR, day(1), dec("2"));
  const std::vector<Transaction> ts = {
      valued_txn("S", TransactionKind::Buy, 6, "1", "100"),
      valued_txn("S", TransactionKind::Sell, 2, "1", "-40"),
      valued_txn("S", TransactionKind::Buy, 9, "1", "999"),                // after the last date
      valued_txn("S", TransactionKind::Dividend, 1, "0", "-3"),            // not a trade
      valued_txn("T", TransactionKind::Buy, 1, "1", "5"),                  // not a flow security
      valued_txn("S", TransactionKind::Buy, 1, "1", "10", Currency::EUR),  // converted
      valued_txn("S", TransactionKind::Buy, 1, "1", "10", Currency::JPY),  // no rate
  };
  const auto flows =
      valuation::trade_flows(ts, {SecurityId("S")}, dates, {}, valuation::BarsMap{}, fx, Currency::USD);
  const std::vector<DatedFlow> want = {{*start_of_day(day(1)), Money{dec("20"), Currency::USD}},
                                       {*start_of_day(day(5)), Money{dec("-40"), Currency::USD}},
                                       {*start_of_day(day(8)), Money{dec("100"), Currency::USD}}};
  EXPECT_EQ(flows, want);
  EXPECT_TRUE(valuation::trade_flows(ts, {}, dates, {}, valuation::BarsMap{}, fx, Currency::USD).empty());
}

TEST(TradeFlows, TransfersAreOutsideFlowsAtTheirValue) {
  const std::set<Date> dates = {day(1), day(2), day(3), day(4), day(5)};
  FxRates fx;
  fx.insert(Currency::EUR, day(1), dec("2"));
  const valuation::SecurityMap secs = {{SecurityId("S"), valued_security("S")},
                                       {SecurityId("E"), valued_security("E", Currency::EUR)}};
  valuation::BarsMap bars = five_days();
  bars[SecurityId("E")] = {bar("E", 2, "7"), bar("E", 1, "6")};
  struct Case {
    const char* name;
    Transaction t;
    std::optional<const char*> flow;  // in USD, dated on the transfer's day
  };
  const Case cases[] = {
      {"in, priced at the day's close", valued_txn("S", TransactionKind::Transfer, 3, "10"), "120"},
      {"out, priced at the day's close", valued_txn("S", TransactionKind::Transfer, 4, "-10"), "-130"},
      // The cost a move carries is not its value that day.
      {"in, carrying a cost", valued_txn("S", TransactionKind::Transfer, 3, "10", "95"), "120"},
      {"out, carrying a cost", valued_txn("S", TransactionKind::Transfer, 3, "-10", "95"), "-120"},
      {"in, foreign security, last close before the day", valued_txn("E", TransactionKind::Transfer, 4, "1"),
       "14"},
      {"in, before any bar", valued_txn("S", TransactionKind::Transfer, 0, "1"), std::nullopt},
      {"cash moved, no shares", valued_txn("S", TransactionKind::Transfer, 3, "0", "50"), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto flows = valuation::trade_flows(std::vector{c.t}, {SecurityId("S"), SecurityId("E")}, dates,
                                              secs, bars, fx, Currency::USD);
    if (!c.flow) {
      EXPECT_TRUE(flows.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(flows.size(), 1u) << c.name;
    EXPECT_EQ(flows[0].at, *start_of_day(std::max(c.t.trade_date, day(1)))) << c.name;
    EXPECT_EQ(flows[0].amount, (Money{dec(*c.flow), Currency::USD})) << c.name;
  }
}

// Shares moved into the account at flat prices leave the growth index flat.
TEST(TradeFlows, TransferInLeavesTheGrowthIndexFlat) {
  const valuation::SecurityMap secs = {{SecurityId("S"), valued_security("S")}};
  const valuation::BarsMap flat = {
      {SecurityId("S"), {bar("S", 1, "10"), bar("S", 2, "10"), bar("S", 3, "10"), bar("S", 4, "10")}}};
  const std::vector<Transaction> ts = {valued_txn("S", TransactionKind::Buy, 1, "10", "100"),
                                       valued_txn("S", TransactionKind::Transfer, 3, "10")};
  const auto values =
      valuation::portfolio_value_history(std::vector{holding("S", "20")}, ts, secs, flat, {}, Currency::USD);
  EXPECT_EQ(by_day(values), (Days{{1, "100"}, {2, "100"}, {3, "200"}, {4, "200"}}));
  std::set<Date> dates;
  for (const ValuePoint& p : values) dates.insert(local_date(p.at));
  const auto flows = valuation::trade_flows(ts, {SecurityId("S")}, dates, secs, flat, {}, Currency::USD);
  std::vector<std::string> index;
  for (const ValuePoint& p : time_weighted_return_with_flows(values, flows))
    index.push_back(p.value.amount.normalize().to_string());
  EXPECT_EQ(index, (std::vector<std::string>{"1", "1", "1", "1"}));
}

TEST(GrowthIndex, ChainsValuesAndFlows) {
  auto pt = [](int d, int hour, const char* v) {
    return ValuePoint{local(close_of(d, hour)), Money{dec(v), Currency::EUR}};
  };
  auto fl = [](int d, const char* v) {
    return DatedFlow{*start_of_day(day(d)), Money{dec(v), Currency::USD}};
  };
  auto index = [](const std::vector<ValuePoint>& ps, const std::vector<DatedFlow>& fs) {
    std::vector<std::string> out;
    for (const ValuePoint& p : time_weighted_return_with_flows(ps, fs)) {
      EXPECT_EQ(p.value.currency, Currency::EUR);
      out.push_back(p.value.amount.normalize().to_string());
    }
    return out;
  };
  using S = std::vector<std::string>;
  EXPECT_EQ(index({}, {}), S{});
  EXPECT_EQ(index({pt(1, 21, "100"), pt(2, 21, "110")}, {}), (S{"1", "1.1"}));
  // The flow joins the base: 1110 / (100 + 1000).
  EXPECT_EQ(index({pt(1, 21, "100"), pt(2, 21, "1110")}, {fl(2, "1000")}),
            (S{"1", (dec("1110") / dec("1100")).normalize().to_string()}));
  // A sale takes money out of the base: 50 / (100 - 50).
  EXPECT_EQ(index({pt(1, 21, "100"), pt(2, 21, "50")}, {fl(2, "-50")}), (S{"1", "1"}));
  // Two points on one day: the day's flows count at the first of them only.
  EXPECT_EQ(index({pt(1, 21, "100"), pt(2, 10, "300"), pt(2, 21, "330")}, {fl(2, "200")}),
            (S{"1", "1", "1.1"}));
  // Flows on a day without a point, or at the very first point, are not counted.
  EXPECT_EQ(index({pt(1, 21, "100"), pt(3, 21, "120")}, {fl(1, "50"), fl(2, "50")}), (S{"1", "1.2"}));
  // A base of zero or below keeps the level.
  EXPECT_EQ(index({pt(1, 21, "100"), pt(2, 21, "0"), pt(3, 21, "50"), pt(4, 21, "60")}, {}),
            (S{"1", "0", "0", "0"}));
  EXPECT_EQ(index({pt(1, 21, "100"), pt(2, 21, "120"), pt(3, 21, "60")}, {fl(3, "-120")}),
            (S{"1", "1.2", "1.2"}));
}

// A series holds each bar's price in one word and gives back the digits it was given:
// signs, scales and trailing zeros survive, and a value too wide for a word keeps the
// column whole, its earlier values included.
TEST(PriceSeriesColumn, GivesBackTheDigitsItWasGiven) {
  const char* const prices[] = {"0",
                                "1.50",
                                "1.5",
                                "-2.25",
                                "0.0000000000000000000000000001",
                                "288230376151711743",
                                "-288230376151711743",
                                "123456.789012"};
  DecimalColumn column;
  for (const char* p : prices) column.push_back(dec(p));
  EXPECT_TRUE(column.packed());
  ASSERT_EQ(column.size(), std::size(prices));
  for (size_t i = 0; i < column.size(); ++i) {
    SCOPED_TRACE(prices[i]);
    EXPECT_EQ(column[i].to_string(), dec(prices[i]).to_string());
    EXPECT_EQ(column[i].is_negative(), dec(prices[i]).is_negative());
  }

  DecimalColumn wide = column;
  wide.push_back(dec("288230376151711744"));  // one past a word's coefficient
  EXPECT_FALSE(wide.packed());
  ASSERT_EQ(wide.size(), column.size() + 1);
  for (size_t i = 0; i < column.size(); ++i) EXPECT_EQ(wide[i].to_string(), column[i].to_string());
  EXPECT_EQ(wide.back().to_string(), "288230376151711744");

  DecimalColumn narrower;
  for (size_t i = 0; i < column.size(); ++i) narrower.push_back(wide[i]);
  EXPECT_TRUE(narrower == column);
  DecimalColumn other_digits = column;
  other_digits.push_back(dec("1.5"));
  column.push_back(dec("1.50"));
  EXPECT_FALSE(other_digits == column);  // the same number in other digits is another bar
}

// A series holds each bar's time in 32 bits and gives back every time it was given, in
// either filling order; a time off the whole second or too far from the first keeps the
// column whole, its earlier times included. It knows whether its times ascend without a
// pass over them.
TEST(PriceSeriesColumn, GivesBackTheTimesItWasGiven) {
  std::vector<Instant> daily;
  for (int d = 1; d <= 300; ++d) daily.push_back(close_of(d, d % 2 ? 21 : 16));
  const struct {
    const char* name;
    Instant last;
    bool packed;
  } cases[] = {
      {"a later close", close_of(301), true},
      {"a time before the first", close_of(-20000), true},
      {"a fraction of a second", close_of(301) + 123456789ns, false},
      {"seventy years on", close_of(301 + 70 * 366), false},
      {"seventy years before", close_of(1 - 70 * 366), false},
      {"the last time again", daily.back(), true},
  };
  for (const auto& c : cases) {
    for (const bool newest_first : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (newest_first ? ", newest first" : ""));
      std::vector<Instant> times = daily;
      times.push_back(c.last);
      if (newest_first) std::reverse(times.begin(), times.end());
      TimeColumn column;
      for (const Instant t : times) column.push_back(t);
      if (newest_first) column.reverse();
      if (newest_first) std::reverse(times.begin(), times.end());
      EXPECT_EQ(column.packed(), c.packed);
      EXPECT_EQ(std::vector(column.begin(), column.end()), times);
      EXPECT_EQ(column.ascending(), std::is_sorted(times.begin(), times.end()));

      TimeColumn whole;
      for (const Instant t : times) whole.push_back(t);
      EXPECT_TRUE(whole == column);
      whole.push_back(times.back() + 1s);
      EXPECT_FALSE(whole == column);
    }
  }
  // The binary searches the valuation walks with read the column as a sorted range.
  TimeColumn column;
  for (const Instant t : daily) column.push_back(t);
  const auto at = std::lower_bound(column.begin(), column.end(), close_of(150, 0));
  EXPECT_EQ(at - column.begin(), 149);
  EXPECT_EQ(*at, daily[149]);
}

// A rebuild compares the bars it valued before with today's from two places at once, the
// older list often one bar shorter at its start. Packed or whole, the run of the same
// values ends at the first other digits (1.5 is not 1.50) or other time.
TEST(PriceSeriesColumn, CountsTheSameValuesFromTwoPlaces) {
  const char* const prices[] = {"10", "10.25", "-3.5", "1.5", "0.0001", "288230376151711743", "7", "8"};
  DecimalColumn then;
  for (const char* p : prices) then.push_back(dec(p));
  std::vector<Instant> times;
  for (int d = 1; d <= 8; ++d) times.push_back(close_of(d, d % 2 ? 21 : 16));
  TimeColumn then_ts;
  for (const Instant t : times) then_ts.push_back(t);

  const struct {
    const char* name;
    size_t changed;  // index into the values after the first, or past them
    const char* price;
    std::chrono::seconds moved;
    size_t same;
  } cases[] = {
      {"nothing", 99, nullptr, 0s, 7},           {"other digits of the same number", 2, "1.50", 0s, 2},
      {"another price", 0, "10.26", 0s, 0},      {"the last price", 6, "8.5", 0s, 6},
      {"a time a second on", 4, nullptr, 1s, 4},
  };
  for (const auto& c : cases) {
    for (const bool wide : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wide ? ", held whole" : ""));
      // Today's lists start a bar later, so the times are packed from another first time.
      DecimalColumn now;
      TimeColumn now_ts;
      for (size_t i = 1; i < std::size(prices); ++i) {
        now.push_back(c.price && i - 1 == c.changed ? dec(c.price) : dec(prices[i]));
        now_ts.push_back(i - 1 == c.changed ? times[i] + c.moved : times[i]);
      }
      if (wide) {
        now.push_back(dec("288230376151711744"));
        now_ts.push_back(times.back() + 1s + 5ns);
      }
      EXPECT_EQ(now.packed(), !wide);
      EXPECT_EQ(now_ts.packed(), !wide);
      const size_t ts_same = same_run(then_ts, 1, now_ts, 0, 7);
      const size_t price_same = same_run(then, 1, now, 0, 7);
      EXPECT_EQ(std::min(ts_same, price_same), c.same);
      EXPECT_EQ(same_run(now, 0, then, 1, 7), price_same);
      EXPECT_EQ(same_run(now_ts, 0, then_ts, 1, 7), ts_same);
      EXPECT_EQ(same_run(then, 1, now, 0, 3), std::min<size_t>(price_same, 3));
    }
  }
}

// Each bar's close, whether the closes differ from the prices from the first bar on or
// only from a later one; the earlier closes are their prices.
TEST(PriceSeriesColumn, KeepsEveryBarsCloseAndStaysPacked) {
  for (const int first_adjusted : {1, 3}) {
    SCOPED_TRACE(first_adjusted);
    std::vector<PriceBar> bars;
    for (int d = 1; d <= 400; ++d) {
      const char* close = d % 2 ? "101.25" : "99.5";
      bars.push_back(d >= first_adjusted ? bar("S", d, close, "98.125") : bar("S", d, close));
    }
    const valuation::PriceSeries s = valuation::price_series(bars);
    ASSERT_EQ(s.size(), 400u);
    EXPECT_TRUE(s.price.packed());
    EXPECT_TRUE(s.close.packed());
    EXPECT_EQ(s.close.size(), 400u);
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s.close_at(i).to_string(), i % 2 ? "99.5" : "101.25") << i;
      EXPECT_EQ(s.price[i].to_string(),
                static_cast<int>(i) + 1 >= first_adjusted ? "98.125" : s.close_at(i).to_string())
          << i;
    }
  }
}

}  // namespace
}  // namespace vek::core
