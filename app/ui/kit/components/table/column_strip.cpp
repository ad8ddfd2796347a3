#include "app/ui/kit/components/table/column_strip.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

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

void ColumnStrip::set_columns(std::vector<app::components::table::ColumnSize> columns) {
  if (columns == columns_) return;
  columns_ = std::move(columns);
  updateGeometry();
  place();
}

namespace {
// Enough for the distinct texts of a table's measured columns; past it the cache starts over.
constexpr size_t kKeptWidths = 8192;
}  // namespace

app::components::table::MeasureWidth text_measure() {
  using Key = std::tuple<int, int, std::string, bool>;
  struct Font {
    QFontMetricsF metrics;
    // A long list repeats its accounts and symbols: each text is shaped once.
    std::unordered_map<std::string, double> widths;
  };
  auto metrics = std::make_shared<std::map<Key, Font>>();
  return [metrics](std::string_view text, const app::theme::StyleRecord& s) -> double {
    // The font as a view sets it from its record.
    QFont f = QApplication::font();
    if (s.font_size && std::isfinite(*s.font_size) && *s.font_size > 0)
      f.setPixelSize(std::max(1, static_cast<int>(std::lround(*s.font_size))));
    if (s.font_weight) f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
    if (s.font_family) f.setFamilies({QString::fromStdString(*s.font_family)});
    if (s.italic) f.setItalic(*s.italic);
    const Key key{f.pixelSize(), f.weight(), s.font_family.value_or(""), f.italic()};
    auto it = metrics->find(key);
    if (it == metrics->end()) it = metrics->emplace(key, Font{QFontMetricsF(f), {}}).first;
    Font& font = it->second;
    if (auto known = font.widths.find(std::string(text)); known != font.widths.end()) return known->second;
    if (font.widths.size() >= kKeptWidths) font.widths.clear();
    const double width = std::ceil(
        font.metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    font.widths.emplace(text, width);
    return width;
  };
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
