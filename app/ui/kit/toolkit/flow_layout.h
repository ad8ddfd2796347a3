#pragma once
// A layout that places its items in a row and wraps onto further rows when the width runs
// out, with gaps between items and between rows; items centred across a line when the
// layout's alignment says so, and growing items widened to fill their line when asked. The height its lines
// take at the laid-out width is also its least height.

#include <QLayout>
#include <QList>

namespace vek::app::ui::toolkit {

class FlowLayout final : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr);
  ~FlowLayout() override;

  void set_gaps(int column_gap, int row_gap);
  // Growing items (horizontally expanding) share the room left on their line, as flex-grow
  // does in a wrapping row; off, every item keeps its hinted width.
  void set_grow(bool grow);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect` (or only measures); the height used.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int column_gap_ = 0;
  int row_gap_ = 0;
  bool grow_ = false;
  int laid_height_ = 0;  // the height the lines took at the last laid-out width
};

}  // namespace vek::app::ui::toolkit
