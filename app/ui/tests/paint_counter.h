#pragma once
// Counts the paint events of the widget it is installed on, so a test can tell whether a
// change repainted a view.

#include <QEvent>
#include <QObject>

namespace vek::app::ui::test_support {

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace vek::app::ui::test_support
