/*
 * Builds bar, donut, treemap and column chart views off screen or in a test window and checks the
 * pixels they paint, the state they expose and the callbacks they fire. Data goes in through
 * reactive signals created by the tests, apart from the column chart, which takes a plain chart
 * value; theme and hidden amounts come from signals the fixture provides. Hover and zoom state is
 * read straight after the input that changes it, while the repaint test lets Qt process events
 * before it looks at the scene. Top-level widgets are handed to the fixture, which destroys them
 * before the UI context goes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/charts/bar_chart_view.h"
#include "app/ui/kit/charts/column_chart_view.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/charts/treemap_view.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/tests/event_counter.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

using core::theme::Color;
using core::theme::ThemeToken;
using test_support::EventCounter;

// Chart views shown off screen, with a theme cell the test can change.
class ChartViews : public test_support::WidgetSuite {
 protected:
  // Each test starts from the built-in theme, so the colours it measures do not depend on a theme
  // set by another test.
  void SetUp() override {
    UiContextTest::SetUp();
    theme_signal().set(core::theme::built_in_default());
  }
  // The widgets go first: they were built under the UI context and must not outlive it.
  void TearDown() override {
    widgets_.clear();
    UiContextTest::TearDown();
  }
  // Takes ownership of the widget and returns it as its own type, so a test can keep calling the
  // view's methods. The size is fixed because the tests probe pixels at absolute positions, and
  // events are processed so that the view is laid out before it is used.
  template <class W>
  W* show(W* w, int width, int height) {
    widgets_.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(width, height);
    w->show();
    QApplication::processEvents();
    return w;
  }
  // Converting to ARGB32 lets pixel() be compared exactly with a qRgba value, whatever format the
  // pixmap had.
  static QImage grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  // Holds top-level widgets only. A view with a parent window belongs to that window through Qt,
  // and adding it here as well could delete it twice.
  std::vector<std::unique_ptr<QWidget>> widgets_;
};

// The weights add up to 1, so the result runs from 0 for black to 1 for white; pure green gives
// 0.7152.
double luminance(QRgb c) { return (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0; }

// One item with the whole share and no children, so its block is the only one in the bar.
app::charts::TreemapItem item(std::string label, Color colour) {
  return {std::move(label), "100%", "$100", "", {}, colour, 100};
}

TEST_F(ChartViews, BarTextContrastFollowsTheBlockBrightness) {
  for (const auto& [colour, dark_text] :
       {std::pair{Color{255, 255, 255, 255}, true}, std::pair{Color{0, 0, 0, 255}, false}}) {
    auto items = reactive::create_signal(std::vector<app::charts::TreemapItem>{item("Equity", colour)});
    auto* view = show(new charts::BarChartView(items, reactive::create_signal(false)), 216, 60);
    const QImage image = grab(view);
    double darkest = 1;
    double brightest = 0;
    // Scans the middle of the 216 by 60 view, where the label is expected. Only the extremes
    // count, since smoothed glyph edges give every shade between text and block: on white, one
    // pixel below 0.3 is enough to show dark text.
    for (int y = 20; y < 40; ++y) {
      for (int x = 60; x < 160; ++x) {
        darkest = std::min(darkest, luminance(image.pixel(x, y)));
        brightest = std::max(brightest, luminance(image.pixel(x, y)));
      }
    }
    if (dark_text) {
      EXPECT_LT(darkest, 0.3) << "no dark label on a white block";
    } else {
      EXPECT_GT(brightest, 0.7) << "no light label on a black block";
    }
  }
}

TEST_F(ChartViews, HoveredDonutSliceKeepsItsColourAndTheOthersFade) {
  const Color red{200, 40, 40, 255};
  const Color blue{40, 80, 200, 255};
  auto slices =
      reactive::create_signal(std::vector<app::charts::DonutSlice>{{"A", {}, 1, red}, {"B", {}, 1, blue}});
  auto* view =
      show(new charts::DonutChartView(slices, reactive::create_signal(std::string()),
                                      reactive::create_signal(std::string()), reactive::create_signal(false)),
           200, 200);
  // R = 96, r = 69.12: the middle of the ring at three o'clock is slice A, at nine B.
  view->pin_pointer(QPointF(182, 100));
  // The pointer rests on A, so A must keep its exact colour while B, probed on the opposite side
  // of the ring, must differ from its own. Probing x = 184 is 84 from the centre, between the
  // radii 69.12 and 96.
  const QImage image = grab(view);
  EXPECT_EQ(image.pixel(184, 100), qRgba(red.r, red.g, red.b, 255));
  EXPECT_NE(image.pixel(17, 100), qRgba(blue.r, blue.g, blue.b, 255));
  EXPECT_EQ(view->state().hovered_slice, 0u);
}

TEST_F(ChartViews, TreemapFillsTilesAndZoomsByPath) {
  const Color green{40, 160, 80, 255};
  auto items = reactive::create_signal(std::vector<app::charts::TreemapItem>{
      {"Equity", "75%", "$300", "", {{"$200", "US", "50%", 200}, {"$100", "EU", "25%", 100}}, green, 300},
      {"Cash", "25%", "$100", "", {}, Color{200, 40, 40, 255}, 100}});
  // The path names tiles by label, while the view's zoom state holds the index of the item found
  // for it; an empty path shows the top level.
  auto path = reactive::create_signal(std::vector<std::string>{});
  auto* view = show(new charts::TreemapView(items, reactive::create_signal(false), path), 400, 200);
  EXPECT_EQ(grab(view).pixel(20, 20), qRgba(green.r, green.g, green.b, 255));
  // Zooming into Equity, item 0, replaces the two top tiles with its two children, US and EU.
  path.set({"Equity"});
  EXPECT_EQ(view->state().zoom, 0u);
  EXPECT_EQ(view->state().tiles.size(), 2u);
}

// The keys reach a chart's buckets as the pointer does: Tab stops once at the chart, the
// arrows walk its slices with the pointer's hover, Return presses the slice as the primary
// button, the menu key as the secondary one at the slice, and Escape lets the chart go.
TEST_F(ChartViews, TheKeysWalkADonutsSlicesAndPressThemAsThePointerDoes) {
  // The middle slice has a zero share and so no arc to point at; the arrows must step from index 0
  // straight to 2.
  auto slices =
      reactive::create_signal(std::vector<app::charts::DonutSlice>{{"A", {}, 1, Color{200, 40, 40, 255}},
                                                                   {"None", {}, 0, Color{}},
                                                                   {"B", {}, 1, Color{40, 80, 200, 255}}});
  // The view is a child here because focus and reading order are asked of a window. The fixture
  // owns the window, and the window owns the view.
  auto* window = new QWidget;
  widgets_.emplace_back(window);
  auto* view = new charts::DonutChartView(slices, reactive::create_signal(std::string()),
                                          reactive::create_signal(std::string()),
                                          reactive::create_signal(false), window);
  view->setGeometry(0, 0, 200, 200);
  std::vector<std::pair<size_t, bool>> clicks;
  std::vector<std::pair<size_t, QPoint>> menus;
  view->on_click = [&](size_t slice, bool command) { clicks.emplace_back(slice, command); };
  view->on_context_click = [&](size_t slice, bool, size_t, double x, double y) {
    menus.emplace_back(slice, QPoint(static_cast<int>(x), static_cast<int>(y)));
  };
  window->resize(200, 200);
  window->show();
  window->activateWindow();
  // Keyboard focus is only given inside an active window, so the focus calls below depend on this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(ui::toolkit::controls_in_reading_order(window), std::vector<QWidget*>{view});
  view->clearFocus();  // the window's activation may have handed it the focus, unringed
  // Taken without focus, as the baseline for the ring check further down.
  const QImage before = grab(view);
  ui::toolkit::focus_control(view, Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), view);

  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->state().hovered_slice, 0u);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->state().hovered_slice, 2u) << "past the slice without a share";
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->state().hovered_slice, 0u) << "round from the last";
  QTest::keyClick(view, Qt::Key_Space);
  // Return pressed slice 2 and Space pressed slice 0 after the wrap; with no modifier held, both
  // report command as false.
  EXPECT_EQ(clicks, (std::vector<std::pair<size_t, bool>>{{2, false}, {0, false}}));
  ASSERT_TRUE(ui::toolkit::open_focused_key_menu(window));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, 0u);
  // The middle of the ring lies (96 + 69.12) / 2 = 82.56 from the centre at 100, so slice A's
  // point is near x = 183, y = 100. The tolerance absorbs the cut to whole pixels.
  EXPECT_LT(std::abs(menus[0].second.x() - 183), 2) << "at the slice, where the pointer would be";
  EXPECT_LT(std::abs(menus[0].second.y() - 100), 2);

  // The chart wears the focus ring while the keys are on it.
  const QImage ringed = grab(view);
  // The donut's radius of 96 leaves the top 4 pixels free, so a change in row 0 comes from the
  // focus ring and not from a hovered slice.
  EXPECT_NE(ringed.pixel(100, 0), before.pixel(100, 0));
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(view->hasFocus());
  EXPECT_FALSE(view->state().hovered_slice);
}

TEST_F(ChartViews, TheKeysPressATreemapsTilesAsThePointerDoes) {
  auto items = reactive::create_signal(std::vector<app::charts::TreemapItem>{
      {"Equity", "75%", "$300", "", {{"$200", "US", "50%", 200}, {"$100", "EU", "25%", 100}}, Color{}, 300},
      {"Cash", "25%", "$100", "", {}, Color{200, 40, 40, 255}, 100}});
  auto path = reactive::create_signal(std::vector<std::string>{});
  auto* window = new QWidget;
  widgets_.emplace_back(window);
  auto* view = new charts::TreemapView(items, reactive::create_signal(true), path, window);
  view->setGeometry(0, 0, 400, 200);
  std::vector<size_t> clicks;
  view->on_click = [&](size_t item, bool) { clicks.push_back(item); };
  window->resize(400, 200);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ui::toolkit::focus_control(view, Qt::TabFocusReason);
  using Kind = app::charts::TreemapHover::Kind;
  // With nothing hovered yet, a backward arrow enters at the end, which is item 1 of two.
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(view->state().hover, (app::charts::TreemapHover{Kind::Item, 1, 0})) << "from the last";
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(view->state().hover, (app::charts::TreemapHover{Kind::Item, 0, 0})) << "the tile, not a child";
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(clicks, std::vector<size_t>{0});
  // The pointer takes over: its hover, and the keys start again from the first.
  QTest::mouseMove(view, QPoint(390, 100));
  // Cash has 100 of the total 400, and the point near the right edge falls in its tile.
  EXPECT_EQ(view->state().hover, (app::charts::TreemapHover{Kind::Item, 1, 0}));
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(view->state().hover, (app::charts::TreemapHover{Kind::Item, 0, 0}));
  // Zoomed in, a press does nothing, for the keys as for the pointer.
  path.set({"Equity"});
  QTest::keyClick(view, Qt::Key_Right);
  QTest::keyClick(view, Qt::Key_Return);
  // Still the single press made before zooming; a second entry would mean the zoomed tile took the
  // key.
  EXPECT_EQ(clicks, std::vector<size_t>{0});
}

TEST_F(ChartViews, ThemeAndHideAmountsRepaintWithoutRebuilding) {
  app::charts::ColumnChart chart{{{"Jan", {1500.0}, {}}},
                                 {"In"},
                                 {Color{200, 40, 40, 255}},
                                 app::charts::ChartValueKind::money(core::Currency::USD)};
  auto* view = show(new charts::ColumnChartView(chart), 300, 200);
  // Installed after the view was shown and its events processed, so the first paint is not
  // counted.
  EventCounter counter(QEvent::Paint);
  view->installEventFilter(&counter);
  // Reads the first stroked line of the scene as the grid. Without any line it returns a default
  // colour, which fails the comparison below instead of crashing.
  auto grid_colour = [&] {
    for (const auto& op : view->current_scene()) {
      if (const auto* line = std::get_if<app::charts::StrokeLine>(&op)) return line->color;
    }
    return Color{};
  };
  core::theme::Theme theme = core::theme::built_in_default();
  // Only the grid token changes, so the new line colour can come from nowhere but the theme just
  // set.
  theme.tokens[ThemeToken::ChartGrid] = Color{1, 2, 3, 255};
  theme_signal().set(theme);
  QApplication::processEvents();
  EXPECT_GT(counter.count, 0);
  EXPECT_EQ(grid_colour(), (Color{1, 2, 3, 255}));

  // A fresh baseline, so the paint caused by the theme change cannot pass for one caused by hiding
  // the amounts.
  const int before = counter.count;
  hidden.set(true);
  QApplication::processEvents();
  EXPECT_GT(counter.count, before);
  bool masked = false;
  for (const auto& op : view->current_scene()) {
    if (const auto* t = std::get_if<app::charts::DrawText>(&op))
      masked |= t->text == "\u2022\u2022\u2022\u2022\u2022";
  }
  EXPECT_TRUE(masked);
}

}  // namespace
}  // namespace vek::app::ui
