// The Performance page's metrics band in an offscreen window with motion off: dragging a
// card reorders the preference list, right presses open the menu for a card or for the
// strip, a primary press opens nothing; the minimised bar with every metric hidden is
// still 44 high and expands on a click but not on a right press; the buttons switch and
// store their flags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/performance/metrics_header_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

namespace performance_metrics_view_test {

using data::config::MetricPref;
using Written = std::vector<std::pair<std::string, std::string>>;

// Mounts the metrics band and the widgets button over an empty app state and watches what presses
// on them do. Presses go in as Qt mouse events, and results are read back from the signals in `s`,
// from the widgets, and from two recorders that stand where the stores would be: `saves` for
// preference lists and `written` for flags. A test sets any starting preferences first, then calls
// show(), and calls settle() after each action before it looks at anything.
class PerformanceMetricsView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // With motion off, geometry reaches its final values within settle(), so tests can compare
    // exact pixels without waiting.
    set_prefs([](app::animation::MotionPrefs& m) { m.enabled = false; });
    // The state comes first: the installed context, the saver and `ctx` below all take signals or
    // callbacks from it.
    s = scope.run([] { return state::AppState::create_empty(); });
    app::ui_context::install({motion, s.prefs.hide_amounts, scheduler, clock});
    // Each call appends the whole list, so `saves.size()` counts store calls and `saves[0]` is the
    // complete order after the first one.
    s.shared->callbacks.list_savers.save_performance_metric_prefs =
        std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
            [this](const std::vector<MetricPref>& list) { saves.push_back(list); });
    s.layout.performance_metric_prefs.set(window::default_performance_metric_prefs());
    scope.run([&] {
      ctx.metrics = reactive::create_signal(app::performance::PerformanceMetrics{});
      ctx.grid =
          *app::customize::surface_grid_context(s, app::performance::kMetricsSurface, false, {scheduler, {}});
      // These two are the state's own signals, not new ones, so a click handled through `ctx` can
      // be checked in `s.layout`.
      ctx.minimized = s.layout.performance_metrics_minimized;
      ctx.widgets_visible = s.layout.performance_widgets_visible;
    });
    // Pairs are kept in call order, which lets a test compare the full sequence and so also notice
    // an extra write.
    ctx.writer = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
        [this](const std::string& key, const std::string& value) { written.emplace_back(key, value); });
  }
  // The widgets go before the base class tears down what they were built on. A test that never
  // called show() leaves `window_` null, and deleting null does nothing.
  void TearDown() override {
    delete window_;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  void show(int width = 1100, int height = 400) {
    window_ = new QWidget;
    auto* column = new toolkit::View(toolkit::Axis::Column, window_);
    scope.run([&] {
      column->add(ui::performance::metrics_area(ctx));
      column->add(ui::performance::widgets_button(ctx, false));
    });
    column->setGeometry(0, 0, width, height);
    window_->resize(width, height);
    window_->show();
    settle();
  }
  static void settle() {
    // processEvents() alone does not deliver deferred deletes here, so replaced widgets would
    // still be found by name; they are flushed explicitly. Several rounds are run because handling
    // one event may post another.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Needs show() to have run, since it searches below `window_`. Gives null when no widget of that
  // name and type exists.
  template <class W = QWidget>
  W* find(const QString& name) const {
    return window_->findChild<W*>(name);
  }
  toolkit::View* card(const std::string& id) const {
    return find<toolkit::View>(QString::fromStdString("performance-metric-" + id));
  }
  // Reads the preference list and not the widgets, so it gives the stored order even for an id
  // that has no card.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const MetricPref& p : s.layout.performance_metric_prefs.get_untracked())
      if (p.visible) out.push_back(p.id);
    return out;
  }
  // Taken from the overlay state, as the menu itself is not drawn in this window. Clearing the
  // menu's position leaves these items in place until another menu replaces them.
  std::vector<std::string> menu_labels() const {
    std::vector<std::string> out;
    for (const auto& item : s.overlays.context_menu_items.get_untracked()) out.push_back(item.label);
    return out;
  }
  bool menu_has(const std::string& label) const {
    const auto labels = menu_labels();
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  }

  state::AppState s;
  app::performance::MetricsContext ctx;
  std::vector<std::vector<MetricPref>> saves;
  Written written;
  QWidget* window_ = nullptr;
};

