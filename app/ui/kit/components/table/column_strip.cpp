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
  const std::vector<double> widths = app::components::table::column_widths(columns_, area.width());
  // Edges are rounded from the running sum, so widths never drift by accumulated rounding.
  double x = area.left();
  for (size_t i = 0; i < cells_.size() && i < widths.size(); ++i) {
    const int left = static_cast<int>(std::lround(x));
    x += widths[i];
    if (QWidget* cell = cells_[i]) {
      cell->setGeometry(left, area.top(), static_cast<int>(std::lround(x)) - left, area.height());
    }
  }
}

}  // namespace vek::app::ui::components::table
