// The widget renderer's decisions, the metric catalogue and the risk and performance
// widgets' choices, over small fixtures of options, rows and metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/logic/kit/charts/data_end.h"
#include "app/logic/kit/charts/range_labels.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/activity_rows.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/events_list.h"
#include "app/logic/pages/overview_grid/holdings_widget.h"
#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/metric_catalog.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/pages/overview_grid/paged_list.h"
#include "app/logic/pages/overview_grid/performance_widget.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/pages/overview_grid/risk_rows.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/tags_widget.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/performance/metrics_panel.h"
#include "core/theme/token.h"
#include "data/themes/load.h"

namespace vek::app::overview_grid {
namespace {

using core::theme::ThemeToken;
using data::config::WidgetSize;
using ops::list_value;
using ops::text_value;

// The kind has to be set along with the value, because the option readers decide by kind: a string
// "true" is not taken as a flag.
core::json::Value renderer_flag(bool b) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Bool;
  v.boolean = b;
  return v;
}

// Rows differ in the day alone, within March 2024, so a higher day is a newer trade and equal days
// make a tie. Use days from 1 to 31.
state::TransactionRow renderer_txn(const char* id, core::TransactionKind kind, int day,
                                   std::optional<std::string> subtype = std::nullopt) {
  state::TransactionRow r;
  r.id = id;
  r.kind = kind;
  r.subtype = std::move(subtype);
  r.trade_date = core::Date(std::chrono::year(2024), std::chrono::month(3), std::chrono::day(unsigned(day)));
  return r;
}

TEST(OverviewRenderer, SizesKindsAndHeaderParts) {
  const struct {
    WidgetSize size;
    uint32_t rows;
    double height;
  } sizes[] = {{WidgetSize::S, 2, 143},
               {WidgetSize::M, 2, 143},
               {WidgetSize::T, 4, 343},
               {WidgetSize::L, 4, 343},
               {WidgetSize::XL, 4, 343}};
  // There are two body shapes: two rows at 143 and four rows at 343. T, L and XL share the taller
  // one, so these sizes cannot be told apart by row count or height.
  for (const auto& c : sizes) {
    EXPECT_EQ(body_rows(c.size), c.rows) << size_label(c.size);
    EXPECT_EQ(body_height(c.size), c.height) << size_label(c.size);
  }
  EXPECT_EQ(body_kind("metric"), BodyKind::Metric);
  EXPECT_EQ(body_kind("performance"), BodyKind::Performance);
  EXPECT_EQ(body_kind("Metric"), BodyKind::Unknown) << "kinds match byte for byte";
  EXPECT_EQ(body_kind("risk "), BodyKind::Unknown);

  // A title of the widget's own wins; otherwise the catalog supplies one by kind. A kind the
  // catalog does not know gives an empty title, not an error.
  EXPECT_EQ(card_title(std::nullopt, "risk"), "Risk & ratios") << "the catalog's title";
  EXPECT_EQ(card_title(std::string("Cash Holdings"), "metric"), "Cash Holdings");
  EXPECT_EQ(card_title(std::nullopt, "sparkles"), "");

  const HeaderParts normal = header_parts("risk", false, true, true);
  EXPECT_EQ(normal, (HeaderParts{false, true, true, false, true}));
  // This call differs from the one above in its second argument alone, so each changed field comes
  // from customizing: the first and fourth turn on, the second and third turn off, and the fifth
  // stays on.
  const HeaderParts customizing = header_parts("risk", true, true, true);
  EXPECT_EQ(customizing, (HeaderParts{true, false, false, true, true})) << "subtitle and extra hidden";
  EXPECT_FALSE(header_parts("sparkles", false, false, false).gear);

  // Chips offer only the kind's sizes, in the catalog's order.
  const catalog::CardSpec* risk = catalog::card_by_id("risk");
  // An assertion that ends the test, because the pointer is dereferenced on the next line and
  // would be null if the catalog lost this kind.
  ASSERT_NE(risk, nullptr);
  EXPECT_EQ(offered_sizes("risk"), risk->sizes);
  EXPECT_TRUE(offered_sizes("sparkles").empty());
}

TEST(OverviewRenderer, MetricOptionsAndValueTone) {
  // Each option falls back by itself: total_gl for the metric and true for the spark. An option of
  // the wrong kind counts as missing, so a list that holds "cash" is not unpacked into a metric
  // name.
  EXPECT_EQ(metric_options({}), (MetricOptions{"total_gl", true}));
  EXPECT_EQ(metric_options({{"metric", text_value("cash")}, {"spark", renderer_flag(false)}}),
            (MetricOptions{"cash", false}));
  EXPECT_EQ(metric_options({{"spark", text_value("false")}}).spark, true) << "a string is no flag";
  EXPECT_EQ(metric_options({{"metric", list_value({"cash"})}}).metric, "total_gl");

  // The dash is recognised from the text before the sign is looked at. This matters because a
  // metric without data may still report a sign, and a dash in a gain or loss colour would suggest
  // a result.
  EXPECT_EQ(metric_value_tone("\u2014", true), ThemeToken::TextTertiary) << "no value, whatever its sign";
  EXPECT_EQ(metric_value_tone("\u2014", false), ThemeToken::TextTertiary);
  EXPECT_EQ(metric_value_tone("+$5.00", true), ThemeToken::TextPositive);
  EXPECT_EQ(metric_value_tone("-$5.00", false), ThemeToken::TextNegative);
  EXPECT_EQ(metric_value_tone("12", std::nullopt), ThemeToken::TextPrimary);
}

TEST(OverviewRenderer, SparkKeepsTheLastFortyPoints) {
  state::PortfolioSnapshot snap;
  EXPECT_TRUE(spark_points(snap).empty()) << "no total series";
  snap.series["total"] = {{1, 100}};
  EXPECT_EQ(spark_points(snap).size(), 1u) << "one point: the view draws nothing";
  state::DatedSeries many;
  // The times run from 0 to 40, one point more than is kept. The oldest is dropped, so the kept
  // part runs from 1 to 40 in its original order.
  for (int i = 0; i < 41; ++i) many.push_back({i, 100.0 + i});
  snap.series["total"] = many;
  const auto kept = spark_points(snap);
  ASSERT_EQ(kept.size(), 40u);
  EXPECT_EQ(kept.front().time, 1);
  EXPECT_EQ(kept.back().time, 40);
  // The tone compares the last kept point with the first and ignores the path between them. A dip
  // that recovers to its start, as in 5, 4, 5, counts as positive; 5 to 4.5 is negative.
  EXPECT_EQ(spark_tone(kept), ThemeToken::TextPositive);
  const std::vector<state::DatedPoint> flat = {{0, 5}, {1, 4}, {2, 5}};
  EXPECT_EQ(spark_tone(flat), ThemeToken::TextPositive) << "first equal to last";
  const std::vector<state::DatedPoint> down = {{0, 5}, {1, 4.5}};
  EXPECT_EQ(spark_tone(down), ThemeToken::TextNegative);
}

TEST(OverviewRenderer, RiskPeriodStatsAndShape) {
  using K = core::TimeRange::Kind;
  const struct {
    const char* period;
    K kind;
  } periods[] = {{"1Y", K::Year1}, {"5Y", K::Year1}, {"all", K::Year1},
                 {"All", K::All},  {"3Y", K::Year3}, {"", K::Year1}};
  // Names must match exactly. "5Y", "all" and the empty text are not recognised here and fall back
  // to one year, so a stored option the widget does not know still gives a usable range.
  for (const auto& c : periods) EXPECT_EQ(risk_range(c.period).kind, c.kind) << c.period;

  const std::vector<std::string> defaults = {"sharpe",       "sortino", "volatility",
                                             "max_drawdown", "beta",    "var"};
  EXPECT_EQ(risk_stats({}), defaults);
  EXPECT_EQ(risk_stats({{"stats", list_value({})}}), defaults) << "an empty array means the default six";
  EXPECT_EQ(risk_stats({{"stats", text_value("sharpe")}}), defaults);
  // A list with entries is passed through without checking its ids; unknown ones are dropped
  // later, when the rows are built. "var_95" is an id of the metric catalog, while this widget
  // says "var", so the choice survives the first step and yields no rows in the second.
  const auto only_catalogue_id = risk_stats({{"stats", list_value({"var_95"})}});
  EXPECT_EQ(only_catalogue_id, std::vector<std::string>{"var_95"});
  EXPECT_TRUE(risk_metric_rows(only_catalogue_id, {}).empty())
      << "the widget's id is \"var\": no stats selected";

  // The small card has two columns and the smaller figure size of 15. M is checked for three
  // columns and L for size 17.
  EXPECT_EQ(risk_columns(WidgetSize::S), 2u);
  EXPECT_EQ(risk_value_size(WidgetSize::S), 15.0F);
  EXPECT_EQ(risk_columns(WidgetSize::M), 3u);
  EXPECT_EQ(risk_value_size(WidgetSize::L), 17.0F);
}

TEST(OverviewRenderer, ActivityFiltersSweepsAndSortsNewestFirst) {
  using K = core::TransactionKind;
  const std::vector<state::TransactionRow> rows = {
      renderer_txn("buy", K::Buy, 3),
      renderer_txn("sell", K::Sell, 9),
      renderer_txn("split", K::Split, 5),
      renderer_txn("sweep", K::Other, 7, "Cash Sweep in"),
      renderer_txn("sweep2", K::Other, 8, "sWeEp"),
      renderer_txn("other", K::Other, 3, "journal"),
      renderer_txn("div", K::Dividend, 9),
  };
  // The order comes back as indexes into the original rows, even though sweeps are filtered out on
  // the way. The indexes hold only while the rows keep their positions.
  const auto kept = [&](std::span<const std::string> types) {
    std::vector<std::string> ids;
    for (const uint32_t i : activity_order(activity_entries(rows), types)) ids.push_back(rows[i].id);
    return ids;
  };
  // By day: sell 9, div 9, split 5, buy 3, other 3. The two sweeps on days 7 and 8 would stand in
  // the middle if they were kept. An empty filter lets every remaining kind through.
  EXPECT_EQ(kept({}), (std::vector<std::string>{"sell", "div", "split", "buy", "other"}))
      << "sweeps in any case dropped; equal dates keep their order";
  const std::vector<std::string> bs = {"B", "S"};
  EXPECT_EQ(kept(bs), (std::vector<std::string>{"sell", "buy"}));
  const std::vector<std::string> word = {"Buy"};
  EXPECT_TRUE(kept(word).empty()) << "items are one character";
  const std::vector<std::string> c = {"C"};
  // One letter can cover several kinds: "C" keeps both the split and the plain Other row, still
  // newest first.
  EXPECT_EQ(kept(c), (std::vector<std::string>{"split", "other"}));
}

TEST(OverviewRiskRows, LabelsValuesAndTones) {
  performance::PerformanceMetrics m;
  m.sharpe = 0.5;
  m.var_95 = -0.0234;
  m.var_confidence = 0.95;
  const std::vector<std::string> ids = {"sharpe", "nonsense", "var"};
  // Rows follow the order of the ids, and an id the widget does not know is skipped without
  // leaving a gap. The var row is therefore at index 1, not 2.
  const auto rows = risk_metric_rows(ids, m);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (RiskMetricRow{"Sharpe", "0.50", ThemeToken::TextPrimary}));
  // A risk measure, as the Performance page shows it: its text and no loss colour.
  EXPECT_EQ(rows[1], (RiskMetricRow{"VaR 95% (1d)", "-2.3%", ThemeToken::TextPrimary}));
  EXPECT_EQ(rows[1].value, performance::signed_percent_text(m.var_95));
  // The confidence is accepted as a fraction or as a percent. 0.95 is scaled to 95, and 95 is left
  // alone; scaling it again would label the row 9500%.
  m.var_confidence = 95;
  EXPECT_EQ(risk_metric_rows(ids, m)[1].label, "VaR 95% (1d)") << "a percent is kept";
  // A fractional percent keeps its decimal, and the caller adds the percent sign.
  EXPECT_EQ(performance::confidence_percent_text(0.995), "99.5");