TEST_F(PerformanceMetricsView, DraggingACardReordersAndRightPressesOpenTheMenu) {
  show();
  ASSERT_TRUE(card("total_return") && card("annualized") && card("market_gain"));
  EXPECT_EQ(card("volatility"), nullptr) << "hidden by default";
  auto* strip = qobject_cast<sortable::CardStrip*>(card("total_return")->parentWidget());
  ASSERT_NE(strip, nullptr);

  // A press and release on one spot is not a drag: it must neither open a menu nor save an order.
  toolkit::View* first = card("total_return");
  QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
  QTest::mouseRelease(first, Qt::LeftButton, {}, first->rect().center());
  settle();
  EXPECT_FALSE(s.overlays.context_menu_position.get_untracked()) << "a primary press opens no menu";
  EXPECT_TRUE(saves.empty());

  // Both points are in the strip's coordinates because the moves are sent to the strip, not the
  // card. The target is the offset from the first card to "annualized", two slots along, plus 10
  // px.
  const QPoint from = first->mapTo(strip, first->rect().center());
  const QPoint to =
      from + (card("annualized")->geometry().topLeft() - first->geometry().topLeft()) + QPoint(10, 0);
  QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
  // Ten even steps, the last landing exactly on `to`: over a 300 px way each move is 30 px.
  // However many moves there are, the drag saves once.
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(strip, from + (to - from) * i / 10);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
  settle();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(shown(), (std::vector<std::string>{"xirr", "annualized", "total_return", "max_drawdown",
                                               "net_contributions", "market_gain"}));
  EXPECT_EQ(saves[0].back().id, "end_value") << "the hidden metrics keep their places";

  toolkit::View* gain = card("market_gain");
  QTest::mousePress(gain, Qt::RightButton, {}, QPoint(5, 5));
  settle();
  EXPECT_TRUE(menu_has("Hide Market Gain"));
  // The menu's position is in window coordinates, so the card's (5, 5) is mapped before comparing.
  const QPoint at = gain->mapTo(window_, QPoint(5, 5));
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(),
            (state::WindowPoint{double(at.x()), double(at.y())}));

  // Cleared so that the check below can pass only if the second press sets a position again.
  s.overlays.context_menu_position.set(std::nullopt);
  QWidget* area = find(QStringLiteral("performance-cards-area"));
  ASSERT_NE(area, nullptr);
  QTest::mousePress(area, Qt::RightButton, {}, QPoint(area->width() - 4, area->height() - 3));
  settle();
  ASSERT_TRUE(s.overlays.context_menu_position.get_untracked());
  EXPECT_TRUE(menu_has("Reset to defaults"));
  EXPECT_FALSE(menu_has("Hide Market Gain")) << "the empty strip's menu names no metric";
}

TEST_F(PerformanceMetricsView, AnIdNoMetricHasTakesNoSlotAndKeepsItsPlace) {
  std::vector<MetricPref> prefs = window::default_performance_metric_prefs();
  // The list now starts total_return, gone, xirr.
  prefs.insert(prefs.begin() + 1, MetricPref{"gone", true, false});
  s.layout.performance_metric_prefs.set(prefs);
  show();
  toolkit::View* first = card("total_return");
  toolkit::View* second = card("xirr");
  ASSERT_TRUE(first && second);
  // QRect::right() is left + width - 1, hence the 1; the 8 is the gap between cards. A card at 0
  // that is 180 wide has right() 179, so the next starts at 188.
  EXPECT_EQ(second->geometry().left(), first->geometry().right() + 1 + 8) << "no gap where the id stands";

  auto* strip = qobject_cast<sortable::CardStrip*>(first->parentWidget());
  ASSERT_NE(strip, nullptr);
  const QPoint from = second->mapTo(strip, second->rect().center());
  // 10 px inside the first card's left edge, so the drop puts "xirr" ahead of it.
  const QPoint to = first->mapTo(strip, QPoint(10, first->height() / 2));
  QTest::mousePress(second, Qt::LeftButton, {}, second->rect().center());
  for (int i = 1; i <= 10; ++i) QTest::mouseMove(strip, from + (to - from) * i / 10);
  QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
  settle();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0][0].id, "xirr");
  EXPECT_EQ(saves[0][1].id, "gone") << "the unknown id stays where it stood";
  EXPECT_EQ(saves[0][2].id, "total_return");
}

