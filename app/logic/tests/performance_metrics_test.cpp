// The Performance page's nineteen metrics as shown: their texts and gain flags over a
// table of records, the shown ones in preference order, the compact texts and value
// colours of the cards and the bar, the right press that opens the metrics' menu, and the
// handlers that switch the band and the widgets and store the choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/performance/metrics_header.h"
#include "app/logic/pages/performance/widgets/bodies.h"
#include "app/logic/pages/performance/widgets/computations.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/performance/flows.h"
#include "app/logic/window/performance/metric_cards.h"
#include "app/logic/window/state/default_prefs.h"
#include "core/config/config.h"
#include "core/decimal.h"

namespace vek::app::performance {
namespace {
namespace performance_metrics_test {

using core::theme::ThemeToken;
using data::config::MetricPref;

// The dash that stands for a figure that is absent or not finite.
constexpr const char* kNone = "\u2014";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A configuration whose user layer sets nothing but the base currency. A failed parse is recorded
// as a test failure, and the value is read just when there is one.
core::config::LayeredConfig base(std::string_view code) {
  core::config::LayeredConfig layers;
  auto table = core::config::parse_toml("[general]\nbase_currency = \"" + std::string(code) + "\"\n");
  EXPECT_TRUE(table.ok());
  if (table.ok()) layers.user = *table;
  return layers;
}

// The entries are made once from the metrics signal and read it whenever a text or flag is asked
// for. A test therefore sets the signal and asks again, without building the entries anew.
class PerformanceMetricsTexts : public testing::UiContextTest {
 protected:
  void SetUp() override {
    // The base class comes first, because the scope used on the next line is its own.
    UiContextTest::SetUp();
    scope.run([&] {
      metrics = reactive::create_signal(PerformanceMetrics{});
      config = reactive::create_signal(base("USD"));
      entries = return_metrics_panel(metrics);
    });
  }
  // Keyed by id, so the order of the entries is lost here; the first test checks that order
  // separately.
  std::map<std::string, std::string> texts() const {
    std::map<std::string, std::string> out;
    for (const MetricEntry& e : entries) out[std::string(e.id)] = metric_text(e);
    return out;
  }
  // The flag of every signed metric; none for one whose text reads zero.
  std::map<std::string, std::optional<bool>> gains() const {
    // Leaves out the metrics without a sign, such as volatility. Looking one of those up with at()
    // would throw and fail the test.
    std::map<std::string, std::optional<bool>> out;
    for (const MetricEntry& e : entries)
      if (e.sign) out[std::string(e.id)] = metric_gain(e);
    return out;
  }
  // An unknown id is recorded as a failure, and the first entry is returned so that the reference
  // stays valid. This needs at least one entry.
  const MetricEntry& entry(std::string_view id) const {
    for (const MetricEntry& e : entries)
      if (e.id == id) return e;
    ADD_FAILURE() << id;
    return entries.front();
  }
  reactive::Signal<PerformanceMetrics> metrics;
  reactive::Signal<core::config::LayeredConfig> config;
  std::vector<MetricEntry> entries;
};

// With a default record every value is absent, so the texts all show the dash while the flags
// still read as gains.
TEST_F(PerformanceMetricsTexts, NineteenInDefinitionOrderAllAbsentShowTheDashAndAGain) {
  std::vector<std::string_view> ids;
  for (const MetricEntry& e : entries) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string_view>{
                     "total_return", "annualized", "xirr", "max_drawdown", "volatility", "net_contributions",
                     "market_gain", "dividends", "alpha", "sharpe", "sortino", "beta", "info_ratio", "var_95",
                     "cvar_95", "calmar", "period_change", "start_value", "end_value"}));
  EXPECT_EQ(entry("var_95").label, "VaR (95%, 1d)");
  EXPECT_EQ(entry("market_gain").label, "Market Gain");
  for (const auto& [id, text] : texts()) EXPECT_EQ(text, kNone) << id;
  const auto flags = gains();
  // Eleven of the nineteen metrics carry a sign; the others have no flag at all.
  EXPECT_EQ(flags.size(), 11u);
  for (const auto& [id, gain] : flags) EXPECT_EQ(gain, true) << id;
}

// Text and flag come from the same value but are decided separately, so each row checks both. The
// flag follows what the reader sees: a text that reads zero has none.
TEST_F(PerformanceMetricsTexts, TextsAndFlagsOverATableOfRecords) {
  struct Case {
    const char* name;
    PerformanceMetrics m;
    std::map<std::string, std::string> texts;  // only the ids named are checked
    std::map<std::string, std::optional<bool>> gains;
  };
  // Values that vanish in rounding: an alpha of -0.0004 is -0.04 %, shown as 0.0% without a minus.
  // The XIRR of -0.031 is large enough to stay a loss.
  PerformanceMetrics zero;
  zero.total_return = 0.0;
  zero.alpha = -0.0004;
  zero.xirr = core::dec("-0.031");
  zero.max_drawdown = -0.004;
  // The returns are fractions and the drawdown is already in percent: 0.0523 shows as +5.2%,
  // -12.54 as -12.5%. The period change of 99.999 rounds up to a full $100.00.
  PerformanceMetrics filled;
  filled.total_return = 0.0523;
  filled.annualized = 0.12;
  filled.max_drawdown = -12.54;
  filled.volatility = 0.183;
  filled.sharpe = 1.234;
  filled.beta = -0.5;
  filled.var_95 = -0.0213;
  filled.net_contributions = core::dec("1234.5");
  filled.market_gain = core::dec("-250.25");
  filled.period_change = 99.999;
  filled.start_value = 10000;
  // Divisions by zero can leave such values. Their text is the dash, but their flag still follows
  // the raw number, so plus infinity is a gain and minus infinity a loss. Negative zero is finite
  // and shows as 0.00, without its sign.
  PerformanceMetrics odd;
  odd.sharpe = kNaN;
  odd.sortino = kInf;
  odd.calmar = -kInf;
  odd.annualized = kNaN;
  odd.end_value = kNaN;
  odd.info_ratio = -0.0;
  const std::vector<Case> cases = {
      {"zero and the smallest loss",
       zero,
       {{"total_return", "0.0%"}, {"alpha", "0.0%"}, {"xirr", "-3.1%/yr"}, {"max_drawdown", "0.0%"}},
       // These read zero: neither a gain nor a loss.
       {{"total_return", std::nullopt},
        {"alpha", std::nullopt},
        {"xirr", false},
        {"max_drawdown", std::nullopt}}},
      {"filled",
       filled,
       {{"total_return", "+5.2%"},
        {"annualized", "+12.0%/yr"},
        {"max_drawdown", "-12.5%"},
        {"volatility", "18.3%"},
        {"sharpe", "1.23"},
        {"beta", "-0.50"},
        {"var_95", "-2.1%"},
        {"net_contributions", "$1,234.50"},
        {"market_gain", "-$250.25"},
        {"period_change", "+$100.00"},
        {"start_value", "$10,000.00"},
        {"dividends", kNone}},
       // A drawdown is drawn as the loss it is, as the overview's cards draw it.
       {{"market_gain", false}, {"period_change", true}, {"sharpe", true}, {"max_drawdown", false}}},
      {"not finite",
       odd,
       {{"sharpe", kNone},
        {"sortino", kNone},
        {"calmar", kNone},
        {"annualized", kNone},
        {"end_value", kNone},
        {"info_ratio", "0.00"}},
       // A NaN reads as a loss, an absent value as a gain; -0 reads zero, neither.
       {{"sharpe", false},
        {"sortino", true},
        {"calmar", false},
        {"info_ratio", std::nullopt},
        {"total_return", true}}},
  };
  for (const Case& c : cases) {
    metrics.set(c.m);
    // Read again after each set, since the maps are copies of what the entries said at that
    // moment.
    const auto shown = texts();
    const auto flags = gains();
    for (const auto& [id, text] : c.texts) EXPECT_EQ(shown.at(id), text) << c.name << ": " << id;
    for (const auto& [id, gain] : c.gains) EXPECT_EQ(flags.at(id), gain) << c.name << ": " << id;
  }
}

TEST_F(PerformanceMetricsTexts, TheRiskCaptionsSayTheConfidenceTheFiguresWereComputedAt) {
  // The captions follow the figures' confidence, so a 99 % VaR is never called a 95 % one.
  EXPECT_EQ(metric_label(entry("var_95")), "VaR (95%, 1d)");
  EXPECT_EQ(metric_label(entry("cvar_95")), "CVaR (95%, 1d)");
  PerformanceMetrics m;
  // The confidence travels with the record, so captions and figures change in the same write.
  m.var_confidence = 0.99;
  metrics.set(m);
  EXPECT_EQ(metric_label(entry("var_95")), "VaR (99%, 1d)");
  EXPECT_EQ(metric_label(entry("cvar_95")), "CVaR (99%, 1d)");
  // A whole percentage is shown without decimals and a broken one keeps its digit: 99% but 97.5%.
  m.var_confidence = 0.975;
  metrics.set(m);
  EXPECT_EQ(metric_label(entry("var_95")), "VaR (97.5%, 1d)");
  // The captions of other metrics do not depend on the confidence.
  EXPECT_EQ(metric_label(entry("sharpe")), "Sharpe Ratio");
}

TEST_F(PerformanceMetricsTexts, MoneyMaskedWhilePercentagesStayInTheCurrencyTheFiguresAreIn) {
  PerformanceMetrics m;
  m.total_return = 0.05;
  m.net_contributions = core::dec("1000");
  m.market_gain = core::dec("12.5");
  metrics.set(m);
  int runs = 0;
  std::string shown;
  // Asking for the text inside an effect subscribes the effect to what the text reads, so shown
  // follows each change without another call.
  scope.run([&] {
    reactive::create_effect([&] {
      ++runs;
      shown = metric_text(entry("net_contributions"));
    });
  });
  EXPECT_EQ(shown, "$1,000.00");
  hidden.set(true);
  // The mask has five dots whatever the amount, so its length gives nothing away about the sum.
  EXPECT_EQ(shown, "\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(metric_text(entry("market_gain")), "\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(metric_text(entry("total_return")), "+5.0%");
  hidden.set(false);
  // A new configured base leaves figures worked out in dollars in dollars: naming them in
  // euros before they are worked out again would show a dollar sum as a euro one.
  config.set(base("EUR"));
  EXPECT_EQ(shown, "$1,000.00");
  EXPECT_EQ(metric_text(entry("market_gain")), "+$12.50");
  m.currency = core::Currency::EUR;
  m.net_contributions = core::dec("900");
  // Currency and contributions change in one write. The market gain keeps its 12.5 and is merely
  // named in euros now, which shows that the text converts nothing.
  metrics.set(m);
  EXPECT_EQ(shown, "\u20ac900.00");
  EXPECT_EQ(metric_text(entry("market_gain")), "+\u20ac12.50");
  // The first run, hiding, showing and the new record make four. The change of the configured base
  // adds none.
  EXPECT_EQ(runs, 4);
}

// Dividends converted into the base currency carry tails below the penny: the card sums them
// exact and rounds the sum once, as the Dividends widget does, never each payment first.
TEST_F(PerformanceMetricsTexts, TheDividendsCardRoundsTheExactSumOnceAsTheWidgetDoes) {
  // Runs the same payments along two paths, the card's and the widget's, and expects one text from
  // both.
  struct Case {
    const char* name;
    std::vector<const char*> paid;  // base amounts as stored, money in negative
    const char* shown;
  };
  // Three times 3.335 is 10.005, a tie that goes to the even penny, 10.00; rounding each payment
  // first would give three times 3.34. The single 2.675 is a tie too and goes to 2.68, while the
  // nearest double lies just below it and would give 2.67.
  const std::vector<Case> cases = {
      {"three tails of half a penny", {"-3.335", "-3.335", "-3.335"}, "\u00a310.00"},  // not £10.02
      {"tails that make a penny", {"-0.004", "-0.004", "-0.004"}, "\u00a30.01"},       // not £0.00
      {"a tie the float would round down", {"-2.675"}, "\u00a32.68"},
      {"whole pennies", {"-1.25", "-2.50"}, "\u00a33.75"},
  };
  const core::Date day{std::chrono::year{2026} / 3 / 2};
  const core::Instant now{std::chrono::sys_days(std::chrono::year{2026} / 6 / 1)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<state::TransactionRow> rows;
    for (const char* amount : c.paid) {
      state::TransactionRow& r = rows.emplace_back();
      r.account_id = "a";
      r.symbol = "DIV";
      r.kind = core::TransactionKind::Dividend;
      r.trade_date = day;
      // Read from text as a decimal, so the tails arrive exact and not as the nearest float.
      r.amount_in_base = core::dec(amount);
    }
    // The card's path: rows become flow rows, and their sum over the window is the dividends
    // figure.
    const WindowFlows flows =
        window_flows(flow_rows(rows, {}, core::Currency::GBP), {}, true, true, core::Currency::GBP, 0,
                     static_cast<double>(core::utc_midnight(day)), -std::numeric_limits<double>::infinity());
    PerformanceMetrics m;
    // The text takes its currency from the record, so pounds must be named here or the sum would
    // show in the default currency.
    m.currency = core::Currency::GBP;
    m.dividends = flows.dividends;
    metrics.set(m);
    EXPECT_EQ(metric_text(entry("dividends")), c.shown);
    // The widget's path starts from the same rows, over the longest timeframe, and has to name its
    // currency itself.
    widgets::DividendsData widget;
    widget.window_total =
        widgets::compute_dividends(rows, {}, widgets::WidgetTimeframe::Max, now).window_total;
    widget.currency = core::Currency::GBP;
    // The first tile is the total of the window.
    EXPECT_EQ(widgets::dividends_tiles(widget).front().value, c.shown) << "the widget's window";
  }
}

TEST_F(PerformanceMetricsTexts, VisibleMetricsKeepPreferenceOrderAndSkipUnknownIds) {
  reactive::Signal<std::vector<MetricPref>> prefs;
  // Three reasons meet in one list: an id that no metric has, a metric switched off, and two shown
  // ones in the reverse of their definition order.
  scope.run([&] {
    prefs = reactive::create_signal(std::vector<MetricPref>{{"sharpe", true, false},
                                                            {"not_a_metric", true, false},
                                                            {"beta", false, false},
                                                            {"total_return", true, false}});
  });
  const auto ids = [&] {
    std::vector<std::string_view> out;
    for (const MetricEntry& e : visible_metrics(prefs, entries)) out.push_back(e.id);
    return out;
  };
  // The preferences set the order: "sharpe" leads although "total_return" is defined first.
  EXPECT_EQ(ids(), (std::vector<std::string_view>{"sharpe", "total_return"}));
  EXPECT_EQ(visible_metrics(prefs, entries).front().label, "Sharpe Ratio");
  // An empty list shows nothing; it does not fall back to the defaults.
  prefs.set({});
  EXPECT_TRUE(ids().empty());
  // The defaults show six metrics, with "xirr" ahead of "annualized", unlike the definition order.
  prefs.set(window::default_performance_metric_prefs());
  EXPECT_EQ(ids(), (std::vector<std::string_view>{"total_return", "xirr", "annualized", "max_drawdown",
                                                  "net_contributions", "market_gain"}));
}

TEST_F(PerformanceMetricsTexts, CompactTextsAndValueColours) {
  PerformanceMetrics m;
  m.total_return = -0.031;
  m.sharpe = 1.5;
  m.volatility = 0.2;
  metrics.set(m);
  // The arrow stands in front of the usual text and does not replace its minus.
  EXPECT_EQ(compact_metric_text(entry("total_return")), "\u25bc -3.1%");
  EXPECT_EQ(compact_metric_text(entry("sharpe")), "\u25b2 1.50");
  EXPECT_EQ(compact_metric_text(entry("volatility")), "20.0%") << "no sign, no arrow";
  // Alpha is absent and its flag says gain, so the arrow has to look at the text as well, or the
  // dash would get an upward one.
  EXPECT_EQ(compact_metric_text(entry("alpha")), kNone) << "no arrow on the dash";

  const auto colour = [](std::string_view text, std::optional<bool> gain) {
    return *tile_value_style(text, gain, 15).color;
  };
  // The dash gets the quiet colour under either flag. The text is asked before the flag, because
  // an absent value counts as a gain and would otherwise be drawn in the positive colour.
  EXPECT_EQ(colour(kNone, true), theme::color(ThemeToken::TextTertiary));
  EXPECT_EQ(colour(kNone, false), theme::color(ThemeToken::TextTertiary));
  EXPECT_EQ(colour("+1.0%", true), theme::color(ThemeToken::TextPositive));
  EXPECT_EQ(colour("-1.0%", false), theme::color(ThemeToken::TextNegative));
  EXPECT_EQ(colour("20.0%", std::nullopt), theme::color(ThemeToken::TextPrimary));
  EXPECT_EQ(*compact_value_style("\u25bc -3.1%", false).color, theme::color(ThemeToken::TextNegative));
  // The size handed in goes through unchanged, fractions included.
  EXPECT_EQ(*tile_value_style("1", std::nullopt, 17.5F).font_size, 17.5F);
}

// The band's handlers and the right press, over an empty window state.
class PerformanceMetricsHandlers : public testing::UiContextTest {
 protected:
  // State and flag are created inside the scope that the base class sets up. The flag starts as
  // false, so the first switch in each test turns it on.
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      s = state::AppState::create_empty();
      flag = reactive::create_signal(false);
    });
    // Stands in for the settings store and keeps each key and value in the order of the calls.
    writer = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
        [this](const std::string& key, const std::string& value) { written.emplace_back(key, value); });
  }
  state::AppState s;
  reactive::Signal<bool> flag;
  state::SettingSaver writer;
  std::vector<std::pair<std::string, std::string>> written;
};

