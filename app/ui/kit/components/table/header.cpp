/*
 * Builds the header's title cells and places two strips: the full row, which moves with the body's
 * sideways scroll, and, when there are sticky columns, an overlay that stays at the left edge. The
 * cells read the shared sort signal themselves, so a new sort reaches them without going through
 * the bar. Scroll, row width and resizes all lead to place(), while set_columns() only passes new
 * widths to the strips.
 */
#include "app/ui/kit/components/table/header.h"

#include <QPointer>
#include <QResizeEvent>
#include <cmath>

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::components::table {

namespace {
// Rounds to the nearest pixel, halves away from zero: 10.5 gives 11 and -10.5 gives -11.
int px(double v) { return static_cast<int>(std::lround(v)); }

std::vector<logic::ColumnSize> sizes_of(const std::vector<HeaderColumn>& columns) {
  std::vector<logic::ColumnSize> out;
  out.reserve(columns.size());
  for (const auto& c : columns) out.push_back({c.look.flex, c.look.width});
  return out;
}
}  // namespace

toolkit::TextLabel* header_cell(size_t index, const HeaderColumn& column, SortSignal sort,
                                logic::DefaultSort default_sort) {
  auto* cell = new toolkit::TextLabel;
  cell->setObjectName(QStringLiteral("table-header-cell"));
  cell->set_max_lines(1);
  cell->set_alignment((column.look.align_right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  const logic::ColumnLook look = column.look;
  toolkit::bind(cell, [sort, default_sort, index, look] {
    const auto effective = logic::effective_sort(sort.get(), default_sort);
    return logic::header_cell_style(look, effective && effective->column == index);
  });
  toolkit::bind_text(cell, [sort, default_sort, index, title = column.title] {
    return logic::header_label(title, index, logic::effective_sort(sort.get(), default_sort));
  });
  cell->set_on_click([sort, default_sort, index, sortable = look.sortable, desc_first = column.desc_first] {
    logic::header_click(sort, index, sortable, desc_first, default_sort);
    return toolkit::EventFlow::Stop;
  });
  if (look.sortable) toolkit::take_tab_focus(cell);
  return cell;
}

HeaderBar::HeaderBar(const std::vector<HeaderColumn>& columns, const logic::StickyColumns& sticky,
                     SortSignal sort, logic::DefaultSort default_sort, logic::ViewportSignals viewport,
                     QWidget* parent)
    : toolkit::View(toolkit::Axis::Row, parent), viewport_(viewport) {
  setObjectName(QStringLiteral("table-header"));
  toolkit::bind(this, [] { return logic::header_bar_style(); });
  scope().run([&] {
    strip_ = new ColumnStrip(sizes_of(columns), this);
    strip_->setObjectName(QStringLiteral("table-header-row"));
    toolkit::bind(strip_,
                  [row_width = viewport.row_width] { return logic::header_row_style(row_width.get()); });
    for (size_t i = 0; i < columns.size(); ++i)
      strip_->add_cell(header_cell(i, columns[i], sort, default_sort));
    strip_->show();

    if (!sticky.indices.empty()) {
      std::vector<logic::ColumnSize> sizes;
      for (const size_t i : sticky.indices) sizes.push_back({columns[i].look.flex, columns[i].look.width});
      overlay_ = new ColumnStrip(std::move(sizes), this);
      overlay_->setObjectName(QStringLiteral("table-sticky-header"));
      toolkit::bind(overlay_,
                    [width = sticky.width] { return over_row_inset(logic::sticky_header_style(width), 0); });
      // Cells keep their index in the full column list, because the sort names columns by it: with
      // sticky indices {0, 2} the second overlay cell is built with 2, not 1.
      for (const size_t i : sticky.indices)
        overlay_->add_cell(header_cell(i, columns[i], sort, default_sort));
      overlay_->show();
      overlay_->raise();
    }

    QPointer<HeaderBar> guard(this);
    // place() reads both signals untracked, so the two track() calls are what make it run again on
    // a change. The guard turns null once the bar is destroyed.
    reactive::create_effect([guard, viewport] {
      viewport.scroll_x.track();
      viewport.row_width.track();
      if (guard) guard->place();
    });
  });
}

void HeaderBar::set_columns(const std::vector<logic::ColumnSize>& sizes, const logic::StickyColumns& sticky) {
  strip_->set_columns(sizes);
  if (!overlay_) return;
  std::vector<logic::ColumnSize> kept;
  // Indices past the end are skipped: three sizes with indices {0, 4} keep only the first.
  for (const size_t i : sticky.indices)
    if (i < sizes.size()) kept.push_back(sizes[i]);
  overlay_->set_columns(std::move(kept));
}

void HeaderBar::resizeEvent(QResizeEvent* event) {
  toolkit::View::resizeEvent(event);
  place();
}

QSize HeaderBar::content_size_hint() const {
  // Zero width keeps a wide row from asking the layout for room; only its height counts.
  return strip_ ? QSize(0, strip_->sizeHint().height()) : QSize();
}

void HeaderBar::place() {
  // A resize can arrive before the constructor has set the strip.
  if (!strip_) return;
  const QRect area = contentsRect();
  const double offset = logic::header_offset(viewport_.scroll_x.get_untracked());
  // The strip takes the row's width, not the bar's, so it may run past the bar, where Qt clips it.
  strip_->setGeometry(area.left() + px(offset), area.top(), px(viewport_.row_width.get_untracked()),
                      area.height());
  if (overlay_) {
    // Starts at the bar's own corner, not the contents rectangle, to cover the padding too.
    overlay_->setGeometry(0, 0, overlay_->minimumWidth(), height());
    overlay_->raise();
  }
}

}  // namespace vek::app::ui::components::table