TEST_F(PerformanceMetricsView, TheButtonsSwitchTheBandAndTheWidgetsAndStoreTheirFlags) {
  show();
  QWidget* minimize = find(QStringLiteral("performance-minimize-metrics"));
  ASSERT_NE(minimize, nullptr);
  QTest::mouseClick(minimize, Qt::LeftButton, {}, minimize->rect().center());
  settle();
  EXPECT_TRUE(s.layout.performance_metrics_minimized.get_untracked());
  QWidget* bar = find(QStringLiteral("performance-metrics-bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->height(), 44);
  EXPECT_EQ(
      bar->findChildren<toolkit::View*>(QRegularExpression("^performance-compact-item-[a-z_0-9]+$")).size(),
      6);

  QWidget* widgets = find(QStringLiteral("performance-widgets-button"));
  ASSERT_NE(widgets, nullptr);
  // The expected flag is derived from the starting value, so the test holds whichever default
  // applies.
  const bool before = s.layout.performance_widgets_visible.get_untracked();
  QTest::mouseClick(widgets, Qt::LeftButton, {}, widgets->rect().center());
  settle();
  EXPECT_NE(s.layout.performance_widgets_visible.get_untracked(), before);
  EXPECT_EQ(written, (Written{{"performance.metrics_minimized", "true"},
                              {"performance.widgets_visible", before ? "false" : "true"}}));

  // Hidden, the button takes no room in its row.
  auto* row = new toolkit::View(toolkit::Axis::Row, window_);
  scope.run([&] { row->add(ui::performance::widgets_button(ctx, true)); });
  row->setGeometry(0, 300, 200, 40);
  row->show();
  settle();
  // Searched from the row, because the window already holds a button of the same name from show().
  auto* hidden_button = row->findChild<QWidget*>(QStringLiteral("performance-widgets-button"));
  ASSERT_NE(hidden_button, nullptr);
  EXPECT_FALSE(hidden_button->isVisibleTo(window_));
  EXPECT_EQ(row->sizeHint().width(), 0);
}

TEST_F(PerformanceMetricsView, EveryMetricHiddenTheBarStaysAndOnlyAPrimaryClickExpands) {
  std::vector<MetricPref> none = window::default_performance_metric_prefs();
  for (MetricPref& p : none) p.visible = false;
  s.layout.performance_metric_prefs.set(none);
  // Set on the signal directly, which bypasses the writer, so `written` is still empty when the
  // presses begin.
  s.layout.performance_metrics_minimized.set(true);
  show();
  QWidget* bar = find(QStringLiteral("performance-metrics-bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->height(), 44);
  EXPECT_TRUE(bar->findChildren<toolkit::View*>(QRegularExpression("^performance-compact-item-[a-z_0-9]+$"))
                  .isEmpty());

  QTest::mousePress(bar, Qt::RightButton, {}, QPoint(40, 20));
  settle();
  EXPECT_TRUE(s.overlays.context_menu_position.get_untracked());
  EXPECT_TRUE(menu_has("Reset to defaults"));
  EXPECT_TRUE(s.layout.performance_metrics_minimized.get_untracked()) << "a right press does not expand";
  EXPECT_TRUE(written.empty());

  // The same point as the right press, so only the mouse button differs.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(40, 20));
  settle();
  EXPECT_FALSE(s.layout.performance_metrics_minimized.get_untracked());
  EXPECT_EQ(written, (Written{{"performance.metrics_minimized", "false"}}));
  EXPECT_NE(find(QStringLiteral("performance-metrics-strip")), nullptr);
}

TEST_F(PerformanceMetricsView, CompactItemsShowArrowsBySignAndFollowANewRecord) {
  s.layout.performance_metrics_minimized.set(true);
  show();
  // Looks the label up afresh on each call, inside its own item since every item names its label
  // alike. "(missing)" keeps an absent label distinct from an empty one.
  const auto value_of = [&](const char* id) {
    auto* item = find(QString::fromUtf8("performance-compact-item-") + id);
    auto* label =
        item ? item->findChild<toolkit::TextLabel*>(QStringLiteral("performance-compact-value")) : nullptr;
    return label ? label->text().toStdString() : std::string("(missing)");
  };
  EXPECT_EQ(value_of("total_return"), "\u2014");
  app::performance::PerformanceMetrics m;
  // The return is a fraction, -0.042 shown as -4.2%, while the drawdown is already in percent,
  // -3.0 shown as -3.0%.
  m.total_return = -0.042;
  m.max_drawdown = -3.0;
  ctx.metrics.set(m);
  settle();
  EXPECT_EQ(value_of("total_return"), "\u25bc -4.2%");
  // A drawdown is a loss, drawn as the other losses are.
  EXPECT_EQ(value_of("max_drawdown"), "\u25bc -3.0%");
}

}  // namespace performance_metrics_view_test
}  // namespace
}  // namespace vek::app::ui
