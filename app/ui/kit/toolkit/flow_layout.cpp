#include "app/ui/kit/toolkit/flow_layout.h"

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
  return size.expandedTo(QSize(0, laid_height_));
}

QSize FlowLayout::sizeHint() const {
  // One row of everything: the widest the layout wants to be.
  int w = 0, h = 0, n = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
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
    laid_height_ = used;
    invalidate();
  }
}

void FlowLayout::set_grow(bool grow) {
  if (grow == grow_) return;
  grow_ = grow;
  invalidate();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  // Items centred across their line (align-items: center) sit in its middle, else at its top;
  // lines packed at the end (justify-content: flex-end) end at the right edge.
  const bool centre = (alignment() & Qt::AlignVCenter) != 0;
  const bool at_end = (alignment() & Qt::AlignRight) != 0;
  struct Placed {
    QLayoutItem* item;
    QPoint at;
    QSize size;
    int line;
  };
  QList<Placed> placed;
  QList<int> line_heights;
  QList<int> line_ends;
  // A growing item (flex-grow in a wrapping row) shares the room left on its line; its
  // height is then the one it needs at that width.
  auto grows = [this](const QLayoutItem* item) {
    return grow_ && (item->expandingDirections() & Qt::Horizontal);
  };
  // Widens the growing items of the line that starts at `first`; its height.
  auto finish_line = [&](int first) {
    int growing = 0;
    for (int i = first; i < placed.size(); ++i) growing += grows(placed[i].item) ? 1 : 0;
    if (growing > 0 && first < placed.size()) {
      const Placed& last = placed.back();
      const int room = std::max(0, area.right() + 1 - (last.at.x() + last.size.width()));
      int shift = 0, handed = 0;
      for (int i = first; i < placed.size(); ++i) {
        Placed& p = placed[i];
        p.at.rx() += shift;
        if (!grows(p.item)) continue;
        const int extra = ++handed == growing ? room - shift : room / growing;
        p.size.rwidth() += extra;
        shift += extra;
        if (p.item->hasHeightForWidth()) p.size.setHeight(p.item->heightForWidth(p.size.width()));
      }
    }
    int height = 0;
    for (int i = first; i < placed.size(); ++i) height = std::max(height, placed[i].size.height());
    line_ends.append(first < placed.size() ? placed.back().at.x() + placed.back().size.width() : area.x());
    return height;
  };
  int x = area.x(), y = area.y(), first = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // A growing item takes its line from its least width (so a wrapping list inside it
    // stays beside what precedes it while that fits) and the rest of the line after.
    QSize s = grows(item) ? QSize(item->minimumSize().width(), item->sizeHint().height()) : item->sizeHint();
    // No item is wider than its line: a long one takes the line and the height it needs
    // there, rather than running past the box's edge.
    if (area.width() > 0 && s.width() > area.width()) {
      s.setWidth(std::max(area.width(), item->minimumSize().width()));
      if (item->hasHeightForWidth()) s.setHeight(item->heightForWidth(s.width()));
    }
    if (x > area.x() && x + s.width() > area.right() + 1) {
      const int line = finish_line(first);
      x = area.x();
      y += line + row_gap_;
      line_heights.append(line);
      first = static_cast<int>(placed.size());
    }
    placed.append({item, QPoint(x, y), s, static_cast<int>(line_heights.size())});
    x += s.width() + column_gap_;
  }
  const int line = finish_line(first);
  line_heights.append(line);
  if (apply) {
    for (const Placed& p : placed) {
      const int dy = centre ? (line_heights[p.line] - p.size.height()) / 2 : 0;
      const int dx = at_end ? std::max(0, area.right() + 1 - line_ends[p.line]) : 0;
      p.item->setGeometry(QRect(p.at + QPoint(dx, dy), p.size));
    }
  }
  return y + line - area.y();
}

}  // namespace vek::app::ui::toolkit
