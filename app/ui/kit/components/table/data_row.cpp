#include "app/ui/kit/components/table/data_row.h"

#include <QEnterEvent>
#include <QMouseEvent>

namespace vek::app::ui::components::table {

DataRow::DataRow(std::vector<logic::ColumnSize> columns, Handlers handlers, QWidget* parent)
    : ColumnStrip(std::move(columns), parent), handlers_(std::move(handlers)) {}

void DataRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && handlers_.secondary_press) {
    event->accept();
    handlers_.secondary_press(mapTo(window(), event->position().toPoint()));
    return;
  }
  if (event->button() == Qt::LeftButton && handlers_.click) {
    pressed_ = true;
    event->accept();
    return;
  }
  // With a context menu every press stops here; without any handler it goes on to the body.
  if (handlers_.secondary_press) {
    event->accept();
    return;
  }
  event->ignore();
}

// The second press of a double click arrives as a double-click event: the click is counted
// there (the row pairs clicks itself), and the release that may follow it is not counted again.
void DataRow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !handlers_.click) {
    mousePressEvent(event);
    return;
  }
  event->accept();
  pressed_ = false;
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  handlers_.click({true, command});
}

void DataRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !handlers_.click) {
    event->ignore();
    return;
  }
  event->accept();
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!click) return;
  const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  handlers_.click({true, command});
}

void DataRow::enterEvent(QEnterEvent* event) {
  ColumnStrip::enterEvent(event);
  if (handlers_.hovered) handlers_.hovered->try_set(true);
}

void DataRow::leaveEvent(QEvent* event) {
  ColumnStrip::leaveEvent(event);
  if (handlers_.hovered) handlers_.hovered->try_set(false);
}

}  // namespace vek::app::ui::components::table