  const struct {
    double sharpe;
    ThemeToken tone;
  } ratios[] = {
      {0.5, ThemeToken::TextPrimary}, {1.0, ThemeToken::TextPositive}, {-0.1, ThemeToken::TextNegative}};
  // The ratio tones through the whole row: 1.0 is already positive, anything below zero is
  // negative, and 0.5 between them stays primary.
  for (const auto& c : ratios) {
    m.sharpe = c.sharpe;
    EXPECT_EQ(risk_metric_rows(std::vector<std::string>{"sharpe"}, m)[0].tone, c.tone) << c.sharpe;
  }
  // Alpha is stored as a fraction, so 0.0123 is 1.23 percent and shows as +1.2%. Its colour
  // follows the rounded text: -0.00004 is -0.004 percent, reads 0.0% and takes the neutral tone.
  m.alpha = 0.0123;
  const std::vector<std::string> alpha = {"alpha"};
  EXPECT_EQ(risk_metric_rows(alpha, m)[0], (RiskMetricRow{"Alpha", "+1.2%", ThemeToken::TextPositive}));
  m.alpha = 0.0;
  EXPECT_EQ(risk_metric_rows(alpha, m)[0], (RiskMetricRow{"Alpha", "0.0%", ThemeToken::TextSecondary}));
  m.alpha = -0.00004;
  EXPECT_EQ(risk_metric_rows(alpha, m)[0], (RiskMetricRow{"Alpha", "0.0%", ThemeToken::TextSecondary}));
  // Drawdown is already in percent, unlike alpha and the VaR figures. -12.54 becomes -12.5%;
  // treated as a fraction it would read -1254.0%.
  m.max_drawdown = -12.54;
  m.cvar_95 = 0.0;
  const std::vector<std::string> losses = {"max_drawdown", "cvar", "beta", "volatility"};
  const auto l = risk_metric_rows(losses, m);
  EXPECT_EQ(l[0], (RiskMetricRow{"Max drawdown", "-12.5%", ThemeToken::TextNegative})) << "unscaled";
  // A CVaR of exactly zero is a known figure and is shown, whereas the beta that was never set
  // gets a dash and the faint tone.
  EXPECT_EQ(l[1], (RiskMetricRow{"CVaR 95% (1d)", "0.0%", ThemeToken::TextPrimary})) << "exactly 0";
  EXPECT_EQ(l[2], (RiskMetricRow{"Beta", "\u2014", ThemeToken::TextTertiary}));
  EXPECT_EQ(l[3].value, "\u2014");
  // A metric can be set and still have no usable value. NaN is shown as missing instead of being
  // printed.
  m.calmar = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(risk_metric_rows(std::vector<std::string>{"calmar"}, m)[0].value, "\u2014");
}

