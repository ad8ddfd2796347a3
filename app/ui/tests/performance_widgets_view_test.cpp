// The performance widgets off screen: hiding amounts masks the movers' gains and the trades'
// amounts in place (the rows stay the same widgets, returns unchanged), and the strip's tab
// and toggle clicks rebuild only what they key.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/performance/widgets/bodies_view.h"
#include "app/ui/pages/performance/widgets/strip_view.h"
#include "app/ui/pages/performance/widgets/trades_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::performance::widgets {
namespace {
namespace performance_widgets_view_test {

using namespace std::chrono;
using ui::toolkit::TextLabel;

// Builds the real widget views from hand-made signals, lays them out without putting a window on
// screen, and reads the result back through labels found by object name. Clicks are dispatched
// straight to the views; they change the input signals and call a writer that records each setting
// instead of storing it. Comparing label pointers before and after a change tells an update in
// place from a rebuild. After a change that replaces children the views have to settle first, or
// the old labels would still be found.
core::Date day(int y, unsigned m, unsigned d) { return core::Date{year{y}, month{m}, std::chrono::day{d}}; }

// Searches at every depth and gives an empty list when no label has the name. Comparing whole
// lists makes a missing or extra label fail as well as a wrong text.
std::vector<std::string> texts(QWidget* root, const char* name) {
  std::vector<std::string> out;
  for (auto* l : root->findChildren<TextLabel*>(QString::fromUtf8(name)))
    out.push_back(l->text().toStdString());
  return out;
}

// Lets the views settle: layouts, and the replaced children really gone.
void settle() {
  QApplication::processEvents();
  // processEvents does not deliver the deferred deletes posted at this level, so they are sent by
  // hand; the null receiver means for all objects.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Owns the shown widgets and the log of written settings. The reactive scope and the hidden signal
// are inherited, and a test that flips hidden changes the inputs made here too.
class PerformanceWidgetViews : public ui::test_support::WidgetSuite {
 protected:
  void TearDown() override {
    // The widgets were built in the inherited scope and read its signals, so they are destroyed
    // before the base class tears down.
    widgets_.clear();
    UiContextTest::TearDown();
  }
  // Takes ownership of the widget; the returned pointer stays valid until TearDown.
  QWidget* show(QWidget* w) {
    widgets_.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    // The fixed height matters to the scrolling test, whose limit on built rows depends on how
    // many fit.
    w->resize(900, 420);
    w->show();
    settle();
    return w;
  }
  WidgetInputs inputs() {
    WidgetInputs in;
    scope.run([&] {
      using reactive::create_signal;
      in.selected = create_signal(uint32_t{0});
      // Entries follow the tab order: movers 1M, flows YTD, trades MAX, dividends 1Y. MAX for
      // trades keeps the dated rows of the tests inside the window.
      in.timeframes = create_signal(WidgetTimeframes{"1M", "YTD", "MAX", "1Y"});
      in.transactions = create_signal(state::TransactionRows());
      in.holdings = create_signal(state::HoldingRows());
      in.selected_accounts = create_signal(std::vector<std::string>{});
      in.cache = create_signal(state::SeriesCache());
      in.amounts_hidden = hidden;
      in.trades_chart = create_signal(false);
      in.base_currency = create_signal(core::Currency::USD);
      in.card_height = create_signal(360.0);
    });
    in.writer = [this](const std::string& key, const std::string& value) {
      written.emplace_back(key, value);
    };
    // A fixed clock keeps the timeframe windows independent of the day the tests run.
    in.now = [] { return core::Instant(sys_days(day(2024, 6, 10))); };
    return in;
  }
  std::vector<std::unique_ptr<QWidget>> widgets_;
  std::vector<std::pair<std::string, std::string>> written;
};

TEST_F(PerformanceWidgetViews, HidingAmountsMasksGainsInPlace) {
  // Each mover is a ticker, a return as a fraction and a gain in money, with the rising list
  // before the falling one. AAPL has a positive return and a negative gain, so the sign of the
  // gain must come from the gain itself.
  const MoversData data{{{"NVDA", 0.123, 1234.6}, {"AAPL", 0.02, -5}}, {{"TSLA", -0.3, -400}}};
  QWidget* body = show(scope.run([&] { return movers_body(data, hidden); }));
  const QList<TextLabel*> before = body->findChildren<TextLabel*>("mover-gain");
  // Gains are rounded to whole dollars: 1234.6 shows as +$1,235.
  EXPECT_EQ(texts(body, "mover-gain"), (std::vector<std::string>{"+$1,235", "-$5", "-$400"}));
  hidden.set(true);
  EXPECT_EQ(texts(body, "mover-gain"), (std::vector<std::string>(3, std::string(visibility::kMask))));
  EXPECT_EQ(body->findChildren<TextLabel*>("mover-gain"), before) << "the same cells, not rebuilt";
  // The tiles show returns, not amounts, so they stay readable: 0.123 gives +12.3%.
  EXPECT_EQ(texts(body, "tile-value"), (std::vector<std::string>{"NVDA +12.3%", "TSLA -30.0%"}));
}

TEST_F(PerformanceWidgetViews, TradesTableMasksAmountsWithoutRebuilding) {
  WidgetInputs in = inputs();
  state::TransactionRow buy;
  buy.account_id = "a1";
  buy.kind = core::TransactionKind::Buy;
  buy.trade_date = day(2024, 3, 5);
  buy.amount_in_base = core::dec("1234.5");
  buy.price = core::dec("50");
  buy.symbol = "UP";
  buy.security_id = "s-up";
  std::map<state::SeriesKey, state::CachedSeries> cache;
  // The return since the trade compares the last point with the trade price: 60 / 50 - 1 is
  // +20.0%. The earlier point, 55, plays no part.
  cache[state::SeriesKey{state::SeriesKind::Security, "s-up"}].points = {{0, 55}, {1, 60}};
  in.cache.set(state::series_cache_of(std::move(cache)));
  in.transactions.set({buy});
  QWidget* widget = show(scope.run([&] { return trades_widget(in); }));
  const QList<TextLabel*> rows = widget->findChildren<TextLabel*>("trade-amount");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(texts(widget, "trade-amount"), (std::vector<std::string>{"$1,234.50"}));
  EXPECT_EQ(texts(widget, "trade-since"), (std::vector<std::string>{"+20.0% since"}));
  hidden.set(true);
  settle();
  EXPECT_EQ(texts(widget, "trade-amount"), (std::vector<std::string>{std::string(visibility::kMask)}));
  EXPECT_EQ(texts(widget, "trade-since"), (std::vector<std::string>{"+20.0% since"}));
  EXPECT_EQ(widget->findChildren<TextLabel*>("trade-amount"), rows) << "rows not rebuilt";
  // The first tile shows an amount, so it is masked along with the rows.
  EXPECT_EQ(texts(widget, "tile-value")[0], std::string(visibility::kMask));

  // Chart, then Table: each writes once; the body changes, the tiles stay.
  auto* chart = widget->findChild<ui::toolkit::View*>("trades-chart-toggle");
  ASSERT_NE(chart, nullptr);
  chart->dispatch_click();
  settle();
  EXPECT_TRUE(widget->findChildren<TextLabel*>("trade-amount").empty());
  widget->findChild<ui::toolkit::View*>("trades-table-toggle")->dispatch_click();
  settle();
  EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{
                         {"performance.trades_view", "chart"}, {"performance.trades_view", "table"}}));
  // Only the number of rows is checked, since amounts are still hidden at this point.
  EXPECT_EQ(widget->findChildren<TextLabel*>("trade-amount").size(), 1u);
}

TEST_F(PerformanceWidgetViews, TheTradesListBuildsOnlyTheRowsInViewAndTheRestOnScroll) {
  WidgetInputs in = inputs();
  std::vector<state::TransactionRow> trades;
  for (int i = 0; i < 100; ++i) {
    state::TransactionRow t;
    t.account_id = "a1";
    t.kind = i % 2 ? core::TransactionKind::Sell : core::TransactionKind::Buy;
    // Days run from 1 to 28, so each date is valid in any month. Dates do not follow the amounts:
    // the largest trade, i = 99, falls on 16 April.
    t.trade_date = day(2024, 1 + i % 12, 1 + i % 28);
    t.amount_in_base = core::dec(std::to_string(1000 + i));
    t.price = core::dec("10");
    t.symbol = "T" + std::to_string(i);
    t.security_id = "s-" + std::to_string(i);
    trades.push_back(t);
  }
  in.transactions.set(trades);
  QWidget* widget = show(scope.run([&] { return trades_widget(in); }));
  settle();
  const auto built = [&] { return widget->findChildren<TextLabel*>("trade-amount").size(); };
  EXPECT_GT(built(), 0u);
  EXPECT_LT(built(), 30u) << "a 420 px card shows about a dozen rows";
  // The largest trade first; scrolled to the end, the smallest is built.
  EXPECT_EQ(texts(widget, "trade-amount").front(), "$1,099.00");
  auto* rows = widget->findChild<QAbstractScrollArea*>("trade-rows");
  ASSERT_NE(rows, nullptr);
  rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
  settle();
  // The scrolled list is searched for the smallest amount, 1000 + 0, and the count below shows
  // that rows scrolled out of view do not pile up.
  const std::vector<std::string> shown = texts(widget, "trade-amount");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "$1,000.00"), shown.end());
  EXPECT_LT(built(), 30u);
}

