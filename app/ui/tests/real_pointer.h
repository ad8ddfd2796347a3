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
#include <chrono>
#include <functional>
#include <optional>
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

// Whether a press handed to `under` is a press on `w`: it is `w`, inside it, or holds it with
// nothing between that takes presses (a button's label lets them through to the button).
inline bool reaches(const QWidget* under, const QWidget* w) {
  if (under == w || w->isAncestorOf(under)) return true;
  for (const QWidget* p = w; p && p != under; p = p->parentWidget())
    if (!p->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
  return under->isAncestorOf(w);
}

// Where what `find` names stands once it rests where a press reaches it: a page switched to,
// or rows arriving above it, move it for a while, and a press at a place it left lands on
// whatever came there. None when it never rested (or never showed) in `timeout_ms`.
inline std::optional<QPoint> place_when_resting(QWidget* window, const std::function<QWidget*()>& find,
                                                int timeout_ms = 60000) {
  constexpr auto kRest = std::chrono::milliseconds(150);
  std::optional<QPoint> seen;
  std::chrono::steady_clock::time_point since;
  const bool rests = QTest::qWaitFor(
      [&] {
        QWidget* w = find();
        const QPoint at = w ? centre_in_window(w) : QPoint();
        QWidget* under = w && w->isVisible() ? widget_at(window, at) : nullptr;
        if (!under || !reaches(under, w)) {
          seen.reset();
          return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (seen != at) {
          seen = at;
          since = now;
        }
        return now - since >= kRest;
      },
      timeout_ms);
  if (!rests) return std::nullopt;
  return seen;
}

// A press and a release there (place_when_resting); false when it never rested.
inline bool click_when_resting(QWidget* window, const std::function<QWidget*()>& find,
                               int timeout_ms = 60000) {
  const std::optional<QPoint> at = place_when_resting(window, find, timeout_ms);
  if (at) pointer_click(window, *at);
  return at.has_value();
}

}  // namespace vek::app::ui::test_support