TEST(OverviewRiskRows, TilesFillRowsWithFillers) {
  // The result lists the tiles in each row and then the fillers needed to complete the last one.
  // Five tiles in three columns make rows of 3 and 2 with one filler; six fill both rows and need
  // none.
  EXPECT_EQ(tile_rows(5, 3), (TileRows{{3, 2}, 1}));
  EXPECT_EQ(tile_rows(6, 3), (TileRows{{3, 3}, 0}));
  // A column count of zero must not reach a division, so it is treated as one and each tile gets
  // its own row.
  EXPECT_EQ(tile_rows(3, 0), (TileRows{{1, 1, 1}, 0})) << "no columns count as one";
  EXPECT_EQ(tile_rows(0, 3), (TileRows{}));
}

TEST(OverviewPerformanceWidget, OptionsButtonsAndTiles) {
  using K = core::TimeRange::Kind;
  const PerformanceOptions defaults = performance_options({});
  // With no options the chart covers six months. The three flags that follow the range answer to
  // "mode", "style" and "benchmark", in that order, as the fully set case further down shows.
  EXPECT_EQ(defaults, (PerformanceOptions{{K::Month6}, false, true, false}));
  // "5Y" maps to the whole history here, while the risk widget falls back to one year for the same
  // text. The two readers are separate and must not be swapped.
  EXPECT_EQ(performance_options({{"range", text_value("5Y")}}).range.kind, K::All);
  EXPECT_EQ(performance_options({{"range", text_value("All")}}).range.kind, K::All);
  const core::TimeRange three = performance_options({{"range", text_value("3Y")}}).range;
  EXPECT_EQ(three.kind, K::Year3);
  const auto& buttons = performance_range_buttons();
  // Three years is a valid stored range without a button of its own. The widget honours it, and
  // the button row simply shows no selection.
  EXPECT_TRUE(std::none_of(buttons.begin(), buttons.end(), [&](const RangeButton& b) {
    return b.range == three;
  })) << "3Y highlights no button";
  const PerformanceOptions set = performance_options(
      {{"mode", text_value("return")}, {"style", text_value("line")}, {"benchmark", renderer_flag(true)}});
  EXPECT_EQ(set, (PerformanceOptions{{K::Month6}, true, false, true}));
  EXPECT_FALSE(performance_options({{"benchmark", text_value("true")}}).benchmark);
  // Each button names its range as the Performance page and the card's own empty text do
  // (the whole history is MAX everywhere), and stores the option that reads back to it.
  for (const RangeButton& b : buttons) {
    SCOPED_TRACE(std::string(b.label));
    EXPECT_EQ(b.label, charts::range_label(b.range.kind));
    EXPECT_EQ(performance_options({{"range", text_value(std::string(b.option))}}).range, b.range);
  }
  EXPECT_EQ(buttons.back().label, "MAX");
  EXPECT_EQ(buttons.back().option, "All") << "layouts saved before keep their range";
  // An empty series is enough to make the spec produce its message, so this checks that the name
  // inserted there is the button's MAX and not the stored "All".
  const charts::ChartSpec few = performance_chart_spec({}, false, core::Currency::USD, charts::Range{0, 1},
                                                       buttons.back().range.kind, false, true);
  EXPECT_EQ(few.empty_text, "Not enough data for MAX. Try a longer range.");
  const catalog::CardOptionSpec* menu = catalog::card_option("performance", "range");
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->choices.empty());
  EXPECT_EQ(menu->choices.back(), (catalog::CardOptionChoice{"All", "MAX"}))
      << "the card's menu names the range as its button does";

  // M is the one size without tiles. Even the small card shows them, so the rule does not follow
  // from how large the card is.
  EXPECT_FALSE(performance_tiles_shown(WidgetSize::M));
  for (WidgetSize s : {WidgetSize::S, WidgetSize::T, WidgetSize::L, WidgetSize::XL})
    EXPECT_TRUE(performance_tiles_shown(s));

  performance::PerformanceMetrics m;
  // The money-weighted figure stays a fraction when it is read out, so 0.0812 comes back as
  // 0.0812. The tolerance covers the trip from decimal to double.
  m.xirr = core::Decimal::from_double_shortest(0.0812);
  m.max_drawdown = -7.5;
  EXPECT_NEAR(*stat_tile_figure(widgets::StatTile::MoneyWeighted, m), 0.0812, 1e-12);
  EXPECT_EQ(widgets::stat_tile_value(widgets::StatTile::MaxDrawdown,
                                     stat_tile_figure(widgets::StatTile::MaxDrawdown, m))
                .text,
            "-7.5%");
  // Period has no figure in the metrics, even though other fields are set. The reader returns
  // nothing instead of borrowing a related one.
  EXPECT_FALSE(stat_tile_figure(widgets::StatTile::Period, m));
}

