// Every test of this executable starts with no pointer button held. A test that pressed a
// button and left it down (a right press that opens a menu) leaves it held in QTest's pointer,
// and every later press joins it: none is a first press, so clicks in later suites miss their
// rows. Done for each test before its fixture is made, so no suite can skip it.
// It also starts with the pointer off every window (offscreen_screen.h says why).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include "app/tests/offscreen_screen.h"

namespace vek::app::ui::test_support {
namespace {

class ReleaseHeldButtons final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (!QGuiApplication::instance()) return;
    app::testing::rest_pointer_off_screen();
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    if (held == Qt::NoButton) return;
    QWindow window;
    window.resize(8, 8);
    window.show();
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (held.testFlag(b)) QTest::mouseRelease(&window, b, {}, QPoint(2, 2));
  }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldButtons);
  return true;
}();

}  // namespace
}  // namespace vek::app::ui::test_support
