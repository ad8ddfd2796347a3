#pragma once
// A text view laid out with QTextLayout: the record's line height, and either wrapping,
// clipping or an ellipsis, with an optional limit on the number of lines. Its font and
// colour come from its own record or, when that sets none, from the box around it.

#include <QString>
#include <QTextLayout>

#include "app/ui/toolkit/view.h"

namespace vek::app::ui::toolkit {

class TextLabel : public View {
  Q_OBJECT

 public:
  explicit TextLabel(const QString& text = {}, QWidget* parent = nullptr);

  void set_text(const QString& text);
  QString text() const { return text_; }
  // 0: no limit.
  void set_max_lines(int lines);
  void set_alignment(Qt::Alignment alignment);

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  // A wrapping text needs only its longest word across, as in CSS: a narrower box gives it
  // more lines instead of being widened by its one-line width.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  QSize content_size_hint() const override;

 private:
  // Lines as laid out in `width`; the last one cut with an ellipsis where the record asks.
  QStringList lines_for(int width) const;
  double line_height() const;

  QString text_;
  int max_lines_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace vek::app::ui::toolkit