class OverviewMetricCatalog : public testing::UiContextTest {};

TEST(OverviewPerformanceWidget, TheCaptionSaysWhereTheStoredDataEnd) {
  const auto at = [](const char* text) { return core::parse_rfc3339(text).value(); };
  // Chart points hold their time as seconds since the epoch in a double, so the readable dates are
  // converted here.
  const auto seconds = [&](const char* text) {
    return std::chrono::duration<double>(at(text).time_since_epoch()).count();
  };
  // Builds one line per end date. Each starts on 2 January 2026, so in the case that ends on 31
  // December 2025 the second point is earlier than the first. The caption must take each line's
  // last point, not its largest time, and then the latest of those.
  const auto spec_ending = [&](std::vector<const char*> ends) {
    std::vector<charts::ChartSeries> series;
    for (const char* end : ends) {
      charts::ChartSeries s;
      s.points = std::make_shared<const charts::PointList>(
          charts::PointList{{seconds("2026-01-02T00:00:00Z"), 1}, {seconds(end), 2}});
      series.push_back(std::move(s));
    }
    return charts::ChartSpec::with_series(std::move(series), false);
  };
  // The gap between the data's end and now decides whether there is a caption. From 26 December at
  // midnight to this moment is under four days and stays silent, while 31 December to 9 January is
  // nine days and is reported.
  const core::Instant today = at("2026-12-29T15:00:00Z");
  struct Case {
    std::vector<const char*> ends;
    core::Instant now;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {{"2026-06-30T00:00:00Z"}, today, "Data to Jun 30"},
           // The latest of the lines counts.
           {{"2026-03-01T00:00:00Z", "2026-06-30T00:00:00Z"}, today, "Data to Jun 30"},
           // Over a year's turn the year is said.
           {{"2025-12-31T00:00:00Z"}, at("2026-01-09T10:00:00Z"), "Data to Dec 31, 2025"},
           // A weekend's gap is no gap.
           {{"2026-12-26T00:00:00Z"}, today, ""},
           {{}, today, ""},
       })
    EXPECT_EQ(charts::data_end_caption(spec_ending(c.ends), c.now), c.want) << c.want;
}

