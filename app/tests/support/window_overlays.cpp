#include "app/tests/window_overlays.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <optional>

#include "app/ui/window/main_window.h"

namespace vek::app::testing {

void close_overlays(Running& app) {
  // Closing one window may show another (a menu's parent popup).
  for (int round = 0; round < 8; ++round) {
    bool closed = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == &app.window() || !top->isVisible()) continue;
      top->close();
      closed = true;
    }
    if (!closed) break;
    QCoreApplication::processEvents();
  }
  const state::AppState& s = app.state();
  s.overlays.context_menu_position.set(std::nullopt);
  s.overlays.holdings_drawer_target.set(std::nullopt);
  s.overlays.security_drawer_target.set(std::nullopt);
  s.overlays.note_editor_request.set(std::nullopt);
  s.overlays.quick_capture_request.set(std::nullopt);
  s.nav.palette_open.set(false);
  s.nav.symbol_palette_open.set(false);
  s.nav.tag_picker_target.set(std::nullopt);
  s.nav.security_picker_target.set(std::nullopt);
  s.flows.account_form_request.set(std::nullopt);
  s.flows.tracking_dialog_request.set(std::nullopt);
}

void close_toasts(Running& app) {
  const auto toast_shown = [&] {
    return find_shown(app.window(), [](QWidget& w) { return w.objectName() == QLatin1String("toast-card"); });
  };
  for (QWidget* toast = toast_shown(); toast; toast = toast_shown()) {
    QWidget* close = toast->findChild<QWidget*>(QStringLiteral("toast-close"));
    if (!close) break;
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    if (!app.wait_until([&] { return toast_shown() != toast; })) break;
  }
  // A closed notice leaves the list only after its exit; until then the strip keeps its inset
  // above the page, which would move the page of the next picture down.
  if (toast_shown()) return;
  (void)app.wait_until([&] {
    return !find_shown(app.window(),
                       [](QWidget& w) { return w.objectName() == QLatin1String("notice-strip"); });
  });
}

WindowFocus focus_of(Running& app) {
  return {QApplication::activeWindow() == &app.window(), QApplication::focusWidget()};
}

void give_back(Running& app, const WindowFocus& focus) {
  if (focus.active && QApplication::activeWindow() != &app.window()) {
    app.window().activateWindow();
    (void)QTest::qWaitForWindowActive(&app.window(), 1000);
  }
  if (focus.widget && focus.widget->isVisible()) {
    // As the window's activation hands it back: a focus ring only where one showed before.
    if (QApplication::focusWidget() != focus.widget) focus.widget->setFocus(Qt::ActiveWindowFocusReason);
  } else if (QWidget* focused = QApplication::focusWidget()) {
    focused->clearFocus();
  }
}

}  // namespace vek::app::testing
