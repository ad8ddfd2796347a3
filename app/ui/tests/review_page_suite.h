#pragma once
// The base of the import review page's offscreen suites: an empty application state shown
// in the window frame with the built pages, and what the tests look up and click in it.

#include <QApplication>
#include <QLineEdit>
#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/effects/navigation_effects.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/pages.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/window_frame.h"

namespace vek::app::ui::test_support {

class ReviewPageSuite : public WidgetSuite {
 protected:
  // Before the window: the state, its configuration folder, motion off, the portfolio ready.
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    s.portfolio.portfolio_not_ready.set(false);
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }

  // The frame `size` large and shown; `edit` adds to its inputs (the modal hosts).
  void show_window(QSize size, const std::function<void(frame::FrameInputs&)>& edit = {}) {
    window = new QWidget;
    window->resize(size);
    frame::FrameInputs in;
    in.parts = ::vek::app::ui::startup::frame_pages();
    in.pages = views::page_builders(s);
    if (edit) edit(in);
    f = scope.run([&] {
      window::install_nav_history_effect(s.nav);
      return frame::build_window_frame(window, s, std::move(in));
    });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(f.root);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  void open_review(state::StagedImport staged) {
    s.flows.staged_import.set(std::move(staged));
    s.nav.current_view.set(state::View::ImportReview);
    settle();
  }

  static void settle() {
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    return window->findChild<W*>(QString::fromUtf8(name));
  }
  // The first shown widget of that name; replaced ones wait for deletion hidden.
  QWidget* shown(const QString& name) const {
    for (auto* w : window->findChildren<QWidget*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  QWidget* shown(const char* name) const { return shown(QString::fromUtf8(name)); }
  // The first shown text label reading `wanted`, in `within` or the whole window.
  toolkit::TextLabel* text(const QString& wanted, QWidget* within = nullptr) const {
    for (auto* label : (within ? within : window)->findChildren<toolkit::TextLabel*>()) {
      if (label->isVisible() && label->text() == wanted) return label;
    }
    return nullptr;
  }
  void click_widget(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }
  // The first shown label reading `wanted`, clicked as a person would: the press goes on to
  // whatever holds the label.
  bool click(const QString& wanted) {
    toolkit::TextLabel* label = text(wanted);
    if (!label) return false;
    click_widget(label);
    return true;
  }
  QLineEdit* focused_editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
  void escape() {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    settle();
  }

  app::testing::TempHome home;
  state::AppState s;
  QWidget* window = nullptr;
  frame::Frame f;
};

}  // namespace vek::app::ui::test_support