TEST_F(OverviewMetricCatalog, TwentySixEntriesMaskedByKind) {
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  state::PortfolioSnapshot snap;
  snap.texts.cash = "$1,200.00";
  snap.texts.day_change = "+$35.10 (+0.42%)";
  snap.totals.day_change_non_negative = true;
  // Four securities held in three accounts: twelve positions.
  for (const char* account : {"a1", "a2", "a3"})
    for (const char* symbol : {"AAPL", "MSFT", "VTI", "BND"}) {
      // The account and symbol are enough for the counts. Every symbol occurs once per account, so
      // positions and securities differ: 3 x 4 = 12 against 4.
      state::PositionRow p;
      p.account_id = account;
      p.symbol = symbol;
      snap.positions.push_back(p);
    }
  snap.realized.total_gain_text = "-$80.00";
  snap.realized.total_gain_non_negative = false;
  s.portfolio.portfolio_snapshot.set(snap);
  auto stats = scope.run([] { return reactive::create_signal(performance::PerformanceMetrics{}); });
  // The catalog is built once. Its entries hold functions that read the state when called, so
  // later changes to the metrics or to the hidden flag show up below without building it again.
  const auto catalog = scope.run([&] { return metric_catalog(s, stats); });

  const std::vector<std::string_view> expected = {
      "cash",        "unrealized",     "cost_basis",     "holdings",
      "day_change",  "return_on_cost", "day_change_pct", "realized_gl",
      "total_gl",    "annual_income",  "total_return",   "annualized",
      "xirr",        "max_drawdown",   "volatility",     "net_contributions",
      "market_gain", "dividends",      "alpha",          "sharpe",
      "sortino",     "beta",           "info_ratio",     "var_95",
      "cvar_95",     "calmar"};
  std::vector<std::string_view> got;
  for (const auto& e : catalog) got.push_back(e.id);
  // The comparison includes the order, so a moved entry fails just as a missing or added one does.
  EXPECT_EQ(got, expected);
  EXPECT_EQ(find_metric(catalog, "total_gl")->label, "Total G/L");
  EXPECT_EQ(find_metric(catalog, "period_change"), nullptr) << "the panel's, not the overview's";
  EXPECT_EQ(find_metric(catalog, "TOTAL_GL"), nullptr);

  // find_metric returns null for an unknown id and this helper dereferences the result unchecked,
  // so use it with ids from the list above.
  const auto text = [&](std::string_view id) { return (*find_metric(catalog, id)->value)(); };
  EXPECT_EQ(text("cash"), "$1,200.00");
  // The tile counts securities, as the Holdings card lists them, and says the positions.
  EXPECT_EQ(text("holdings"), "4");
  // The expected count comes from the list the Holdings card shows, which ties the two together if
  // the way securities are merged ever changes.
  EXPECT_EQ(text("holdings"), std::to_string(ranked_holdings(snap.positions, "largest").size()));
  EXPECT_EQ((*find_metric(catalog, "holdings")->hint)(), "4 securities \u00b7 12 positions in 3 accounts");
  EXPECT_EQ(find_metric(catalog, "cash")->hint, nullptr);
  EXPECT_EQ(text("cost_basis"), "\u2014") << "a text the snapshot lacks";
  EXPECT_EQ(text("total_return"), "\u2014");
  EXPECT_FALSE((*find_metric(catalog, "total_gl")->sign)());
  EXPECT_EQ(find_metric(catalog, "cash")->sign, nullptr);
  // The sign function gives true even without data, which is harmless for the colour:
  // metric_value_tone sees the dash first and makes the text faint.
  EXPECT_TRUE((*find_metric(catalog, "total_return")->sign)()) << "absent reads as a gain";

  hidden.set(true);
  EXPECT_EQ(text("cash"), "\u2022\u2022\u2022\u2022\u2022");
  // The mask replaces the amount together with its plus sign and leaves the bracketed percent.
  // Counts such as the holdings figure are not money and are not masked at all.
  EXPECT_EQ(text("day_change"), "\u2022\u2022\u2022\u2022\u2022 (+0.42%)") << "the percent stays";
  EXPECT_EQ(text("holdings"), "4");

  performance::PerformanceMetrics m;
  m.total_return = -0.0004;
  m.net_contributions = core::Decimal::from_double_shortest(5000);
  stats.set(m);
  EXPECT_EQ(text("total_return"), "0.0%");
  // The text and the sign part ways on purpose: -0.0004 is -0.04 percent and rounds to a bare
  // 0.0%, while the sign is read from the unrounded number and stays negative.
  EXPECT_FALSE((*find_metric(catalog, "total_return")->sign)());
  EXPECT_EQ(text("net_contributions"), "\u2022\u2022\u2022\u2022\u2022");
  hidden.set(false);
  EXPECT_EQ(text("net_contributions"), "$5,000.00");
}

