/*
 * Drives the security page's price chart, the drawer's chart and the animated price headline
 * through reactive signals, and checks what they publish. A test writes an input, the installed
 * effect reruns and stores a new chart specification, and the test reads it without subscribing.
 * Signals and effects live in a scope, whose disposal ends them. The headline fixture copies
 * animated values into plain members and moves time by ticks. Helpers for ranges, percentages and
 * the choice between quote and last bar are called directly with tables of cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/charts/column_chart.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/price_chart.h"
#include "app/logic/pages/security/price_headline.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::security {
namespace {

using core::Decimal;
using namespace std::chrono;
using K = core::TransactionKind;
using T = core::theme::ThemeToken;

// text must be a valid decimal, as the result is unwrapped without a check. Going through text
// keeps values such as 0.00025 exact, which the rounding test depends on.
Decimal dec(const char* text) { return Decimal::parse(text).value(); }
core::Date ymd(int y, unsigned m, unsigned d) { return core::Date{year{y}, month{m}, day{d}}; }

// Daily bars from `first`, closing at 100 + i.
std::vector<core::PriceBar> daily_bars(core::Date first, int count) {
  std::vector<core::PriceBar> bars;
  for (int i = 0; i < count; ++i) {
    core::PriceBar bar;
    // Bars are stamped at midnight UTC, the same time of day that range_cutoff gives, so a bar on
    // the cutoff day is not earlier than the cutoff.
    bar.ts = core::Instant(sys_days(first) + days(i));
    bar.close = Decimal(100 + i);
    bars.push_back(bar);
  }
  return bars;
}

// Without a second argument the quote gets a default instant, which is enough where there is no
// bar to compare its age with.
core::Quote quote_of(const char* last, core::Instant at = {}) {
  core::Quote q;
  q.ts = at;
  q.last = dec(last);
  return q;
}

core::PriceBar bar_on(core::Date date, const char* close) {
  core::PriceBar bar;
  bar.ts = core::Instant(sys_days(date));
  bar.close = dec(close);
  return bar;
}

// The pin tests vary id, security, kind and date; the account and the amounts are the same for
// every row.
state::TransactionRow row(std::string id, std::string security, K kind, core::Date date) {
  state::TransactionRow r;
  r.id = std::move(id);
  r.account_id = "acct-1";
  r.security_id = std::move(security);
  r.kind = kind;
  r.trade_date = date;
  r.quantity = Decimal(10);
  r.price = Decimal(5);
  r.amount = Decimal(-50);
  return r;
}

// The drawer's counterpart of row(): the drawer takes core transactions grouped by account, and
// not the page's flat rows.
core::Transaction trade(std::string id, K kind, core::Date date) {
  core::Transaction t;
  t.id = core::TransactionId(std::move(id));
  t.security_id = core::SecurityId("sec-ACME");
  t.kind = kind;
  t.trade_date = date;
  t.quantity = Decimal(3);
  t.amount = core::Money{Decimal(30), core::Currency::USD};
  return t;
}

// Keeps the order of the pins, so comparing the result checks sorting as well as selection.
std::vector<std::string> pin_ids(const charts::ChartSpec& spec) {
  std::vector<std::string> out;
  for (const charts::EventPin& p : spec.pins) out.push_back(p.source_id);
  return out;
}

// A specification that shows a text may have no series; it counts as 0 points, and front() is not
// called on an empty list.
size_t point_count(const charts::ChartSpec& spec) {
  return spec.series.empty() ? 0 : spec.series.front().points->size();
}

// Holds the page chart's inputs and its output signal. Inputs that a test leaves alone describe a
// page with ACME selected, markers on, a one-year range and no research loaded. Tests compare
// differences of writes and not its absolute value, since setting up may already have raised it.
class PriceChartTest : public ::testing::Test {
 public:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    today = ymd(2024, 2, 29);
    scope.run([&] {
      in.detail = reactive::create_signal(std::shared_ptr<const state::SecurityResearch>());
      in.range = reactive::create_signal(PriceChartRange::OneYear);
      in.selected = reactive::create_signal(
          std::optional<state::RecentSecurity>(state::RecentSecurity{"ACME", "Acme", std::nullopt}));
      in.transactions = reactive::create_signal(state::TransactionRows());
      in.security_id = reactive::create_signal(std::optional<std::string>("sec-ACME"));
      in.trade_markers = reactive::create_signal(true);
      in.network_state = reactive::create_signal(uint8_t{0});
      in.securities = reactive::create_signal(std::vector<core::Security>());
      in.base_currency = reactive::create_signal(core::Currency::USD);
      // The date is read through this callable and is not a signal: changing the member does not
      // redraw the chart, so a test sets it before the write that triggers a run.
      in.today = [this] { return today; };
      spec = reactive::create_signal(std::make_shared<const charts::ChartSpec>(text_spec(kNoPriceHistory)));
      // The inputs and spec must all exist by now, since the refresh is handed both.
      price_chart_refresh(in, spec);
      reactive::create_effect([this] {
        spec.track();
        ++writes;
      });
    });
  }
  // PageChartCases calls this itself between cases, and the framework calls it once more at the
  // end for the last scope.
  void TearDown() override { scope.dispose(); }

  // Publishes a new research object on each call. Its overview names ACME, matching the selection,
  // and gives EUR, which differs from the USD base currency, so a test can tell the two sources
  // apart.
  void load(std::vector<core::PriceBar> bars, bool pending = false) {
    auto r = std::make_shared<state::SecurityResearch>();
    r->overview = core::CompanyOverview{};
    r->overview->symbol = "ACME";
    r->overview->currency = core::Currency::EUR;
    r->prices = std::move(bars);
    r->prices_pending = pending;
    in.detail.set(r);
  }
  // Reads without subscribing. The reference points into the stored specification and must not be
  // used after a later write to an input, which may replace that specification.
  const charts::ChartSpec& now() const { return *spec.get_untracked(); }

  reactive::Scope scope;
  core::Date today;  // 29 February 2024, the newest of 60 daily bars from 1 January
  PriceChartInputs in;
  SpecSignal spec;
  int writes = 0;
};

TEST_F(PriceChartTest, PageChartCases) {
  const core::Date first = ymd(2024, 1, 1);
  struct Case {
    const char* name;
    std::function<void(PriceChartTest&)> setup;
    // Absent means that a chart is drawn; otherwise this is the text shown in its place.
    std::optional<std::string> empty_text;
    size_t points;
    std::vector<std::string> pins;
  };
  const std::vector<Case> cases = {
      {"no research", [](PriceChartTest&) {}, std::string(kNoPriceHistory), 0, {}},
      {"no research offline",
       [](PriceChartTest& t) { t.in.network_state.set(kOffline); },
       std::string(kPriceHistoryOffline),
       0,
       {}},
      {"loading", [&](PriceChartTest& t) { t.load({}, true); }, std::string(kLoadingPriceHistory), 0, {}},
      {"one bar",
       [&](PriceChartTest& t) { t.load(daily_bars(first, 1)); },
       std::string(kNoPriceHistory),
       0,
       {}},
      // The history is there, only not in the window: the text says the range is too short.
      {"a range leaving no bar, offline",
       [&](PriceChartTest& t) {
         // Bars exist, but both lie before 29 January, the start of the month. Being offline does
         // not win over the text about the range.
         t.in.network_state.set(kOffline);
         t.in.range.set(PriceChartRange::OneMonth);
         t.load({bar_on(ymd(2020, 1, 1), "1"), bar_on(ymd(2024, 1, 1), "2")});
       },
       "Not enough data for 1M. Try a longer range.",
       0,
       {}},
      // 60 daily bars to today, 29 February: a month back is 29 January, day 28, kept.
      {"1M keeps the bar on its first day",
       [&](PriceChartTest& t) {
         // Bars 28 to 59 remain, which makes 32; a cutoff that excluded its own day would give 31.
         t.in.range.set(PriceChartRange::OneMonth);
         t.load(daily_bars(first, 60));
       },
       std::nullopt,
       32,
       {}},
      // A year back from today, as every 1Y runs, not from the stale last bar.
      {"a stale security's year holds none of its bars",
       [&](PriceChartTest& t) { t.load(daily_bars(ymd(2015, 1, 1), 800)); },
       "Not enough data for 1Y. Try a longer range.",
       0,
       {}},
      {"a stale security's year keeps its bars from the day a year back",
       [&](PriceChartTest& t) {
         // A year before this date is 29 January 2024, again bar 28, so 32 bars remain. The date
         // is set before load(), whose write starts the run that reads it.
         t.today = ymd(2025, 1, 29);
         t.load(daily_bars(first, 60));
       },
       std::nullopt,
       32,
       {}},
      {"MAX pins a trade before the first bar",
       [&](PriceChartTest& t) {
         // MAX has no cutoff, so the trade of June 2023 is kept although the bars begin in January
         // 2024.
         t.in.range.set(PriceChartRange::Max);
         t.in.transactions.set({row("t1", "sec-ACME", K::Buy, ymd(2023, 6, 1))});
         t.load(daily_bars(first, 10));
       },
       std::nullopt,
       10,
       {"t1"}},
      {"events off",
       [&](PriceChartTest& t) {
         t.in.trade_markers.set(false);
         t.in.transactions.set({row("t1", "sec-ACME", K::Buy, ymd(2024, 1, 2))});
         t.load(daily_bars(first, 10));
       },
       std::nullopt,
       10,
       {}},
      {"an id differing in case gives no pins",
       [&](PriceChartTest& t) {
         t.in.transactions.set({row("t1", "sec-acme", K::Buy, ymd(2024, 1, 2))});
         t.load(daily_bars(first, 10));
       },
       std::nullopt,
       10,
       {}},
      {"sorted, in range, buy on a dividend day dropped, splits and fees never",
       [&](PriceChartTest& t) {
         // With the month starting on 29 January, old falls out. reinvest shares 10 February with
         // div and yields to it, while b1 and b2 share a day without a dividend and both stay, in
         // their given order. late comes first in the input and last in the result.
         t.in.range.set(PriceChartRange::OneMonth);
         t.in.transactions.set({row("late", "sec-ACME", K::Sell, ymd(2024, 2, 20)),
                                row("old", "sec-ACME", K::Buy, ymd(2023, 1, 1)),
                                row("reinvest", "sec-ACME", K::Buy, ymd(2024, 2, 10)),
                                row("div", "sec-ACME", K::Dividend, ymd(2024, 2, 10)),
                                row("split", "sec-ACME", K::Split, ymd(2024, 2, 11)),
                                row("fee", "sec-ACME", K::Fee, ymd(2024, 2, 11)),
                                row("b1", "sec-ACME", K::Buy, ymd(2024, 2, 12)),
                                row("b2", "sec-ACME", K::Buy, ymd(2024, 2, 12))});
         t.load(daily_bars(first, 60));
       },
       std::nullopt,
       32,
       {"div", "b1", "b2", "late"}},
  };
  for (const Case& c : cases) {
    // Each case starts from newly built signals and the default date; otherwise a changed date or
    // the offline state would carry over into the next one.
    TearDown();
    SetUp();
    c.setup(*this);
    EXPECT_EQ(now().empty_text, c.empty_text) << c.name;
    EXPECT_EQ(point_count(now()), c.points) << c.name;
    EXPECT_EQ(pin_ids(now()), c.pins) << c.name;
  }
}

// Without an overview (offline, or never fetched) the axis is in the security's own currency,
// as the header's price is: a yen security's chart read $3.00K.
TEST_F(PriceChartTest, WithoutAnOverviewThePricesAreInTheSecuritysOwnCurrency) {
  core::Security listed;
  listed.id = core::SecurityId("sec-ACME");
  listed.name = "Acme";
  listed.currency = core::Currency::JPY;
  in.securities.set({listed});
  // JPY for the security and GBP as the base make it visible which source the axis took its
  // currency from.
  in.base_currency.set(core::Currency::GBP);
  auto r = std::make_shared<state::SecurityResearch>();
  // Set on the research itself, since there is no overview here to carry the symbol that has to
  // match the selection.
  r->symbol = "ACME";
  r->prices = daily_bars(ymd(2024, 1, 1), 5);
  in.detail.set(r);
  ASSERT_EQ(now().series.size(), 1u);
  EXPECT_EQ(now().value_kind, charts::ChartValueKind::money(core::Currency::JPY));

  in.security_id.set(std::string("sec-OTHER"));
  EXPECT_EQ(now().value_kind, charts::ChartValueKind::money(core::Currency::GBP))
      << "a security without a record reads in the base currency";
}

TEST_F(PriceChartTest, TheSeriesNamesTheSelectionInItsCurrencyAndHashesThePins) {
  in.transactions.set({row("t1", "sec-ACME", K::Buy, ymd(2024, 1, 3))});
  load(daily_bars(ymd(2024, 1, 1), 5));
  ASSERT_EQ(now().series.size(), 1u);
  const charts::ChartSeries& series = now().series.front();
  EXPECT_EQ(series.label, "ACME");
  EXPECT_EQ(series.style, charts::SeriesStyle::Area);
  EXPECT_EQ(series.points->front().y, 100.0);
  EXPECT_EQ(now().value_kind, charts::ChartValueKind::money(core::Currency::EUR));
  // Copied by value, because the next write replaces the specification that now() refers to.
  const uint64_t with_pin = now().content_hash;
  in.trade_markers.set(false);
  EXPECT_NE(now().content_hash, with_pin) << "the pins' fingerprint is part of the hash";
  EXPECT_EQ(now().series.front().points->size(), 5u) << "the series stays";

  // Research of another security shows nothing.
  in.selected.set(state::RecentSecurity{"OTHER", "", std::nullopt});
  load(daily_bars(ymd(2024, 1, 1), 5));
  EXPECT_EQ(now().empty_text, std::string(kNoPriceHistory));
}

TEST_F(PriceChartTest, ReRunsOnlyOnWhatTheRunRead) {
  // Returns how many times the specification was stored during one write. This relies on the
  // effects having run by the time set() returns.
  auto rewrites = [&](const std::function<void()>& write) {
    const int before = writes;
    write();
    return writes - before;
  };
  // Writes back each input's own value. Nothing changes, but a set notifies even so, and a count
  // of 1 means that the last run had read that input. A braced list is evaluated from left to
  // right, which keeps the six results in the order named below.
  auto touch_all = [&] {
    return std::vector<int>{
        rewrites([&] { in.network_state.set(in.network_state.get_untracked()); }),
        rewrites([&] { in.range.set(in.range.get_untracked()); }),
        rewrites([&] { in.selected.set(in.selected.get_untracked()); }),
        rewrites([&] { in.trade_markers.set(in.trade_markers.get_untracked()); }),
        rewrites([&] { in.security_id.set(in.security_id.get_untracked()); }),
        rewrites([&] { in.transactions.set(in.transactions.get_untracked()); }),
    };
  };
  // network, range, selection, markers, id, transactions
  EXPECT_EQ(touch_all(), (std::vector<int>{1, 0, 0, 0, 0, 0})) << "no research";
  // The selection decides whether loaded research is the page's.
  load({}, true);
  // The loading text depends on neither range nor network, so of these six inputs just the
  // selection counts.
  EXPECT_EQ(touch_all(), (std::vector<int>{0, 0, 1, 0, 0, 0})) << "loading";
  load(daily_bars(ymd(2024, 1, 1), 1));
  // One point is too few for a chart, so the run also reads the range and then the network state
  // to pick the text.
  EXPECT_EQ(touch_all(), (std::vector<int>{1, 1, 1, 0, 0, 0})) << "one point";
  load(daily_bars(ymd(2024, 1, 1), 5));
  // Once a chart is drawn the network state is not read, and with markers on the id and the
  // transactions are needed for the pins.
  EXPECT_EQ(touch_all(), (std::vector<int>{0, 1, 1, 1, 1, 1})) << "a chart with markers";
  in.trade_markers.set(false);
  // With markers off the run reads neither the id nor the transactions, so a new trade causes no
  // redraw.
  EXPECT_EQ(touch_all(), (std::vector<int>{0, 1, 1, 1, 0, 0})) << "a chart without markers";
  EXPECT_EQ(rewrites([&] { in.detail.set(in.detail.get_untracked()); }), 1);
}

TEST(DrawerPriceChart, PinsEveryTradeInRangeAndTheHoldingsTexts) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    auto network = reactive::create_signal(uint8_t{0});
    auto data = reactive::create_signal(std::optional<state::PositionDetail>());
    auto range = reactive::create_signal(PriceChartRange::OneYear);
    SpecSignal spec =
        reactive::create_signal(std::make_shared<const charts::ChartSpec>(text_spec(kNoPriceHistory)));
    drawer_price_history_refresh(network, data, spec, range, {}, [] { return ymd(2024, 2, 29); });
    network.set(kOffline);
    EXPECT_EQ(spec.get_untracked()->empty_text, std::string(kPriceHistoryOffline));

    state::PositionDetail d;
    d.security_id = "sec-ACME";
    d.ticker = "ACME";
    d.currency = core::Currency::GBX;
    d.bars = daily_bars(ymd(2024, 1, 1), 60);
    state::PositionAccount a{"acct-a", "Brokerage", {}, {}};
    // a-old lies outside the one-year range and a-split is of a kind without a pin, so a-div is
    // the one left from this account.
    a.transactions = {trade("a-old", K::Buy, ymd(2020, 1, 1)), trade("a-div", K::Dividend, ymd(2024, 2, 10)),
                      trade("a-split", K::Split, ymd(2024, 2, 11))};
    state::PositionAccount b{"acct-b", "IRA", {}, {}};
    // b-sell on 1 February comes before a-div, although its account is second and it is listed
    // last. b-buy shares 10 February with a-div and follows it, as its account does.
    b.transactions = {trade("b-buy", K::Buy, ymd(2024, 2, 10)), trade("b-sell", K::Sell, ymd(2024, 2, 1))};
    d.accounts = {a, b};
    data.set(d);
    const charts::ChartSpec& full = *spec.get_untracked();
    // The buy on the dividend's day stays in the drawer; the dates across accounts are ordered.
    EXPECT_EQ(pin_ids(full), (std::vector<std::string>{"b-sell", "a-div", "b-buy"}));
    EXPECT_EQ(full.pins.front().subject, "ACME");
    // Both accounts have trades, and the series carries the name of the first.
    EXPECT_EQ(full.series.front().account_key, "Brokerage");
    EXPECT_EQ(full.value_kind, charts::ChartValueKind::money(core::Currency::GBX));

    range.set(PriceChartRange::Max);
    EXPECT_EQ(pin_ids(*spec.get_untracked()).front(), "a-old");
    // One bar is too few for a chart, and the network is still offline from above, so the offline
    // text comes back.
    d.bars.resize(1);
    data.set(d);
    EXPECT_EQ(spec.get_untracked()->empty_text, std::string(kPriceHistoryOffline));
  });
  scope.dispose();
}

TEST(PriceRanges, LabelsAndCutoffs) {
  ASSERT_EQ(kPriceChartRanges.size(), 6u);
  EXPECT_EQ(price_range_label(PriceChartRange::OneMonth), "1M");
  EXPECT_EQ(price_range_label(PriceChartRange::Max), "MAX");
  const core::Date today = ymd(2024, 3, 31);
  // February has no 31st, so a month back ends on its last day, the 29th in 2024.
  EXPECT_EQ(range_cutoff(PriceChartRange::OneMonth, today), core::utc_midnight(ymd(2024, 2, 29)));
  EXPECT_EQ(range_cutoff(PriceChartRange::FiveYears, today), core::utc_midnight(ymd(2019, 3, 31)));
  EXPECT_FALSE(range_cutoff(PriceChartRange::Max, today));
  EXPECT_FALSE(range_cutoff(static_cast<PriceChartRange>(9), today)) << "a code above 5 has no start";
  // The drawer's switch keeps its three long ranges on the shared codes.
  EXPECT_EQ(drawer_range_code(PriceChartRange::OneYear), 3);
  EXPECT_EQ(drawer_range_label(PriceChartRange::FiveYears), "5Y");
}

TEST(Week52Bar, FillClampsToTheTrack) {
  struct Case {
    const char* last;
    double fraction;
  };
  // The share is (last - 90) / (130 - 90): 110 gives 20 / 40 = 0.5. Unclamped, 50 would give -1
  // and 200 would give 2.75, so both are held to the ends of the track.
  for (const Case& c : {Case{"90", 0}, Case{"110", 0.5}, Case{"130", 1}, Case{"50", 0}, Case{"200", 1}})
    EXPECT_DOUBLE_EQ(week52_fraction(Decimal(90), Decimal(130), dec(c.last)), c.fraction) << c.last;
  // Yen are shown without decimals, so 1500.4 is rounded to 1,500.
  EXPECT_EQ(core::money_fmt::format_money(dec("1500.4"), core::Currency::JPY), "\u00a51,500");
}

// Ratios become percent and are rounded to two places. 0.00025 is 0.025%, a tie between 0.02 and
// 0.03, and goes to the even 0.02; 0.00035 is 0.035% and goes up to 0.04. -0.00004 is -0.004%,
// which reads 0.00% without a minus sign.
TEST(PriceHeadlineTexts, RoundsTiesToEvenAndColoursByTheRatio) {
  struct Case {
    const char* ratio;
    const char* text;
    T tone;
  };
  // The pill's colour goes by the percent it shows: a change that reads 0.00% is neutral.
  for (const Case& c :
       {Case{"0.00025", "+0.02%", T::TextPositive}, Case{"0.00035", "+0.04%", T::TextPositive},
        Case{"-0.00025", "-0.02%", T::TextNegative}, Case{"0", "0.00%", T::TextSecondary},
        Case{"0.00004", "0.00%", T::TextSecondary}, Case{"-0.00004", "0.00%", T::TextSecondary}}) {
    EXPECT_EQ(drawer_percent_text(dec(c.ratio)), c.text) << c.ratio;
    const theme::StyleRecord style = change_pill_style(dec(c.ratio));
    EXPECT_EQ(style.color, theme::color(c.tone)) << c.ratio;
  }
  // GBX and GBP count as different currencies, so the pill is shown; it is hidden for equal codes
  // and for an unknown currency.
  EXPECT_TRUE(shows_currency_pill(core::Currency::GBX, core::Currency::GBP));
  EXPECT_FALSE(shows_currency_pill(core::Currency::USD, core::Currency::USD));
  EXPECT_FALSE(shows_currency_pill(std::nullopt, core::Currency::EUR));
}

// Holds one drawer position and the animations built on it. install() has to come before closes(),
// because it creates the signal that closes() writes. Tests then call tick() to let time pass and
// read shown and flash.
class PriceHeadlineTest : public testing::UiContextTest {
 protected:
  void install() {
    scope.run([&] {
      holding = reactive::create_signal(std::optional<state::PositionDetail>());
      anim = install_headline_animations(holding);
      // Keeps shown and flash in step with the animations. Reading price_target makes the effect
      // run when the target changes, too.
      reactive::create_effect([this] {
        (void)anim.price_target.get();
        shown = animation::amount_value(*anim.price);
        flash = read_flash(*anim.flash);
      });
    });
  }
  // Replaces the whole position with one bar per value, from 1 January 2024 on, so a quote stored
  // earlier is dropped. The last value is the current close and the one before it the base of the
  // day change.
  void closes(std::vector<const char*> values) {
    state::PositionDetail d;
    d.security_id = "sec-ACME";
    for (size_t i = 0; i < values.size(); ++i) d.bars.push_back(bar_on(ymd(2024, 1, 1 + i), values[i]));
    holding.set(d);
  }

  reactive::Signal<std::optional<state::PositionDetail>> holding;
  HeadlineAnimations anim;
  Decimal shown;
  FlashReading flash;
};

TEST_F(PriceHeadlineTest, KeysAndTargets) {
  install();
  // The number tells what there is to show: 2 without a position, 0 for a position without a
  // price, 1 for one with a price. The flag says whether there is a day change.
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{2, false}));
  closes({});
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{0, false}));
  EXPECT_EQ(anim.price_target.get_untracked(), Decimal());
  // Without bars the stored quote is the price, with no day change to show.
  holding.update([](std::optional<state::PositionDetail>& d) { d->quote = quote_of("315"); });
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{1, false}));
  EXPECT_EQ(anim.price_target.get_untracked(), dec("315"));
  closes({"10"});
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{1, false}));
  // A single bar has no earlier close, so the price counts but the change target stays zero.
  EXPECT_EQ(anim.change_target.get_untracked(), Decimal());
  // A change cannot be formed by dividing by an earlier close of 0, so the flag must stay false.
  closes({"0", "10"});
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{1, false})) << "a previous close of zero";
  closes({"8", "10"});
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{1, true}));
  // 10 / 8 - 1 = 0.25.
  EXPECT_EQ(anim.change_target.get_untracked(), dec("0.25"));
  // A change past the decimal range counts as none.
  holding.update([](std::optional<state::PositionDetail>& d) {
    d->bars = {bar_on(ymd(2024, 1, 1), "0.0000000001"), bar_on(ymd(2024, 1, 2), "1")};
    // The largest decimal divided by 0.0000000001 cannot be held by a decimal, which is the
    // overflow wanted here.
    d->bars.back().close = Decimal::max_value();
  });
  EXPECT_EQ(holding.with(headline_key), (HeadlineKey{1, false}));
}

// The drawer's price is the security page's and the holdings row's: the stored quote when it
// is no older than the last bar, with the row's day move from the quote's previous close;
// else the last bar and the bars' move.
TEST(PriceHeadline, TheQuoteNoOlderThanTheLastBarIsThePrice) {
  const core::Instant last_bar(sys_days(ymd(2024, 1, 2)));
  struct Case {
    const char* what;
    const char* quote;
    core::Instant at;
    std::optional<const char*> previous_close;
    const char* price;
    std::optional<const char*> change;
  };
  // The bars close at 8 and 10, so their own move is 10 / 8 - 1 = 0.25. A newer quote of 12
  // against 10 gives 0.2, and without a previous close it gives no change. At an equal time the
  // quote wins: 10.5 / 8 - 1 = 0.3125. A quote of 10 that repeats the last close takes the bars'
  // move, and a quote of zero is passed over although it is newer.
  const Case cases[] = {
      {"a newer quote", "12", last_bar + hours(15), "10", "12", "0.2"},
      {"a newer quote without a previous close", "12", last_bar + hours(15), std::nullopt, "12",
       std::nullopt},
      {"the quote of the last bar's close", "10", last_bar, std::nullopt, "10", "0.25"},
      {"a tie goes to the quote", "10.5", last_bar, "8", "10.5", "0.3125"},
      {"an older quote", "12", last_bar - hours(24), "10", "10", "0.25"},
      {"a newer placeholder of zero", "0", last_bar + hours(15), "10", "10", "0.25"},
  };
  for (const Case& c : cases) {
    state::PositionDetail d;
    d.bars = {bar_on(ymd(2024, 1, 1), "8"), bar_on(ymd(2024, 1, 2), "10")};
    d.quote = quote_of(c.quote, c.at);
    if (c.previous_close) d.quote->previous_close = dec(*c.previous_close);
    const std::optional<state::PositionDetail> held = d;
    EXPECT_EQ(last_close(held), dec(c.price)) << c.what;
    EXPECT_EQ(headline_change(held), c.change ? std::optional(dec(*c.change)) : std::nullopt) << c.what;
    EXPECT_EQ(headline_key(held), (HeadlineKey{1, c.change.has_value()})) << c.what;
  }
}

TEST_F(PriceHeadlineTest, GlidesFlashesAndKeepsRunningAcrossRefreshes) {
  install();
  closes({"100"});
  // Direction 0 is a rise, 1 a fall and 2 no flash.
  EXPECT_EQ(flash.direction, 2) << "the first close never flashes";
  // Ticks until nothing moves. The bound of 200 turns an animation that does not end into a failed
  // check instead of a hang.
  for (int i = 0; i < 200 && tick(); ++i) {}
  EXPECT_EQ(shown, Decimal(100)) << "glides up from the empty drawer's zero";
  closes({"100", "110"});
  EXPECT_EQ(flash.direction, 0);
  EXPECT_GT(flash.intensity, 0);
  ASSERT_TRUE(anim.price->running);
  // Copied, so that it can be compared with the running tween after the refresh below.
  const animation::Instant started = anim.price->running->tween.start;
  EXPECT_EQ(anim.price->running->tween.duration, milliseconds(200));

  // This is 96 of the 200 ms, so the number on screen lies strictly between the two closes.
  ASSERT_TRUE(tick(milliseconds(96)));
  const Decimal midway = shown;
  EXPECT_GT(midway, Decimal(100));
  EXPECT_LT(midway, Decimal(110));
  // A refresh with the same close neither restarts the glide nor flashes again.
  closes({"100", "110"});
  EXPECT_EQ(anim.price->running->tween.start, started);
  // A new close mid-glide starts from the number on screen, downward.
  closes({"100", "110", "90"});
  ASSERT_TRUE(anim.price->running);
  // Starting from 110, a target not yet reached, would make the visible number jump.
  EXPECT_EQ(anim.price->running->tween.from, midway);
  EXPECT_EQ(flash.direction, 1);
  for (int i = 0; i < 200 && tick(); ++i) {}
  EXPECT_EQ(shown, Decimal(90));
  EXPECT_EQ(flash.direction, 2);
}

TEST_F(PriceHeadlineTest, MotionPreferences) {
  set_prefs([](animation::MotionPrefs& p) { p.scale = 6; });
  install();
  closes({"1"});
  closes({"1", "2"});
  ASSERT_TRUE(anim.price->running);
  // The glide above takes 200 ms, so a factor held to 4 gives 800 ms, where 6 would give 1200.
  EXPECT_EQ(anim.price->running->tween.duration, milliseconds(800)) << "a scale of 6 acts as 4";

  set_prefs([](animation::MotionPrefs& p) { p.flash_enabled = false; });
  closes({"1", "2", "3"});
  EXPECT_TRUE(anim.price->running) << "the glide still runs";
  EXPECT_EQ(flash.direction, 2);

  set_prefs([](animation::MotionPrefs& p) {
    p.flash_enabled = true;
    p.enabled = false;
  });
  closes({"1", "2", "3", "4"});
  // No tick comes before this check: the price has to be on its target at once.
  EXPECT_EQ(shown, Decimal(4)) << "motion off jumps";
  set_prefs([](animation::MotionPrefs& p) {
    p.enabled = true;
    p.os_reduce_motion = true;
  });
  closes({"1", "2", "3", "4", "5"});
  EXPECT_EQ(shown, Decimal(5));
  // flash_enabled is true again here, so the missing flash comes from os_reduce_motion.
  EXPECT_EQ(flash.direction, 2) << "reduced motion shows no flash";
}

}  // namespace
}  // namespace vek::app::security