TEST_F(PerformanceWidgetViews, AStoredChartBuildsTheChartAndWritesNothing) {
  WidgetInputs in = inputs();
  // Set before the widget is built, as a stored choice would be. Opening on it is not a new
  // choice, so the writer must stay silent.
  in.trades_chart.set(true);
  QWidget* widget = show(scope.run([&] { return trades_widget(in); }));
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(texts(widget, "trades-chart-toggle").size(), 1u);
  // No trades: the chart mode says so.
  ASSERT_NE(widget->findChild<QWidget*>("widget-empty"), nullptr);
}

TEST_F(PerformanceWidgetViews, TabsRebuildTheHostAndChipsEditTheSelectedEntry) {
  WidgetInputs in = inputs();
  QWidget* strip = show(scope.run([&] { return widget_strip(in, true); }));
  EXPECT_EQ(texts(strip, "widget-description"),
            (std::vector<std::string>{"Window return of held positions"}));
  // A QPointer turns null when its widget is deleted, which shows that the old body was destroyed
  // and not merely hidden. The body is the empty one because the inputs hold no positions.
  QPointer<QWidget> movers_empty = strip->findChild<QWidget*>("widget-empty");
  ASSERT_TRUE(movers_empty);
  strip->findChild<ui::toolkit::View*>("widget-tab-1")->dispatch_click();
  settle();
  EXPECT_EQ(in.selected.get_untracked(), 1u);
  EXPECT_FALSE(movers_empty) << "the movers body went with its scope";
  strip->findChild<ui::toolkit::View*>("timeframe-chip-6M")->dispatch_click();
  // The chip changes the entry of the selected tab, index 1, from YTD to 6M and leaves the other
  // three alone.
  EXPECT_EQ(in.timeframes.get_untracked(), (WidgetTimeframes{"1M", "6M", "MAX", "1Y"}));
  // One changed timeframe writes the whole set, keyed by widget name in alphabetical order and not
  // in tab order.
  EXPECT_EQ(written, (std::vector<std::pair<std::string, std::string>>{
                         {"performance.widget_selected", "flows"},
                         {"performance.widget_timeframes",
                          R"({"dividends":"1Y","flows":"6M","movers":"1M","trades":"MAX"})"}}));
  QWidget* hidden_strip = show(scope.run([&] { return widget_strip(in, false); }));
  EXPECT_EQ(hidden_strip->findChild<QWidget*>("widget-host"), nullptr);
}

}  // namespace performance_widgets_view_test
}  // namespace
}  // namespace vek::app::performance::widgets