// The strip's performance figures are the whole history's, while the performance card
// beside them reads its own range: each tile says which, the label stays what menus list.
TEST_F(OverviewMetricCatalog, PerformanceEntriesNameTheirRange) {
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  auto stats = scope.run([] { return reactive::create_signal(performance::PerformanceMetrics{}); });
  const auto catalog = scope.run([&] { return metric_catalog(s, stats); });
  // The caption is put together from the entry's label and its range. An entry without a range
  // gives the label alone, as the last two checks show.
  const auto caption = [&](std::string_view id) {
    return performance::metric_label(*find_metric(catalog, id));
  };
  EXPECT_EQ(caption("annualized"), "Annualized \u00b7 MAX");
  EXPECT_EQ(caption("total_return"), "Time-Weighted \u00b7 MAX");
  EXPECT_EQ(caption("net_contributions"), "Net Contributions \u00b7 MAX");
  EXPECT_EQ(caption("var_95"), "VaR (95%, 1d) \u00b7 MAX");
  EXPECT_EQ(find_metric(catalog, "annualized")->label, "Annualized");
  // A portfolio figure is no range's.
  EXPECT_EQ(caption("total_gl"), "Total G/L");
  EXPECT_EQ(caption("return_on_cost"), "Return on Cost");
}

// Hidden amounts hide the money, not what a tile says it leaves out: the cost basis keeps
// its unpriced note as the gain beside it does.
TEST_F(OverviewMetricCatalog, HiddenAmountsKeepTheNotesBesideThem) {
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  state::PortfolioSnapshot snap;
  snap.texts.unrealized_gain = "+$80.00 (+10.00%) \u00b7 2 unpriced";
  snap.texts.cost = "$800.00 \u00b7 2 unpriced left out";
  s.portfolio.portfolio_snapshot.set(snap);
  auto stats = scope.run([] { return reactive::create_signal(performance::PerformanceMetrics{}); });
  const auto catalog = scope.run([&] { return metric_catalog(s, stats); });
  const auto text = [&](std::string_view id) { return (*find_metric(catalog, id)->value)(); };
  hidden.set(true);
  // The mask has to end at the amount. Replacing the whole text would also hide the percent and
  // the unpriced note, and a reader could not tell that the figure is incomplete.
  EXPECT_EQ(text("unrealized"), "\u2022\u2022\u2022\u2022\u2022 (+10.00%) \u00b7 2 unpriced");
  EXPECT_EQ(text("cost_basis"), "\u2022\u2022\u2022\u2022\u2022 \u00b7 2 unpriced left out");
  hidden.set(false);
  EXPECT_EQ(text("cost_basis"), "$800.00 \u00b7 2 unpriced left out");
}