TEST_F(PerformanceMetricsHandlers, EachSwitchesItsFlagAndStoresIt) {
  using Written = std::vector<std::pair<std::string, std::string>>;
  minimize_metrics(flag, writer);
  EXPECT_TRUE(flag.get_untracked());
  expand_metrics(flag, writer);
  EXPECT_FALSE(flag.get_untracked());
  // Each call flips what the flag holds now, so two calls store "true" and then "false" and leave
  // it as it was.
  toggle_widgets(flag, writer);
  toggle_widgets(flag, writer);
  EXPECT_EQ(written, (Written{{"performance.metrics_minimized", "true"},
                              {"performance.metrics_minimized", "false"},
                              {"performance.widgets_visible", "true"},
                              {"performance.widgets_visible", "false"}}));
  // Without a writer (or with an empty one) only the flag changes.
  written.clear();
  // A missing writer is a null pointer here and, in the call further down, a pointer to an empty
  // function. Calling an empty std::function throws, so the handlers have to check for both.
  minimize_metrics(flag, nullptr);
  EXPECT_TRUE(flag.get_untracked());
  toggle_widgets(flag, std::make_shared<const std::function<void(const std::string&, const std::string&)>>());
  // Minimizing left the flag on, so this toggle turns it off.
  EXPECT_FALSE(flag.get_untracked());
  EXPECT_TRUE(written.empty());
}

