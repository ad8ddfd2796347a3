#pragma once
// Pointer input through the window's own event path: every event goes to the top-level
// window's QWindow, so Qt itself finds the widget under the point, sends enter and leave,
// grabs on the press and delivers the release, as it does for a person's pointer. Sending
// an event to a chosen widget skips all of that, and passes where the real window fails.
// Points are in the top-level window's coordinates.

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::test_support {

inline QPoint centre_in_window(const QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

// A pointer resting outside the window first crosses its edge, as a real one does: the
// platform sends the window its enter there. Moves sent straight to a window the pointer
// never entered reach the widget under it without an enter, so nothing there sees the
// pointer arrive (a tooltip never opens). The offscreen cursor stays where a test's earlier
// window left it, so this hangs on which test ran before.
inline void enter_window(QWindow* handle) {
  if (QGuiApplication::topLevelAt(QCursor::pos()) == handle) return;
  QCursor::setPos(handle->mapToGlobal(QPoint(0, 0)));
  QCoreApplication::processEvents();
}

inline void pointer_move(QWidget* window, QPoint at) {
  enter_window(window->windowHandle());
  QTest::mouseMove(window->windowHandle(), at);
}

// A press and a release at one point, after the pointer moved there.
inline void pointer_click(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QWindow* handle = window->windowHandle();
  pointer_move(window, at);
  QTest::mousePress(handle, button, {}, at);
  QTest::mouseRelease(handle, button, {}, at);
}

// A key typed where the keyboard's focus is (the window when nothing has it), beside a pointer
// resting wherever the test left it.
inline void focus_key(QWidget& window, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &window, k, mods);
}

// The shown table rows, top to bottom.
inline std::vector<QWidget*> shown_rows(QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("table-row")))
    if (w->isVisible() && !w->visibleRegion().isEmpty()) out.push_back(w);
  std::sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
    return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
  });
  return out;
}

// The row of the shown context menu that reads `label`; null when none shows.
inline QWidget* shown_menu_row(const QWidget* window, const QString& label) {
  for (QWidget* row : window->findChildren<QWidget*>(QStringLiteral("context-menu-row"))) {
    if (!row->isVisible()) continue;
    for (const auto* text : row->findChildren<toolkit::TextLabel*>())
      if (text->text() == label) return row;
  }
  return nullptr;
}

// The first shown widget under `root` named `name`; null when none shows.
inline QWidget* visible_named(QWidget& root, const QString& name) {
  for (QWidget* w : root.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// The widget the window would hand a press at `at` to.
inline QWidget* widget_at(QWidget* window, QPoint at) { return window->childAt(at); }

}  // namespace vek::app::ui::test_support