TEST(PerformanceMetricsPanel, TextsByKind) {
  using performance::percent_text;
  using performance::ratio_text;
  using performance::signed_percent_text;
  EXPECT_EQ(signed_percent_text(0.0523), "+5.2%");
  EXPECT_EQ(signed_percent_text(-0.031), "-3.1%");
  EXPECT_EQ(signed_percent_text(0.0), "0.0%");
  // -0.0004 is -0.04 percent, which disappears at one decimal, and the minus must go with it.
  EXPECT_EQ(signed_percent_text(-0.0004), "0.0%");
  EXPECT_EQ(signed_percent_text(std::nullopt), "\u2014");
  // The unsigned form: a gain gets no plus, unlike signed_percent_text above. Both take a
  // fraction, so 0.07 is 7.0%.
  EXPECT_EQ(percent_text(0.07), "7.0%");
  EXPECT_EQ(ratio_text(1.234), "1.23");
  EXPECT_EQ(ratio_text(-0.5), "-0.50");
  // A ratio over a zero deviation can be infinite. It is shown as missing, like an absent value.
  EXPECT_EQ(ratio_text(std::numeric_limits<double>::infinity()), "\u2014");
}

// The page's small texts are figures and their names (the date and quote age, "Data to Jun
// 30", a tile's caption, a trade's date, a tag's count, "1-4 of 15"): each reads 4.5:1 on the
// page and on a card in every built-in theme. Only a missing figure's "—" may be faint.
TEST(OverviewReadTexts, ReachFourAndAHalfToOneInEveryBuiltInTheme) {
  // The signal is created in the root scope, so it remains valid after the test ends. It stays
  // installed as the theme source and must not belong to a shorter-lived scope.
  auto theme_signal =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  theme::install_theme_signal(theme_signal);
  // The table holds plain function pointers, not finished styles, so that each style is built
  // again under every theme. The more chip needs an argument; a lambda without captures wraps it
  // and still converts to such a pointer.
  const std::pair<const char*, theme::StyleRecord (*)()> styles[] = {
      {"date line", date_line_style},
      {"empty grid", empty_grid_label_style},
      {"placeholder detail", placeholder_detail_style},
      {"row's second text", widget_secondary_label_style},
      {"empty widget", widget_empty_label_style},
      {"stat caption", stat_caption_style},
      {"count pill", mono_pill_style},
      {"shortcut hint", mono_link_10_style},
      {"more chip", [] { return more_chip_style(20); }},
      {"card subtitle", card_subtitle_style},
      {"income caption", income_caption_style},
      {"event heading", event_header_style},
      {"event date", event_date_style},
      {"trade date", activity_date_style},
      {"pager range", pager_range_style},
      {"tag count", tag_count_style},
  };
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    // The theme has to be set before the styles are built, because they take their colours from
    // the current theme at the moment of the call.
    theme_signal.set(t);
    for (const auto& [name, style] : styles) {
      const theme::StyleRecord s = style();
      ASSERT_TRUE(s.color) << name;
      // A text must pass on both surfaces separately, since it can sit on the page or on a card.
      // The small allowance absorbs floating-point error for a colour that lands exactly on 4.5.
      for (const ThemeToken surface : {ThemeToken::BgPrimary, ThemeToken::BgSurface})
        EXPECT_GE(theme::contrast_ratio(*s.color, theme::color(surface)), 4.5 - 1e-9)
            << name << " on " << core::theme::token_name(surface);
    }
  }
  // The installed theme is shared by the whole process, so the default is put back for whatever
  // runs next.
  theme_signal.set(core::theme::built_in_default());
}

