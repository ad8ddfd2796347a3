// The setup screen and the onboarding overlay as layers of a shown window: what clicks
// reach beneath them, and where the card sits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QTest>
#include <memory>

#include "app/logic/tests/startup_fakes.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/first_launch/setup_screen_view.h"
#include "app/ui/pages/onboarding/overlay_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/entrance_reveal.h"
#include "core/keymap/builtin.h"

namespace vek::app::ui {
namespace {

using namespace std::chrono_literals;
using app::onboarding::OnboardingPage;

// Every test stacks its layers over `beneath`, a full-window view whose click count tells whether
// a click got through. The layers are made after `beneath`, and Qt puts a later sibling on top, so
// the order of creation matters.
class OnboardingLayers : public test_support::WidgetSuite {
 protected:
  // A static method hides the base's one of the same name, and gtest calls only this one, so the
  // base's suite setup has to be called by hand.
  static void SetUpTestSuite() {
    WidgetSuite::SetUpTestSuite();
    install_keymap(std::make_shared<core::keymap::Keymap>(core::keymap::initial_bindings()));
  }
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    // The anchors are cleared here and again in TearDown because the call names no window: what
    // one test registered must not show up in the next.
    app::onboarding::clear_tour_anchors();
    s = scope.run([] { return state::AppState::create_empty(); });
    window = new QWidget;
    window->resize(1280, 800);
    // What lies beneath: a control that counts the clicks it gets.
    beneath = new toolkit::View(toolkit::Axis::Row, window);
    beneath->setGeometry(0, 0, 1280, 800);
    beneath->set_on_click([this] {
      ++beneath_clicks;
      return toolkit::EventFlow::Stop;
    });
  }
  void TearDown() override {
    // The window takes its child views and layers with it. This comes before the base's teardown,
    // so no widget outlives what the base set up for it.
    delete window;
    QApplication::processEvents();
    app::onboarding::clear_tour_anchors();
    UiContextTest::TearDown();
  }
  void show() {
    window->show();
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  ui::onboarding::OverlayLayers overlay() {
    return scope.run([&] {
      auto c = app::onboarding::context_of(s);
      return ui::onboarding::install_overlay_layers(window, c, {}, scheduler);
    });
  }
  // A click where a person would click: on whatever is topmost at that point.
  void click(QPoint at) {
    // childAt passes over hidden children and those transparent for mouse events, so it gives the
    // widget a real press would meet. The point is then mapped into that widget, since mouseClick
    // takes local coordinates.
    QWidget* w = window->childAt(at);
    if (!w) w = window;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(window, at));
  }

