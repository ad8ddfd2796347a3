// The performance page's widgets without a display: what the four widgets compute from the
// window's rows, the texts, colours and fractions of their bodies, and the strip's clicks,
// stored values, memos and history requests.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/performance/widgets/bodies.h"
#include "app/logic/pages/performance/widgets/computations.h"
#include "app/logic/pages/performance/widgets/strip.h"
#include "app/logic/startup/preference_restore.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/performance/flows.h"
#include "data/clock.h"
#include "data/runtime.h"

namespace vek::app::performance::widgets {
namespace {
namespace performance_widgets_test {

using core::Decimal;
using core::TransactionKind;
using T = TransactionKind;
using TF = WidgetTimeframe;
using namespace std::chrono;

// The parse result is dereferenced without a check, so the text must be a well-formed decimal; bad
// literals are a mistake in the test itself.
Decimal dec(const char* text) { return *Decimal::parse(text); }
core::Date day(int y, unsigned m, unsigned d) { return core::Date{year{y}, month{m}, std::chrono::day{d}}; }
// Instants made here fall at 15:00, not midnight. The hour matters to windows that keep the time
// of day: 5D counted back from kNow starts at 15:00 on 5 June and so drops that day's midnight
// point.
core::Instant at(core::Date d) { return core::Instant(sys_days(d)) + hours(15); }
// Midnight of the date in Unix seconds, the unit of the cached series' timestamps. Tests add 3600
// times the hour when they need a later moment of the day.
int64_t secs(core::Date d) { return sys_seconds(sys_days(d)).time_since_epoch().count(); }

// Mid-June 2024: YTD starts on 1 January.
const core::Instant kNow = at(day(2024, 6, 10));

// Builds a row from literals. A base of nullopt leaves amount_in_base unset, which is how these
// tests model a row without an exchange rate, and that differs from an amount of "0". For plain
// transfers a negative amount is money in and a positive one is money out.
state::TransactionRow row(T kind, core::Date date, std::optional<const char*> base,
                          const char* account = "a1", const char* symbol = "", const char* security = "",
                          const char* price = "0") {
  state::TransactionRow r;
  r.account_id = account;
  r.kind = kind;
  r.trade_date = date;
  if (base) r.amount_in_base = dec(*base);
  r.symbol = symbol;
  r.security_id = security;
  r.price = dec(price);
  return r;
}

// Writes each month as year-month inflow/outflow, with no zero padding, so March 2024 with 1000 in
// and nothing out reads "2024-3 1000/0". Comparing whole lists also checks the order of the months
// and the empty ones between them.
std::vector<std::string> month_texts(const std::vector<MonthFlow>& months) {
  std::vector<std::string> out;
  for (const MonthFlow& m : months)
    out.push_back(std::to_string(m.year) + "-" + std::to_string(m.month) + " " + m.inflow.to_string() + "/" +
                  m.outflow.to_string());
  return out;
}

// Gives each security one close a day from midnight of first_day, so positions in the list stand
// for dates: {50, 100, 120, 150} from 4 June puts 100 on the 5th and 150 on the 7th. A security
// missing from the map has no history at all.
state::SeriesCache cache_of(std::map<std::string, std::vector<double>> closes, core::Date first_day) {
  std::map<state::SeriesKey, state::CachedSeries> map;
  for (const auto& [id, values] : closes) {
    state::DatedSeries points;
    for (size_t i = 0; i < values.size(); ++i)
      points.push_back({secs(first_day) + int64_t(i) * 86400, values[i]});
    map[state::SeriesKey{state::SeriesKind::Security, id}] = state::CachedSeries{points, {}};
  }
  return state::series_cache_of(std::move(map));
}

// The name defaults to a filled one because it decides whether a holding takes part: passing
// nullopt makes a nameless holding, which the movers and the history request both leave out.
state::HoldingRow holding(const char* account, const char* security, const char* ticker, const char* quantity,
                          std::optional<std::string> name = "Name") {
  state::HoldingRow r;
  r.account_id = account;
  r.security_id = security;
  r.ticker = ticker;
  r.quantity = quantity;
  r.name = std::move(name);
  return r;
}

std::vector<std::string> mover_texts(const std::vector<Mover>& movers) {
  std::vector<std::string> out;
  for (const Mover& m : movers) out.push_back(mover_headline(&m));
  return out;
}

// The hide-amounts flag the masks read, installed for one test.
struct HiddenFlag {
  // The scope must be declared before the flag, since members are initialised in declaration order
  // and the flag's initialiser runs inside this scope.
  reactive::Scope scope = reactive::Scope::root().child();
  reactive::Signal<bool> flag = scope.run([] { return reactive::create_signal(false); });
  HiddenFlag() {
    panic_hook::set_main_thread();
    ui_context::install({std::nullopt, flag, nullptr, nullptr});
  }
  ~HiddenFlag() {
    // The context is taken down before the scope that owns its flag is disposed, so the installed
    // context does not outlive the signal it refers to.
    ui_context::uninstall();
    scope.dispose();
  }
};

// For a1 under YTD, May takes in 200 from the shares moved in, by their value and not the 150 of
// cost, and lets out 300 of money plus 80 of shares, giving 200/380. Months run from the first
// with a flow to the last, so January and February are absent while an empty April is filled in.
TEST(PerformanceWidgets, FlowsCountTransfersFromTheWindowStart) {
  const core::ledger_cash::OutsideMoney none;
  core::ledger_cash::OutsideMoney a1_untracked;
  a1_untracked.accounts = {"a1"};
  // Shares moved bring or take their value that day, not the cost they carry.
  state::TransactionRow shares_in = row(T::Transfer, day(2024, 5, 20), "150", "a1", "XYZ", "sec-xyz", "40");
  shares_in.quantity = dec("5");
  shares_in.moved_value_in_base = dec("-200");
  shares_in.moves_shares = true;
  state::TransactionRow shares_out = row(T::Transfer, day(2024, 5, 21), "0", "a1", "XYZ", "sec-xyz", "40");
  shares_out.quantity = dec("-2");
  shares_out.moved_value_in_base = dec("80");
  shares_out.moves_shares = true;
  const std::vector<state::TransactionRow> rows = {
      shares_in,
      shares_out,                                         // no amount: its value leaves
      row(T::Transfer, day(2024, 3, 15), "-1000"),        // money in
      row(T::Transfer, day(2024, 5, 2), "300"),           // money out
      row(T::Transfer, day(2024, 4, 9), std::nullopt),    // no rate: left out
      row(T::Transfer, day(2023, 12, 31), "-50"),         // the day before the window
      row(T::Buy, day(2024, 4, 1), "500"),                // a trade, not a flow
      row(T::Transfer, day(2024, 4, 3), "-70", "other"),  // another account
  };
  const std::vector<std::string> a1 = {"a1"};
  EXPECT_EQ(month_texts(compute_flows(rows, a1, TF::Ytd, kNow, none, core::Currency::USD)),
            (std::vector<std::string>{"2024-3 1000/0", "2024-4 0/0", "2024-5 200/380"}));
  // An empty account list means no filter, so the 70 paid into the other account now shows in
  // April.
  EXPECT_EQ(month_texts(compute_flows(rows, {}, TF::Ytd, kNow, none, core::Currency::USD)),
            (std::vector<std::string>{"2024-3 1000/0", "2024-4 70/0", "2024-5 200/380"}));
  // An account whose cash the ledger does not follow puts in what its buys cost, as the
  // performance figures count it.
  EXPECT_EQ(month_texts(compute_flows(rows, a1, TF::Ytd, kNow, a1_untracked, core::Currency::USD)),
            (std::vector<std::string>{"2024-3 1000/0", "2024-4 500/0", "2024-5 200/380"}));
  // MAX has no start, so the 50 of 31 December 2023 is counted and the list opens there; January
  // and February follow as empty months, which makes six up to May.
  const auto all = compute_flows(rows, a1, TF::Max, kNow, none, core::Currency::USD);
  ASSERT_EQ(all.size(), 6u) << "December to May";
  EXPECT_EQ(month_texts(all).front(), "2023-12 50/0");
  EXPECT_TRUE(compute_flows({}, {}, TF::Max, kNow, none, core::Currency::USD).empty());
}

// The Contributions widget's net and the Net Contributions card count the same days over one
// range: a deposit on the range's first day, before that day's close, is held in the first
// value and in neither net; one before the history's first value counts under MAX in both.
// Over closes on weekdays alone, 1Y's first day (a Saturday) has no close: the range opens at
// Friday's, and the Saturday's deposit after it is in both nets.
TEST(PerformanceWidgets, TheWidgetsNetIsNetContributionsOverTheSameRange) {
  for (const bool weekdays_only : {false, true}) {
    SCOPED_TRACE(weekdays_only ? "closes on weekdays" : "closes every day");
    const auto eur = core::Currency::EUR;
    const core::Instant now = at(day(2024, 12, 30));
    state::PortfolioSnapshot snap;
    snap.base_currency = eur;
    snap.series_accounts = {{"a1", "First"}};
    // Closes at 21:00 every day (or every weekday) from 2023-01-02 to 2024-12-30.
    for (int64_t n = 0; n < 729; ++n) {
      // 75600 seconds is 21:00, which places the close after a deposit made during the same day.
      // The 729 steps end exactly on 30 December 2024, because 2024 is a leap year.
      const int64_t t = secs(day(2023, 1, 2)) + n * 86400 + 75600;
      if (weekdays_only && n % 7 >= 5) continue;  // 2023-01-02 is a Monday
      snap.series["total"].push_back({t, 1000.0 + double(n)});
      snap.series["__investment__"].push_back({t, 1.0 + double(n) / 1000});
    }
    // The dates sit on the edges of the ranges. Counted back from 30 December 2024, 1Y opens on 30
    // December 2023 and 3M on 30 September 2024, so a wrong choice between including and excluding
    // the first day changes the net by 400 or by 250.
    const std::vector<state::TransactionRow> rows = {
        row(T::Transfer, day(2023, 1, 1), "-1000"),   // before the first value
        row(T::Transfer, day(2023, 12, 30), "-400"),  // the first day of 1Y
        row(T::Transfer, day(2024, 9, 30), "-250"),   // the first day of 3M
        row(T::Transfer, day(2024, 10, 3), "90"),     // a withdrawal
        row(T::Buy, day(2024, 11, 5), "500"),         // untracked: money put in
        row(T::Transfer, day(2024, 12, 2), "-30"),
    };
    // The account is marked as untracked both here and in the snapshot, because the widget takes
    // this value as an argument while the card reads it from the snapshot. With only one of them
    // set, the 500 buy would count on one side and the nets would differ.
    core::ledger_cash::OutsideMoney untracked;
    untracked.accounts = {"a1"};
    snap.outside_money = std::make_shared<const core::ledger_cash::OutsideMoney>(untracked);
    for (const TF tf : {TF::Month1, TF::Month3, TF::Month6, TF::Ytd, TF::Year1, TF::Max}) {
      SCOPED_TRACE(timeframe_label(tf));
      // The stored total series is passed so that the window opens at its first value in range, as
      // the card's does, and not merely at the calendar date.
      const std::vector<MonthFlow> months =
          compute_flows(rows, {}, tf, now, untracked, eur, snap.series["total"]);
      performance::ReportOptions options;
      options.range = time_range_of(tf);
      snap.base_currency = eur;
      const performance::OverviewWindowSummary card = performance::overview_window_summary(
          snap, performance::CacheHandle{}, rows, options, core::theme::Theme{}, now);
      ASSERT_TRUE(card.metrics.net_contributions);
      // The comparison is exact, on decimals and not on formatted text, so even a difference below
      // a cent fails.
      EXPECT_EQ(core::perf_widgets::flow_totals(months).net, *card.metrics.net_contributions);
      if (tf == TF::Year1) {
        ASSERT_FALSE(months.empty());
        // With daily closes the 400 is already inside the value at 21:00 on 30 December 2023, so
        // the first counted flow is September's 250. With weekday closes the range opens at Friday
        // the 29th, before the Saturday deposit, and December comes first.
        EXPECT_EQ(month_texts(months).front(), weekdays_only ? "2023-12 400/0" : "2024-9 250/0");
      }
    }
    // Without the stored values the window is counted from its first day.
    EXPECT_EQ(month_texts(compute_flows(rows, {}, TF::Year1, now, untracked, eur)).front(), "2023-12 400/0");
  }
}

// A flow's base amount is money that moved, in whole cents as its row shows it: the
// tiles' deposits, withdrawals and net, and the Net Contributions card, add up as shown.
TEST(PerformanceWidgets, SubCentFlowsAddUpToTheCentInTheTilesAndTheCard) {
  HiddenFlag hidden;
  const auto usd = core::Currency::USD;
  const core::Instant now = at(day(2024, 12, 30));
  struct Case {
    const char* name;
    std::vector<const char*> amounts;  // stored transfer amounts in the base, money in negative
    std::vector<std::string> tiles;    // Deposits, Withdrawals, Net
  };
  // In the second case 0.125 becomes 0.12 and 0.375 becomes 0.38, so the net is -0.26 where the
  // raw sum is -0.25. In the third, three deposits of 0.004 round to nothing one by one, though
  // together they would have shown as 0.01.
  const Case cases[] = {
      {"a deposit and a withdrawal a fraction of a cent off",
       {"-2677941.204", "7656604.746"},
       {"+$2,677,941.20", "-$7,656,604.75", "-$4,978,663.55"}},
      {"halves to even, as each row is shown", {"-0.125", "0.375"}, {"+$0.12", "-$0.38", "-$0.26"}},
      {"fractions of a cent that each show as nothing",
       {"-0.004", "-0.004", "-0.004", "1.006"},
       {"$0.00", "-$1.01", "-$1.01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::PortfolioSnapshot snap;
    snap.base_currency = usd;
    snap.series_accounts = {{"a1", "First"}};
    for (int64_t n = 0; n < 40; ++n)
      snap.series["total"].push_back({secs(day(2024, 11, 1)) + n * 86400, 100.0});
    std::vector<state::TransactionRow> rows;
    for (const char* amount : c.amounts) rows.push_back(row(T::Transfer, day(2024, 11, 20), amount));
    const FlowsData flows{compute_flows(rows, {}, TF::Max, now, {}, usd, snap.series["total"]), false, usd};
    std::vector<std::string> texts;
    for (const Tile& t : flows_tiles(flows)) texts.push_back(t.value);
    EXPECT_EQ(texts, c.tiles);
    performance::ReportOptions options;
    snap.base_currency = usd;
    const auto card = performance::overview_window_summary(snap, performance::CacheHandle{}, rows, options,
                                                           core::theme::Theme{}, now);
    ASSERT_TRUE(card.metrics.net_contributions);
    // The card's figure is formatted with the same function as the tile and held against the Net
    // tile's text; the next check then compares the two unformatted values.
    EXPECT_EQ(money_text(*card.metrics.net_contributions, true, false, usd), c.tiles[2]);
    EXPECT_EQ(*card.metrics.net_contributions, core::perf_widgets::flow_totals(flows.months).net);
  }
}

// The date form of a start drops the time, while the seconds form keeps it: 5D from 10 June 15:00
// is 5 June 15:00. MAX has no start date, so callers must handle an empty optional.
TEST(PerformanceWidgets, WindowStartsAsDatesAndSeconds) {
  EXPECT_EQ(window_start_date(TF::Ytd, kNow), day(2024, 1, 1));
  EXPECT_EQ(window_start_date(TF::Month1, kNow), day(2024, 5, 10));
  EXPECT_EQ(window_start_date(TF::Max, kNow), std::nullopt);
  EXPECT_EQ(window_start_seconds(TF::Day5, kNow), secs(day(2024, 6, 5)) + 15 * 3600);
  // Unknown labels keep the kind's default.
  const WidgetTimeframes stored = {"6M", "bogus", "", "MAX"};
  EXPECT_EQ(timeframe_entry(stored, WidgetKind::Movers), TF::Month6);
  EXPECT_EQ(timeframe_entry(stored, WidgetKind::Flows), TF::Ytd);
  EXPECT_EQ(timeframe_entry(stored, WidgetKind::Trades), TF::Month3);
  EXPECT_EQ(timeframe_entry(stored, WidgetKind::Dividends), TF::Max);
}

// A return is the last close over the first, less one. Gainers run from the largest down and
// losers from the deepest loss up, and a return of exactly zero goes with the gainers, which is
// why BBB at 100 to 100 closes that list.
TEST(PerformanceWidgets, MoversSplitSortAndCut) {
  const core::Date first = day(2024, 6, 1);
  struct Case {
    const char* name;
    std::vector<state::HoldingRow> holdings;
    std::map<std::string, std::vector<double>> closes;
    std::vector<std::string> gainers, losers;
  };
  const std::vector<Case> cases = {
      {"four returns split at zero",
       {holding("a1", "s1", "AAA", "1"), holding("a1", "s2", "BBB", "1"), holding("a1", "s3", "CCC", "1"),
        holding("a1", "s4", "DDD", "1")},
       {{"s1", {100, 110}}, {"s2", {100, 100}}, {"s3", {100, 98}}, {"s4", {100, 70}}},
       {"AAA +10.0%", "BBB 0.0%"},
       {"DDD -30.0%", "CCC -2.0%"}},
      {"seven gainers keep five",
       {holding("a1", "s1", "A1", "1"), holding("a1", "s2", "A2", "1"), holding("a1", "s3", "A3", "1"),
        holding("a1", "s4", "A4", "1"), holding("a1", "s5", "A5", "1"), holding("a1", "s6", "A6", "1"),
        holding("a1", "s7", "A7", "1")},
       {{"s1", {100, 101}},
        {"s2", {100, 107}},
        {"s3", {100, 103}},
        {"s4", {100, 106}},
        {"s5", {100, 102}},
        {"s6", {100, 105}},
        {"s7", {100, 104}}},
       {"A2 +7.0%", "A4 +6.0%", "A6 +5.0%", "A7 +4.0%", "A3 +3.0%"},
       {}},
      {"a first close of 0, one point, no name, no history",
       {holding("a1", "s1", "ZERO", "1"), holding("a1", "s2", "ONE", "1"),
        holding("a1", "s3", "ANON", "1", std::nullopt), holding("a1", "s4", "NONE", "1"),
        holding("a1", "s5", "OK", "1")},
       {{"s1", {0, 5}}, {"s2", {5}}, {"s3", {100, 150}}, {"s5", {100, 90}}},
       {},
       {"OK -10.0%"}},
  };
  for (const Case& c : cases) {
    // No accounts are selected, so all holdings take part, and MAX keeps the full cached series:
    // the return then runs from the first listed close to the last. In the seven-gainer case A5 at
    // +2% and A1 at +1% fall past the limit of five.
    const MoversData m = compute_movers(cache_of(c.closes, first), TF::Max, c.holdings, {}, kNow);
    EXPECT_EQ(mover_texts(m.gainers), c.gainers) << c.name;
    EXPECT_EQ(mover_texts(m.losers), c.losers) << c.name;
  }
}

// One security held in two selected accounts makes one mover of 2 + 3 = 5 shares, so the gain is
// (150 - 50) * 5 = 500. The 100 shares in a3 are outside the selection; counting them would give
// 10,500.
TEST(PerformanceWidgets, MoversSumOneSecurityAcrossAccountsAndKeepTheWindow) {
  const state::SeriesCache cache = cache_of({{"s1", {50, 100, 120, 150}}}, day(2024, 6, 4));
  std::vector<state::HoldingRow> rows = {holding("a1", "s1", "NVDA", "2"), holding("a2", "s1", "NVDA", "3"),
                                         holding("a3", "s1", "NVDA", "100")};
  for (state::HoldingRow& r : rows) r.currency = core::Currency::EUR;
  const std::vector<std::string> selected = {"a1", "a2"};
  MoversData m = compute_movers(cache, TF::Max, rows, selected, kNow);
  ASSERT_EQ(m.gainers.size(), 1u);
  EXPECT_DOUBLE_EQ(m.gainers[0].value_change, (150 - 50) * 5.0);
  EXPECT_EQ(m.gainers[0].currency, core::Currency::EUR) << "the gain is in the prices' currency";
  // 5D from 5 June 15:00 keeps the points of the 6th and 7th only.
  m = compute_movers(cache, TF::Day5, rows, selected, kNow);
  ASSERT_EQ(m.gainers.size(), 1u);
  EXPECT_DOUBLE_EQ(m.gainers[0].window_return, 0.25);
}

// Prices that end months before the window: the empty body says so, and speaks of loading
// only while a held security's history is really on its way.
TEST(PerformanceWidgets, EmptyMoversSayLoadingOnlyWhileAHeldHistoryLoads) {
  const state::SeriesCache cache = cache_of({{"s1", {50, 60, 70}}}, day(2023, 12, 1));
  const std::vector<state::HoldingRow> rows = {holding("a1", "s1", "NVDA", "2"),
                                               holding("a2", "s2", "MSFT", "1")};
  struct Case {
    const char* name;
    std::set<std::string> loading;
    std::vector<std::string> selected;
    std::string_view text;
  };
  // In the last case s2 is held, but in a2 while a1 is selected, so its loading cannot fill this
  // list and the text must not promise that it will.
  const Case cases[] = {
      {"nothing loading", {}, {}, kNoMovers},
      {"a held security loading", {"s1"}, {}, kMoversLoading},
      {"a security nobody holds loading", {"s9"}, {}, kNoMovers},
      {"loading outside the selected account", {"s2"}, {"a1"}, kNoMovers},
  };
  for (const Case& c : cases) {
    const MoversData m = compute_movers(cache, TF::Month1, rows, c.selected, kNow, c.loading);
    EXPECT_TRUE(m.gainers.empty() && m.losers.empty()) << c.name;
    EXPECT_EQ(movers_empty_text(m), c.text) << c.name;
  }
  EXPECT_EQ(kNoMovers.find("loading"), std::string_view::npos);
}

// Income is counted by magnitude, whichever sign was stored, and interest counts along with
// dividends. Payers with equal sums are put in symbol order: AAA precedes BBB in February although
// BBB's row comes first. The row without a rate adds neither a payer nor a month.
TEST(PerformanceWidgets, DividendsByMonthPayerAndTrailingYear) {
  const std::vector<state::TransactionRow> rows = {
      row(T::Dividend, day(2024, 2, 5), "-10", "a1", "BBB"),
      row(T::Dividend, day(2024, 2, 9), "10", "a1", "AAA"),  // a negative stored amount counts the same
      row(T::Interest, day(2024, 4, 1), "-2.5", "a1", ""),
      row(T::Dividend, day(2024, 4, 2), std::nullopt, "a1", "CCC"),
      row(T::Dividend, day(2023, 9, 1), "-7", "a1", "OLD"),
      row(T::Dividend, day(2023, 5, 1), "-99", "a1", "OLDER"),  // beyond the trailing year
      row(T::Fee, day(2024, 3, 1), "5", "a1", "FEE"),
  };
  const DividendsResult r = compute_dividends(rows, {}, TF::Ytd, kNow);
  ASSERT_EQ(r.months.size(), 3u);
  EXPECT_EQ(r.months[0].payers, (std::vector<PayerIncome>{{"AAA", dec("10")}, {"BBB", dec("10")}}));
  EXPECT_EQ(r.months[0].total, dec("20"));
  // March has a fee but no income. It stays in the list with a zero total so that the months run
  // without a gap from February to April.
  EXPECT_TRUE(r.months[1].payers.empty());
  EXPECT_EQ(r.months[1].total, Decimal(0));
  EXPECT_EQ(r.months[2].payers, (std::vector<PayerIncome>{{"", dec("2.5")}}));
  EXPECT_EQ(r.top_payers,
            (std::vector<PayerIncome>{{"AAA", dec("10")}, {"BBB", dec("10")}, {"", dec("2.5")}}));
  EXPECT_EQ(r.window_total, dec("22.5"));
  // The trailing year is counted back from now and does not depend on the chosen timeframe: 22.5
  // from this year plus the 7 of September 2023, while the 99 of May 2023 is more than twelve
  // months back.
  EXPECT_EQ(r.trailing_12m_total, dec("29.5"));

  // A payment of 1 May lies outside 5D, so the window's months, payers and total are empty, yet
  // the trailing total still holds its 4.
  const std::vector<state::TransactionRow> old = {row(T::Dividend, day(2024, 5, 1), "-4", "a1", "X")};
  const DividendsResult none = compute_dividends(old, {}, TF::Day5, kNow);
  EXPECT_TRUE(none.months.empty());
  EXPECT_TRUE(none.top_payers.empty());
  EXPECT_EQ(none.window_total, Decimal(0));
  EXPECT_EQ(none.trailing_12m_total, dec("4"));
}

// In trade months the inflow side holds what was bought and the outflow side what was sold, both
// as magnitudes. Dividends, fees, transfers and buys without a rate stay out; the large 9999
// amounts would stand out in a total if one slipped in.
TEST(PerformanceWidgets, TradesTable) {
  const state::SeriesCache cache = cache_of({{"s-up", {40, 60}}, {"s-nan", {1, NAN}}}, day(2024, 6, 1));
  const std::vector<state::TransactionRow> rows = {
      row(T::Buy, day(2024, 3, 3), "1000", "a1", "UP", "s-up", "50"),
      row(T::Buy, day(2024, 5, 20), "500", "a1", "FREE", "s-up", "0"),
      row(T::Sell, day(2024, 5, 10), "-300", "a1", "NAN", "s-nan", "2"),
      row(T::Dividend, day(2024, 4, 1), "-9999", "a1", "DIV"),
      row(T::Fee, day(2024, 4, 1), "9999", "a1", "FEE"),
      row(T::Transfer, day(2024, 4, 1), "-9999", "a1", "XFER"),
      row(T::Buy, day(2024, 4, 1), std::nullopt, "a1", "NORATE"),
      row(T::Buy, day(2023, 12, 31), "7", "a1", "EVE"),  // the day before YTD
      row(T::Buy, day(2024, 1, 1), "8", "a1", "FIRST"),  // on its first day
  };
  const auto months = compute_trade_months(rows, {}, TF::Ytd, kNow);
  EXPECT_EQ(month_texts(months), (std::vector<std::string>{"2024-1 8/0", "2024-2 0/0", "2024-3 1000/0",
                                                           "2024-4 0/0", "2024-5 500/300"}));
  const FlowsData data{months, false, core::Currency::USD};
  const std::vector<Tile> tiles = trades_tiles(data);
  // Bought is 8 + 1000 + 500 = 1,508 and Sold is 300, so Net is 1,208. The first two tiles carry
  // no sign; the Net has one and takes its colour from it.
  EXPECT_EQ(tiles[0].value, "$1,508.00");
  EXPECT_EQ(tiles[1].value, "$300.00");
  EXPECT_EQ(tiles[2].value, "+$1,208.00");
  EXPECT_EQ(tiles[2].colour, core::theme::ThemeToken::TextPositive);

  const auto trades = compute_trades(cache, TF::Ytd, rows, {}, kNow);
  // Trades are listed by falling amount, not by date: 1000, 500, 300, 8. The first compares its
  // price of 50 with the latest close of 60, hence +20%. Under MAX the purchase of 7 from the day
  // before the year joins as the fifth.
  ASSERT_EQ(trades.size(), 4u);
  EXPECT_EQ(trades[0].symbol, "UP");
  EXPECT_EQ(since_text(trades[0].since), "+20.0% since");
  EXPECT_EQ(trades[1].symbol, "FREE");
  EXPECT_EQ(since_text(trades[1].since), "—") << "price 0";
  EXPECT_EQ(trades[2].symbol, "NAN");
  EXPECT_FALSE(trades[2].since.has_value()) << "a close that is not finite";
  EXPECT_FALSE(trades[2].is_buy);
  EXPECT_EQ(trades[2].amount, dec("300")) << "a magnitude";
  EXPECT_EQ(trades[3].symbol, "FIRST");
  EXPECT_EQ(compute_trades(cache, TF::Max, rows, {}, kNow).size(), 5u);

  // A sell stored either way counts the same; nets below, at and above zero.
  struct NetCase {
    std::vector<state::TransactionRow> rows;
    const char* net;
    core::theme::ThemeToken colour;
  };
  // Net is bought less sold after signs are removed: 100 less 400 gives -300 for a sell stored as
  // -400, and a sell stored as +100 cancels a buy of 100. A buy stored as -100 still counts as 100
  // bought.
  const std::vector<NetCase> nets = {
      {{row(T::Buy, day(2024, 3, 1), "100"), row(T::Sell, day(2024, 3, 2), "-400")},
       "-$300.00",
       core::theme::ThemeToken::TextNegative},
      {{row(T::Buy, day(2024, 3, 1), "100"), row(T::Sell, day(2024, 3, 2), "100")},
       "$0.00",
       core::theme::ThemeToken::TextSecondary},
      {{row(T::Buy, day(2024, 3, 1), "-100")}, "+$100.00", core::theme::ThemeToken::TextPositive},
  };
  for (const NetCase& c : nets) {
    const Tile net = trades_tiles({compute_trade_months(c.rows, {}, TF::Ytd, kNow)})[2];
    EXPECT_EQ(net.value, c.net);
    EXPECT_EQ(net.colour, c.colour) << c.net;
  }
}

// Bought at 50 before a 2:1 split, the cached close at 30 in today's shares: +20 % since,
// not −40 %. A split before the trade, or of another security, changes nothing.
TEST(PerformanceWidgets, ATradesReturnSinceRunsAcrossTheSplitsAfterIt) {
  const state::SeriesCache cache = cache_of({{"s", {20, 30}}, {"o", {55}}}, day(2024, 6, 1));
  // A split row carries its ratio in the quantity field and has no base amount. It adjusts the
  // prices of earlier trades without being listed as a trade itself.
  auto split = [](core::Date d, const char* security, const char* ratio) {
    state::TransactionRow r = row(T::Split, d, std::nullopt, "a1", "", security);
    r.quantity = dec(ratio);
    return r;
  };
  const std::vector<state::TransactionRow> rows = {
      split(day(2024, 5, 1), "s", "2"),
      split(day(2024, 4, 1), "o", "3"),
      split(day(2024, 1, 5), "s", "3"),
      row(T::Buy, day(2024, 3, 3), "1000", "a1", "S", "s", "50"),
      row(T::Sell, day(2024, 5, 1), "900", "a1", "SAMEDAY", "s", "25"),
      row(T::Buy, day(2024, 4, 2), "800", "a1", "O", "o", "50"),
  };
  // The buy at 50 is divided by the later 2:1 split to 25, and 30 / 25 is +20%; the 3:1 split of
  // January came before it and is left out. The sell on the split's own day is already priced at
  // 25, so dividing again would be wrong. O's split was the day before its buy, so 55 / 50 gives
  // +10%.
  const auto trades = compute_trades(cache, TF::Max, rows, {}, kNow);
  ASSERT_EQ(trades.size(), 3u);
  EXPECT_EQ(trades[0].symbol, "S");
  EXPECT_EQ(since_text(trades[0].since), "+20.0% since");
  EXPECT_EQ(trades[1].symbol, "SAMEDAY");
  EXPECT_EQ(since_text(trades[1].since), "+20.0% since") << "traded in the new shares";
  EXPECT_EQ(trades[2].symbol, "O");
  EXPECT_EQ(since_text(trades[2].since), "+10.0% since");
}

// The ten equal amounts of 5000 come last in the rows but first in the result, in their own row
// order, so the sort must be stable. Ninety places remain for T0, worth 1000, down to T89, worth
// 911. The null cache shows that trades are listed without any closes.
TEST(PerformanceWidgets, TradesKeepTheHundredLargestTiesInRowOrder) {
  std::vector<state::TransactionRow> rows;
  for (int i = 0; i < 150; ++i) {
    const std::string symbol = "T" + std::to_string(i);
    rows.push_back(row(T::Buy, day(2024, 3, 1), "1", "a1", "", "", "1"));
    rows.back().symbol = symbol;
    rows.back().amount_in_base = Decimal(i < 140 ? 1000 - i : 5000);  // the last ten tie
  }
  const auto trades = compute_trades(nullptr, TF::Max, rows, {}, kNow);
  ASSERT_EQ(trades.size(), kMaxTrades);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(trades[i].symbol, "T" + std::to_string(140 + i));
  EXPECT_EQ(trades[10].symbol, "T0");
  EXPECT_EQ(trades.back().symbol, "T89");
}

// Month numbers outside 1 to 12 read as December, so 0 and 13 give a label and no read past the
// names. In the chart, a row dated October 2024 counts although it lies after kNow: the window
// bounds the start and not the end.
TEST(PerformanceWidgets, ChartMonthsAndLabels) {
  struct Case {
    int32_t year;
    uint32_t month;
    const char* label;
  };
  // The whole year: "Dec 9" would read as a day.
  for (const Case& c : std::vector<Case>{{2009, 12, "Dec 2009"},
                                         {2024, 1, "Jan 2024"},
                                         {2005, 1, "Jan 2005"},
                                         {2024, 3, "Mar 2024"},
                                         {2024, 0, "Dec 2024"},
                                         {2024, 13, "Dec 2024"}})
    EXPECT_EQ(month_label(c.year, c.month), c.label);

  // Twelve months from November to October, gaps filled.
  const std::vector<state::TransactionRow> rows = {row(T::Buy, day(2023, 11, 5), "10"),
                                                   row(T::Sell, day(2024, 10, 5), "-4")};
  const FlowsData data{compute_trade_months(rows, {}, TF::Max, kNow), false, core::Currency::EUR};
  const charts::ColumnChart chart = trades_chart(data);
  ASSERT_EQ(chart.groups.size(), 12u);
  EXPECT_EQ(chart.groups.front().label, "Nov 2023");
  EXPECT_EQ(chart.groups.back().label, "Oct 2024");
  // Sold amounts are negated to draw below the axis, so a month without sales holds -0.0. It
  // compares equal to 0.0, and the literal simply mirrors the negation.
  EXPECT_EQ(chart.groups.front().values, (std::vector<std::optional<double>>{10.0, -0.0}));
  EXPECT_EQ(chart.groups.back().values, (std::vector<std::optional<double>>{0.0, -4.0}));
  EXPECT_EQ(chart.series, (std::vector<std::string>{"Bought", "Sold"}));
  EXPECT_EQ(chart.kind, charts::ChartValueKind::money(core::Currency::EUR));
  // Transfers as the flows chart shows them: withdrawals below the axis.
  const std::vector<state::TransactionRow> out = {row(T::Transfer, day(2024, 2, 1), "25")};
  // A transfer of +25 is a withdrawal. FlowsData keeps it as a positive outflow, and the chart
  // alone turns it into -25.
  const FlowsData flows{compute_flows(out, {}, TF::Max, kNow, {}, core::Currency::USD)};
  EXPECT_EQ(flows_chart(flows).groups[0].values, (std::vector<std::optional<double>>{0.0, -25.0}));
}

// The second argument of money_text asks for a sign: without it -1234.5 reads as a plain
// $1,234.50, and zero has no sign either way. The number of decimals follows the currency, so yen
// shows none.
TEST(PerformanceWidgets, MoneyTextsTilesAndMasks) {
  HiddenFlag hidden;
  const auto usd = core::Currency::USD;
  EXPECT_EQ(money_text(dec("-1234.5"), true, false, usd), "-$1,234.50");
  EXPECT_EQ(money_text(dec("-1234.5"), false, false, usd), "$1,234.50");
  EXPECT_EQ(money_text(dec("0"), true, false, usd), "$0.00");
  EXPECT_EQ(money_text(dec("12"), true, true, usd), "+$12.00") << "masked only while amounts are hidden";
  EXPECT_EQ(money_text(dec("1234"), false, false, core::Currency::JPY), "¥1,234");

  const FlowsData flows{{{2024, 3, dec("1000"), dec("0")}}, false, usd};
  std::vector<Tile> tiles = flows_tiles(flows);
  EXPECT_EQ(tiles[0].value, "+$1,000.00");
  EXPECT_EQ(tiles[1].value, "$0.00");
  EXPECT_EQ(tiles[2].value, "+$1,000.00");
  const FlowsData out{{{2024, 3, dec("10"), dec("30")}}, false, usd};
  tiles = flows_tiles(out);
  EXPECT_EQ(tiles[1].value, "-$30.00");
  EXPECT_EQ(tiles[2].value, "-$20.00");
  EXPECT_EQ(tiles[2].colour, core::theme::ThemeToken::TextNegative);

  DividendsData div{{}, {}, dec("-15"), dec("40"), false, usd};
  EXPECT_EQ(dividends_tiles(div)[0].value, "$15.00") << "tiles never carry a sign";

  // Masking needs two things together: the installed flag and the widget's own hidden value. That
  // is why the amount passed with true above is still readable, and why the trade amount passed
  // with false below shows $5.00 while the flag is on.
  hidden.flag.set(true);
  div.amounts_hidden = true;
  for (const Tile& t : dividends_tiles(div)) EXPECT_EQ(t.value, "•••••");
  // The net here is 1 - 2 = -1. The digits are masked, but the colour is still chosen from the
  // real value.
  const FlowsData hidden_flows{{{2024, 3, dec("1"), dec("2")}}, true, usd};
  const std::vector<Tile> masked = trades_tiles(hidden_flows);
  EXPECT_EQ(masked[2].value, "•••••");
  EXPECT_EQ(masked[2].colour, core::theme::ThemeToken::TextNegative) << "the Net keeps its sign's colour";
  EXPECT_EQ(trade_amount_text(dec("5"), true, usd), "•••••");
  EXPECT_EQ(trade_amount_text(dec("5"), false, usd), "$5.00");
  EXPECT_EQ(mover_gain_text(12.4, true, usd), "•••••");
}

TEST(PerformanceWidgets, MoverTextsAndBars) {
  // The return is positive while the gain is negative on purpose: it shows that the headline and
  // percent take their sign from the return, and the gain text takes its sign from the gain.
  const Mover nvda{"NVDA", 0.1234, -87.4, core::Currency::USD};
  EXPECT_EQ(mover_headline(&nvda), "NVDA +12.3%");
  EXPECT_EQ(mover_headline(nullptr), "—");
  const Mover down{"X", -0.05, 1};
  EXPECT_EQ(mover_headline(&down), "X -5.0%");
  // The list gives the percent's sign, the gain its own.
  EXPECT_EQ(mover_percent_text(nvda.window_return, true), "+12.3%");
  EXPECT_EQ(mover_gain_text(nvda.value_change, false, nvda.currency), "-$87");
  // The gain in the mover's own currency.
  struct Gain {
    double gain;
    core::Currency currency;
    const char* text;
  };
  // Gains are rounded to whole units with halves to even, so 2.5 reads as 2. The sign stands
  // before the currency mark, also where that mark is a prefix with a space, as for CHF, and pence
  // take a suffix.
  const Gain gains[] = {
      {1234.6, core::Currency::USD, "+$1,235"},  {2.5, core::Currency::USD, "+$2"},  // halves to even
      {-87.4, core::Currency::EUR, "-\u20ac87"}, {1234.6, core::Currency::JPY, "+\u00a51,235"},
      {10, core::Currency::CHF, "+CHF 10"},      {-3, core::Currency::GBX, "-3p"},
      {3, core::Currency::GBP, "+\u00a33"},      {-1234567, core::Currency::USD, "-$1,234,567"},
  };
  for (const Gain& g : gains) EXPECT_EQ(mover_gain_text(g.gain, false, g.currency), g.text) << g.gain;
  EXPECT_EQ(mover_percent_text(-0.05, false), "-5.0%");
  EXPECT_EQ(mover_percent_text(0.0, true), "0.0%");
  EXPECT_EQ(mover_percent_text(-0.0004, false), "0.0%");
  // A mover that moved nothing is neither a gain nor a loss.
  EXPECT_EQ(mover_gain_text(0.4, false, core::Currency::USD), "$0");
  EXPECT_EQ(mover_gain_text(-0.4, false, core::Currency::EUR), "\u20ac0");
  EXPECT_EQ(mover_tone(0.0, true), core::theme::ThemeToken::TextSecondary);
  // The tone follows the percent as shown, to one decimal: -0.0004 is -0.04%, which reads 0.0% and
  // is therefore neutral, even though the mover was listed among the losers.
  EXPECT_EQ(mover_tone(-0.0004, false), core::theme::ThemeToken::TextSecondary);
  EXPECT_EQ(mover_tone(0.004, true), core::theme::ThemeToken::TextPositive);
  EXPECT_EQ(mover_tone(-0.05, false), core::theme::ThemeToken::TextNegative);

  const std::vector<Mover> list = {{"A", 0.20, 0}, {"B", 0.004, 0}, {"C", NAN, 0}};
  // The scale is the largest finite return of the list; the NaN entry is skipped, since otherwise
  // it could spoil the maximum and with it the widths of the other bars.
  const double scale = bar_scale(list);
  EXPECT_DOUBLE_EQ(scale, 0.20);
  EXPECT_DOUBLE_EQ(bar_fraction(0.20, scale), 1.0);
  // 0.004 / 0.20 would be 0.02, which is raised to the minimum of 0.05 so that a bar stays
  // visible. The same minimum answers a scale of 0, where the division has no meaning.
  EXPECT_DOUBLE_EQ(bar_fraction(0.004, scale), 0.05);
  EXPECT_DOUBLE_EQ(bar_fraction(0.0, 0.0), 0.05);
  EXPECT_DOUBLE_EQ(bar_scale({}), 0.0);
  // The red, green and blue parts pass through unchanged; the alpha alone drops, from 255 to 89.
  EXPECT_EQ(bar_fill_colour({10, 20, 30, 255}), (core::theme::Color{10, 20, 30, 89}));

  EXPECT_EQ(movers_tiles({{nvda}, {}})[1].value, "—");
  EXPECT_EQ(section_header_text("Top payers"), "TOP PAYERS");
  // The sharp s becomes two letters, so the header is converted as Unicode text and may grow
  // longer; a byte-by-byte conversion could not do this.
  EXPECT_EQ(section_header_text("straße"), "STRASSE");
  EXPECT_EQ(trade_date_text(day(2024, 3, 5)), "Mar 5, 2024");
  EXPECT_EQ(since_text(-0.04), "-4.0% since");
  EXPECT_EQ(since_text(0.0), "0.0% since");
  // A return that reads zero has no sign and the neutral colour, whichever way it rounded.
  const struct {
    std::optional<double> since;
    const char* text;
    core::theme::ThemeToken tone;
  } returns[] = {{0.0, "0.0% since", core::theme::ThemeToken::TextSecondary},
                 {-0.0004, "0.0% since", core::theme::ThemeToken::TextSecondary},
                 {0.0004, "0.0% since", core::theme::ThemeToken::TextSecondary},
                 {0.0006, "+0.1% since", core::theme::ThemeToken::TextPositive},
                 {-0.0006, "-0.1% since", core::theme::ThemeToken::TextNegative},
                 {std::nullopt, "\u2014", core::theme::ThemeToken::TextTertiary}};
  for (const auto& r : returns) {
    EXPECT_EQ(since_text(r.since), r.text);
    EXPECT_EQ(trade_since_style(r.since).color, theme::color(r.tone)) << r.text;
  }
  EXPECT_EQ(trade_side_text(false), "SELL");
}

// The strip over signals of its own, a manual clock and a recording writer.
class PerformanceWidgetStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime takes its time from this clock, so delayed work runs when a test advances it and
    // no test has to sleep.
    clock = std::make_shared<data::ManualClock>(sys_days(day(2024, 6, 10)) + hours(15));
    data::RuntimeOptions options;
    options.workers = 1;
    options.clock = clock;
    runtime = data::Runtime::create(std::move(options)).value();
    scope = reactive::Scope::root().child();
    // The signals are created inside the fixture's scope so that disposing it in TearDown releases
    // them, together with the effects and memos the tests add to it.
    scope.run([&] {
      using reactive::create_signal;
      in.selected = create_signal(uint32_t{0});
      // Order is movers, flows, trades, dividends. The four labels equal the widgets' defaults, so
      // a test sees a change as one entry differing from them.
      in.timeframes = create_signal(WidgetTimeframes{"1M", "YTD", "3M", "1Y"});
      in.transactions = create_signal(state::TransactionRows{});
      in.holdings = create_signal(state::HoldingRows());
      in.selected_accounts = create_signal(std::vector<std::string>{});
      in.cache = create_signal(state::SeriesCache());
      in.amounts_hidden = create_signal(false);
      in.trades_chart = create_signal(false);
      in.base_currency = create_signal(core::Currency::USD);
      in.card_height = create_signal(300.0);
    });
    in.writer = [this](const std::string& key, const std::string& value) {
      written.emplace_back(key, value);
    };
    // The widgets' present is fixed at kNow and is separate from the manual clock: advancing the
    // clock fires timers without shifting the windows.
    in.now = [] { return kNow; };
    HistoryRequester requester;
    requester.runtime = runtime->handle();
    // The counter sits behind a shared pointer because in.history hands out copies of the
    // requester, and these must share one generation.
    requester.generation = std::make_shared<std::atomic<uint64_t>>(0);
    // In place of a download, the items asked for are recorded; the two instants of the range are
    // ignored. The callback holds the fixture's address, so it must not run after the fixture is
    // gone.
    requester.fetch = std::make_shared<const HistoryFetch>(
        [this](HistoryItems items, core::Instant, core::Instant) { asked.push_back(std::move(items)); });
    in.history = [requester] { return requester; };
  }
  void TearDown() override {
    // The scope goes first, so the effects and memos are stopped while the runtime they were given
    // still runs.
    scope.dispose();
    runtime->shutdown();
  }

  std::shared_ptr<data::ManualClock> clock;
  std::unique_ptr<data::Runtime> runtime;
  reactive::Scope scope;
  WidgetInputs in;
  std::vector<std::pair<std::string, std::string>> written;
  std::vector<HistoryItems> asked;
};

TEST_F(PerformanceWidgetStrip, SelectionAndTimeframesAreStoredOnChangeOnly) {
  // The effect's first run takes the present selection as its baseline and writes nothing;
  // otherwise opening the page would store a value nobody chose.
  scope.run([&] { persist_selected_widget(in); });
  EXPECT_TRUE(written.empty()) << "building writes nothing";
  select_widget(in, 1);
  EXPECT_EQ(selected_description(in), "Money put in and taken out, as Net Contributions counts it");
  // The timeframe applies to the selected widget, so index 1 must be chosen first for the flows
  // entry to change. The four timeframes are stored together as one JSON object with its keys in
  // alphabetical order, unlike the widget order of the signal.
  set_widget_timeframe(in, TF::Month6);
  EXPECT_EQ(in.timeframes.get_untracked(), (WidgetTimeframes{"1M", "6M", "3M", "1Y"}));
  EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{
                         {"performance.widget_selected", "flows"},
                         {"performance.widget_timeframes",
                          R"({"dividends":"1Y","flows":"6M","movers":"1M","trades":"3M"})"}}));
  select_widget(in, 7);
  EXPECT_EQ(in.selected.get_untracked(), 1u) << "an index past the end is ignored";
}

TEST(PerformanceWidgets, StartUpReadsBackWhatTheStripWrites) {
  for (uint32_t i = 0; i < kWidgetCount; ++i)
    EXPECT_EQ(startup::performance_widget_index(widget_id(widget_kind(i))), i);
  for (size_t t = 0; t < kTimeframeCount; ++t) {
    WidgetTimeframes chosen = {"1M", "YTD", "3M", "1Y"};
    // The position cycles with t, so the labels are spread over the four widgets while each is
    // still tried once; t = 5, for example, goes to entry 1. Writer and reader live in different
    // modules and must agree on each label.
    chosen[t % kWidgetCount] = std::string(timeframe_label(static_cast<TF>(t)));
    EXPECT_EQ(startup::performance_widget_timeframes(timeframes_json(chosen)), chosen) << t;
  }
  // An entry the reader would refuse is written as its widget's default.
  EXPECT_EQ(startup::performance_widget_timeframes(timeframes_json({"2W", "YTD", "3M", "1Y"})),
            (WidgetTimeframes{"1M", "YTD", "3M", "1Y"}));
}

TEST_F(PerformanceWidgetStrip, TradesViewIsStoredWhenItChanges) {
  // The view is declared outside the scope's lambda so the test can set it later, but the signal
  // itself is created inside, where the fixture's scope owns it. Index 0 is the table and 1 the
  // chart.
  reactive::Signal<size_t> view;
  scope.run([&] {
    view = reactive::create_signal(size_t{0});
    persist_trades_view(in, view);
  });
  view.set(1);
  view.set(0);
  EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{
                         {"performance.trades_view", "chart"}, {"performance.trades_view", "table"}}));
  EXPECT_FALSE(in.trades_chart.get_untracked());
  // A view that agrees with the page's flag writes nothing.
  in.trades_chart.set(true);
  view.set(1);
  EXPECT_EQ(written.size(), 2u);
}

