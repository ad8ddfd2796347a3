/*
 * Places items left to right at their size hints and starts a new line when the next one would
 * pass the right edge. One routine, arrange, does the measuring for heightForWidth and the placing
 * for setGeometry, so both break lines alike. setGeometry keeps the height it used, and
 * minimumSize reports it to the boxes around the flow.
 */
#include "app/ui/toolkit/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace vek::app::ui::toolkit {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::set_gaps(int column_gap, int row_gap) {
  if (column_gap == column_gap_ && row_gap == row_gap_) return;
  column_gap_ = column_gap;
  row_gap_ = row_gap;
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }
int FlowLayout::count() const { return static_cast<int>(items_.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index); }
QLayoutItem* FlowLayout::takeAt(int index) {
  // QList::takeAt needs a valid index, so the range is checked here; the null past the end is also
  // what stops the destructor's loop.
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return arrange(QRect(0, 0, width, 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  size += QSize(m.left() + m.right(), m.top() + m.bottom());
  // laid_height_ already includes the margins, so it is compared after they are added.
  return size.expandedTo(QSize(0, laid_height_));
}

QSize FlowLayout::sizeHint() const {
  // One row of everything: the widest the layout wants to be.
  int w = 0, h = 0, n = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    // The gap goes only between items: three items 50 wide with a gap of 8 give 166.
    w += s.width() + (n++ ? column_gap_ : 0);
    h = std::max(h, s.height());
  }
  const QMargins m = contentsMargins();
  return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QMargins m = contentsMargins();
  const int used = arrange(rect, true) + m.top() + m.bottom();
  // The lines this width needs become the least height, so every box around the flow
  // grows with its lines (rows ask their children for a height by width only in part).
  if (used != laid_height_) {
    // Stored only on a change; invalidating on every pass would keep asking for another layout.
    laid_height_ = used;
    invalidate();
  }
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  // Items centred across their line (align-items: center) sit in its middle, else at its top.
  const bool centre = (alignment() & Qt::AlignVCenter) != 0;
  struct Placed {
    QLayoutItem* item;
    QPoint at;
    QSize size;
    int line;
  };
  QList<Placed> placed;
  QList<int> line_heights;
  int x = area.x(), y = area.y(), line = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    // QRect::right() is one less than the true edge, hence the + 1: in a width of 100 with a gap
    // of 10, two items of 45 end at exactly 100 and share a line. The first item of a line never
    // wraps, so one that is too wide overflows instead of leaving an empty line above it.
    if (x > area.x() && x + s.width() > area.right() + 1) {
      x = area.x();
      y += line + row_gap_;
      line_heights.append(line);
      line = 0;
    }
    placed.append({item, QPoint(x, y), s, static_cast<int>(line_heights.size())});
    x += s.width() + column_gap_;
    line = std::max(line, s.height());
  }
  line_heights.append(line);
  if (apply) {
    // Placing waits until the lines are complete, because centring needs the final line height: an
    // item 20 high in a line of 30 moves down 5.
    for (const Placed& p : placed) {
      const int dy = centre ? (line_heights[p.line] - p.size.height()) / 2 : 0;
      p.item->setGeometry(QRect(p.at + QPoint(0, dy), p.size));
    }
  }
  return y + line - area.y();
}

}  // namespace vek::app::ui::toolkit