  state::AppState s;
  QWidget* window = nullptr;
  toolkit::View* beneath = nullptr;
  int beneath_clicks = 0;
};

TEST_F(OnboardingLayers, TheSetupScreenSwallowsClicksWhileItShowsAndFades) {
  app::first_launch::SetupScreen screen;
  scope.run([&] {
    screen = app::first_launch::make_setup_screen(
        reactive::create_signal(true), reactive::create_signal(state::StartupState{}),
        reactive::create_signal(false), reactive::create_signal(false), reactive::create_signal(false));
    ui::first_launch::install_setup_screen(window, screen, {scheduler, clock});
  });
  show();
  click({20, 20});
  click({640, 400});
  EXPECT_EQ(beneath_clicks, 0);
  // The failed phase sends the screen away. It must go on taking clicks 180 ms (80 + 100) later,
  // while it still fades.
  screen.progress.set({app::first_launch::Phase::Failed, "x"});
  ASSERT_TRUE(tick(80ms));
  ASSERT_TRUE(tick(100ms));  // fading
  settle();
  click({20, 20});
  EXPECT_EQ(beneath_clicks, 0) << "still fading";
  // Runs the clock on until tick reports nothing left to do; only then may the click reach the
  // view beneath.
  while (tick(16ms)) {}
  settle();
  click({20, 20});
  EXPECT_EQ(beneath_clicks, 1) << "gone";
}

// With 12 px kept on both sides, 260 px would leave 236 for the card. It stays at 240 instead and
// ends at 252, 8 px from the right edge.
TEST_F(OnboardingLayers, ANarrowWindowKeepsA240PxCard12PxFromTheCorner) {
  window->resize(260, 300);
  beneath->setGeometry(0, 0, 260, 300);
  auto layers = overlay();
  s.status.onboarding_open.set(true);
  show();
  settle();
  ASSERT_NE(layers.card_layer, nullptr);
  ASSERT_TRUE(layers.card_layer->isVisible());
  auto* card = layers.card_layer->findChild<QWidget*>(QStringLiteral("onboarding-card"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->width(), 240);
  EXPECT_EQ(layers.card_layer->pos(), QPoint(12, 12));
  // The card layer starts at (12, 12), so this point is beside it, on the backdrop.
  click({5, 5});
  EXPECT_EQ(beneath_clicks, 0) << "the backdrop stops clicks";
}

TEST_F(OnboardingLayers, OnThePrivacyStepAClickInsideTheRingReachesTheAnchor) {
  int eye_clicks = 0;
  auto* eye = new toolkit::View(toolkit::Axis::Row, beneath);
  eye->setGeometry(600, 100, 40, 24);
  eye->set_on_click([&] {
    ++eye_clicks;
    return toolkit::EventFlow::Stop;
  });
  ui::onboarding::register_anchor(static_cast<uint8_t>(OnboardingPage::Privacy), eye, window);
  auto layers = overlay();
  show();
  // The page is set before the overlay opens, so it opens straight on the Privacy step.
  s.status.onboarding_page.set(OnboardingPage::Privacy);
  s.status.onboarding_open.set(true);
  ASSERT_TRUE(tick(60ms));
  settle();
  EXPECT_TRUE(layers.spotlight.ready.get_untracked());
  ASSERT_TRUE(layers.spotlight.anchor_rect.get_untracked());
  auto* ring = window->findChild<QWidget*>(QStringLiteral("onboarding-ring"));
  ASSERT_NE(ring, nullptr);
  // The ring is the anchor grown by 8 px on each side: 600 - 8 = 592, 100 - 8 = 92, 40 + 16 = 56
  // and 24 + 16 = 40. It ends at 648, 8 px short of the card at 656.
  EXPECT_EQ(ring->geometry(), QRect(592, 92, 56, 40));
  click({620, 112});
  EXPECT_EQ(eye_clicks, 1);
  click({300, 500});  // a dim panel
  // Straight above the ring, whose top is at 92: being in line with the anchor is not enough.
  click({620, 40});
  EXPECT_EQ(eye_clicks, 1);
  EXPECT_EQ(beneath_clicks, 0);
  // The card sits right of the anchor.
  EXPECT_EQ(layers.card_layer->x(), 656);
}

TEST_F(OnboardingLayers, AHeldBackRegionPaintsNothingYetTakesClicksUntilItsTurn) {
  auto shown = scope.run([] { return reactive::create_signal(uint8_t{0}); });
  auto region = [&](QRect at, uint8_t key) {
    auto* w = new QWidget(beneath);
    w->setGeometry(at);
    // A plain child widget paints no background of its own. Filled with red, a region shows by one
    // pixel whether it was painted.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::red);
    w->setPalette(p);
    ui::first_launch::reveal_region(w, key, shown);
    return w;
  };
  auto* sidebar = region({0, 0, 200, 800}, 0);
  auto* eye = region({600, 100, 40, 24}, 8);
  // Setting another effect on a widget deletes the one it had, so finding this same pointer later
  // shows that the region's effect was never replaced.
  auto* own = new QGraphicsDropShadowEffect;
  auto* shadowed = new QWidget(beneath);
  shadowed->setGraphicsEffect(own);
  ui::first_launch::reveal_region(shadowed, 5, shown);
  show();
  const auto red_at = [&](QPoint at) { return window->grab().toImage().pixelColor(at) == QColor(Qt::red); };
  EXPECT_FALSE(red_at({100, 400}));
  EXPECT_FALSE(red_at({620, 112}));
  EXPECT_TRUE(eye->isVisible()) << "laid out as ever, for the tour to measure";
  click({620, 112});
  EXPECT_EQ(beneath_clicks, 1) << "the click goes through the region as ever";
  EXPECT_EQ(shadowed->graphicsEffect(), own) << "a region's own effect is left alone";
  // A count of 1 brings in key 0, the sidebar, while key 8 still waits.
  shown.set(1);
  settle();
  EXPECT_TRUE(red_at({100, 400}));
  EXPECT_EQ(sidebar->graphicsEffect(), nullptr);
  EXPECT_FALSE(red_at({620, 112}));
  shown.set(app::first_launch::kEntranceRegions);
  settle();
  EXPECT_TRUE(red_at({620, 112}));
  EXPECT_EQ(eye->graphicsEffect(), nullptr);
  EXPECT_EQ(shadowed->graphicsEffect(), own);
}

}  // namespace
}  // namespace vek::app::ui