TEST_F(PerformanceWidgetStrip, MemosStopWithTheirScopeAndPublishOnlyChanges) {
  // The memo and its effect live in a child scope that can be disposed alone, while the input
  // signals belong to the parent and can still be set afterwards.
  const reactive::Scope host = scope.child();
  int runs = 0;
  host.run([&] {
    const auto memo = flows_memo(in);
    reactive::create_effect([memo, &runs] {
      (void)memo.get();
      ++runs;
    });
  });
  EXPECT_EQ(runs, 1);
  // The memo recomputes when the rows change but passes on a result only if it differs. A buy
  // leaves the flow months empty as before, so the effect does not run again; the transfer after
  // it adds a month and does.
  in.transactions.set({row(T::Buy, day(2024, 3, 1), "5")});
  EXPECT_EQ(runs, 1) << "a trade leaves the flows as they were";
  in.transactions.set({row(T::Transfer, day(2024, 3, 1), "5")});
  EXPECT_EQ(runs, 2);
  host.dispose();
  in.transactions.set({});
  EXPECT_EQ(runs, 2) << "a disposed host's memos stop";
}

TEST_F(PerformanceWidgetStrip, MissingHistoryIsAskedOnceForTheLatestHoldings) {
  // The request waits a while after the holdings change. The steps of the clock pin that wait
  // down: it must be longer than 100 ms, or the first change would be asked for alone, and no
  // longer than 200 ms.
  scope.run([&] { request_missing_history(in); });
  clock->advance(milliseconds(200));
  EXPECT_TRUE(asked.empty()) << "nothing held";
  in.holdings.set({holding("a1", "s1", "AAA", "1"), holding("a2", "s1", "AAA", "2")});
  clock->advance(milliseconds(100));
  in.holdings.set({holding("a1", "s1", "AAA", "1"), holding("a2", "s1", "AAA", "2"),
                   holding("a2", "s2", "BBB", "1"), holding("a2", "s3", "NONAME", "1", std::nullopt)});
  clock->advance(milliseconds(200));
  ASSERT_EQ(asked.size(), 1u);
  // One request covers both changes and uses the latest holdings. The security s1 is held in two
  // accounts but asked for once, and the holding without a name is left out.
  EXPECT_EQ(asked[0], (HistoryItems{{"s1", "AAA"}, {"s2", "BBB"}}));
  // Cached securities are not asked for again.
  in.cache.set(cache_of({{"s1", {1, 2}}, {"s2", {1, 2}}}, day(2024, 6, 1)));
  clock->advance(milliseconds(200));
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace performance_widgets_test
}  // namespace
}  // namespace vek::app::performance::widgets