// Every kind's badge in recent activity, shares moved included, keeps the small text's margin
// on its tone in every built-in theme; the tone itself stays where black or white reach it.
TEST(OverviewActivityBadges, TextReadsOnEveryToneInEveryBuiltInTheme) {
  auto theme_signal =
      reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
  theme::install_theme_signal(theme_signal);
  std::vector<state::TransactionRow> rows;
  for (const core::TransactionKind kind : core::all_transaction_kinds()) {
    state::TransactionRow row;
    row.kind = kind;
    rows.push_back(row);
    // push_back stored a copy, so setting the flag now affects only the second row. Each kind ends
    // up in the list twice, without and with moved shares.
    row.moves_shares = true;
    rows.push_back(row);
  }
  for (const core::theme::Theme& t : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(t.name);
    theme_signal.set(t);
    for (const state::TransactionRow& row : rows) {
      const ActivityBadge badge = activity_badge(row);
      const theme::StyleRecord s = activity_badge_style(badge.tone);
      ASSERT_TRUE(s.color && s.background) << badge.text;
      const core::theme::Color tone = theme::color(badge.tone);
      // The alpha is forced to full so that contrast is measured against a solid tone. A
      // translucent colour would have no single contrast value without knowing what lies behind
      // it.
      const core::theme::Color opaque{tone.r, tone.g, tone.b, 255};
      // Black and white are the extremes of text colour. If neither reaches the limit on this
      // tone, no text colour can, and the style is free to change the background; otherwise the
      // background must remain the tone itself.
      const bool reachable =
          std::max(theme::contrast_ratio({0, 0, 0, 255}, opaque),
                   theme::contrast_ratio({255, 255, 255, 255}, opaque)) >= theme::kSmallTextContrast;
      if (reachable) {
        EXPECT_EQ(*s.background, tone) << badge.text;
      }
      // Measured against the background actually used, so it also holds for badges whose tone had
      // to be adjusted.
      EXPECT_GE(theme::contrast_ratio(*s.color, *s.background), theme::kSmallTextContrast - 1e-9)
          << badge.text;
    }
  }
  theme_signal.set(core::theme::built_in_default());
}

}  // namespace
}  // namespace vek::app::overview_grid