TEST_F(PerformanceMetricsHandlers, RightPressOpensTheMenuForTheItemOrTheSurface) {
  const auto grid = *customize::surface_grid_context(s, kMetricsSurface, false, {scheduler, {}});
  // Reads the labels from the overlay state at the time of the call, so it has to be called again
  // after each press.
  const auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& item : s.overlays.context_menu_items.get_untracked()) out.push_back(item.label);
    return out;
  };
  using components::CardPointerEvent;
  using components::PointerButton;
  using components::PointerPhase;
  // A primary press passes on and opens nothing.
  EXPECT_EQ(metric_context_menu(grid, std::string("xirr"), {PointerPhase::Down, PointerButton::Primary, 3, 4},
                                {100, 200}),
            components::EventFlow::Continue);
  // The primary press must leave the state untouched, or the next check could pass on a menu that
  // was already open.
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked());

  EXPECT_EQ(metric_context_menu(grid, std::string("xirr"),
                                {PointerPhase::Down, PointerButton::Secondary, 3, 4}, {100, 200}),
            components::EventFlow::Stop);
  // The press at (3, 4) is relative to the item, whose corner is at (100, 200); the menu opens at
  // the sum of the two in the window.
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{103, 204}));
  const auto item = labels();
  // The list must hold something before its first label is read.
  ASSERT_FALSE(item.empty());
  EXPECT_EQ(item.front(), "Hide Money-Weighted");
  EXPECT_NE(std::find(item.begin(), item.end(), "Move left"), item.end());
  EXPECT_NE(std::find(item.begin(), item.end(), "Reset to defaults"), item.end());

  // Without an item the menu is that of the surface. Its entries replace the earlier ones: the
  // label to hide the metric is gone, while the reset stays on offer.
  metric_context_menu(grid, std::nullopt, {PointerPhase::Down, PointerButton::Secondary, 0, 0}, {5, 6});
  const auto surface = labels();
  EXPECT_EQ(std::find(surface.begin(), surface.end(), "Hide Money-Weighted"), surface.end());
  EXPECT_NE(std::find(surface.begin(), surface.end(), "Reset to defaults"), surface.end());
}

}  // namespace performance_metrics_test
}  // namespace
}  // namespace vek::app::performance
