#include "app/ui/kit/components/table/column_strip.h"

#include <QResizeEvent>
#include <cmath>

namespace vek::app::ui::components::table {

ColumnStrip::ColumnStrip(std::vector<app::components::table::ColumnSize> columns, QWidget* parent)
    : toolkit::View(toolkit::Axis::Row, parent), columns_(std::move(columns)) {}

void ColumnStrip::add_cell(QWidget* cell) {
  cells_.push_back(cell);
  if (!cell) return;
  cell->setParent(this);
  cell->show();
  place();
}

void ColumnStrip::resizeEvent(QResizeEvent* event) {
  toolkit::View::resizeEvent(event);
  place();
}

QSize ColumnStrip::content_size_hint() const {
  double width = 0;
  for (const auto& c : columns_) width += c.width;
  int height = 0;
  for (const QWidget* cell : cells_) {
    if (cell) height = std::max(height, cell->sizeHint().height());
  }
  return {static_cast<int>(std::ceil(width)), height};
}

app::theme::StyleRecord over_row_inset(app::theme::StyleRecord s, double left) {
  constexpr double inset = app::components::table::kRowInset;
  s.inset.left = left;
  if (s.width) s.width->value += inset;
  if (s.min_width) s.min_width->value += inset;
  s.padding.left = inset;
  return s;
}

void ColumnStrip::place() {
  const QRect area = contentsRect();
  const auto spans = app::components::table::column_spans(columns_, area.width());
  for (size_t i = 0; i < cells_.size() && i < spans.size(); ++i) {
    if (QWidget* cell = cells_[i]) {
      cell->setGeometry(area.left() + static_cast<int>(spans[i].left), area.top(),
                        static_cast<int>(spans[i].width), area.height());
    }
  }
}

}  // namespace vek::app::ui::components::table
