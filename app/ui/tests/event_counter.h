#pragma once
// Counts the events of one type a watched object is sent (paints, resizes, shows), so a test
// can tell whether a change repainted, laid out or showed a view.

#include <QEvent>
#include <QObject>

namespace vek::app::ui::test_support {

class EventCounter : public QObject {
 public:
  explicit EventCounter(QEvent::Type type, QObject* parent = nullptr) : QObject(parent), type_(type) {}
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

}  // namespace vek::app::ui::test_support
