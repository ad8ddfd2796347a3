/*
 * Checks the option chips and the bridge chevron of the security page against the active theme's
 * colours. The chip test builds three chips on one selection signal, shows them in a real window,
 * clicks the last and reads the styles back before events run again. The chevron test compares the
 * open and closed icons without the fixture's window. Widgets are built through `scope.run`, and
 * their colours are looked up from theme tokens, so the expectations follow the theme.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <array>
#include <cstdint>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/security/style_views.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

using core::theme::ThemeToken;

class SecurityStyleViews : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    // Deletes the shown content too, since `show` reparents it here. A test that never calls
    // `show` leaves this null, which `delete` accepts.
    delete window_;
    theme_signal().set(core::theme::built_in_default());
    UiContextTest::TearDown();
  }
  void show(QWidget* content) {
    window_ = new QWidget;
    content->setParent(window_);
    content->move(10, 10);
    content->adjustSize();
    window_->resize(400, 120);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  QWidget* window_ = nullptr;
};

TEST_F(SecurityStyleViews, AClickMovesTheActiveLookInTheSameFrameWithoutARebuild) {
  reactive::Signal<uint8_t> selection;
  // A QPointer turns null once its object is destroyed, so the later check on each chip would
  // catch a rebuild.
  std::array<QPointer<toolkit::TextLabel>, 3> chips;
  toolkit::View* row = scope.run([&] {
    selection = reactive::create_signal(uint8_t{0});
    auto* r = new toolkit::View(toolkit::Axis::Row);
    const std::array<const char*, 3> names = {"Annual", "Quarterly", "TTM"};
    for (uint8_t i = 0; i < 3; ++i) {
      chips[i] = security::option_chip(names[i], selection, i);
      r->add(chips[i]);
    }
    return r;
  });
  show(row);
  QApplication::processEvents();
  const core::theme::Color hover = app::theme::color(ThemeToken::BgHover);
  EXPECT_EQ(chips[0]->effective_style().background, hover);
  EXPECT_NE(chips[2]->effective_style().background, hover);

  // The third chip carries value 2, the number expected in the signal next.
  QTest::mouseClick(chips[2], Qt::LeftButton, {}, QPoint(3, 3));
  // Read before the event loop runs again: the binding restyled the chips in place.
  EXPECT_EQ(selection.get_untracked(), 2);
  EXPECT_EQ(chips[2]->effective_style().background, hover);
  EXPECT_NE(chips[0]->effective_style().background, hover);
  EXPECT_TRUE(chips[0]->base_style().hover) << "the old chip regains its hover look";
  for (const auto& chip : chips) ASSERT_TRUE(chip) << "no chip was rebuilt";
  EXPECT_EQ(row->findChildren<toolkit::TextLabel*>().size(), 3);
}

TEST_F(SecurityStyleViews, TheBridgeChevronIsFourteenPixelsInTheTertiaryColour) {
  toolkit::SvgIcon* open = scope.run([] { return security::bridge_chevron(true); });
  toolkit::SvgIcon* closed = scope.run([] { return security::bridge_chevron(false); });
  EXPECT_EQ(open->effective_style().width, app::theme::Length::px(14));
  EXPECT_EQ(open->effective_style().color, app::theme::color(ThemeToken::TextTertiary));
  EXPECT_NE(open->grab().toImage(), closed->grab().toImage()) << "down and right differ";
  // The icons were never given a parent, so the test frees them itself.
  delete open;
  delete closed;
}

}  // namespace
}  // namespace vek::app::ui
