#pragma once
// A text view laid out with QTextLayout: the record's line height, and either wrapping,
// clipping or an ellipsis, with an optional limit on the number of lines. Its font and
// colour come from its own record or, when that sets none, from the box around it.
// A text that does not fit its box is never cut mid-letter: it ends in an ellipsis, and
// resting the pointer on it opens the whole text (unless a box around it opens a tooltip
// of its own).

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/kit/toolkit/view.h"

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
  // Paints one line as a label as wide as its text would sit in this box: against the
  // aligned edge, centred up and down on whole pixels. A table cell then is one view, not
  // a box holding a label, and looks the same to the pixel.
  void set_hugs_text(bool hugs);

  // The text as last painted, its lines joined by newlines, and whether it was shortened
  // to fit its box.
  QString shown_text() const { return shown_.join(QLatin1Char('\n')); }
  bool is_cut() const { return cut_; }
  // The colour the text was last painted in (a masked amount's is the neutral one).
  QColor painted_colour() const { return painted_colour_; }

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  // A wrapping text needs only its longest word across, as in CSS: a narrower box gives it
  // more lines instead of being widened by its one-line width.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  QSize content_size_hint() const override;

 private:
  struct Laid {
    QStringList lines;
    bool cut = false;  // shortened, with an ellipsis at its end
    // The lines shaped for painting, made at the first paint: a repaint (a hover, a scroll,
    // the frame clock) then draws the glyphs it has instead of shaping every line again.
    // None for a line a layout of its own would not draw as a painted text does (a line
    // break or a tab in it).
    mutable std::vector<std::shared_ptr<QTextLayout>> shaped;
  };
  // Lines as laid out in `width`; the last one ends in an ellipsis where the text runs
  // past the box or the line limit.
  const Laid& lines_for(int width) const;
  Laid lay_out(int width) const;
  int one_line_width() const;
  // Opens the whole text over the label while its painted text is cut, from the first time
  // the pointer rests on it cut.
  void watch_cut();
  double line_height() const;

  // What the text measures in its font. A layout pass asks a label for its hints and its
  // height at a few widths many times over, and shaping the text is most of that work: the
  // answers are kept until the text, the font, the overflow or the line limit changes.
  struct Measures {
    bool valid = false;
    QFont font;
    std::optional<app::theme::TextOverflow> overflow;
    std::optional<double> font_height;
    std::optional<int> one_line_width;
    std::optional<double> longest_word;
    struct Lines {
      int width = 0;
      Laid laid;
    };
    std::array<std::optional<Lines>, 4> lines;  // by the widths asked last
    size_t next_lines = 0;
  };
  // The measures for the current font and record, emptied first when either changed.
  Measures& measures() const;
  void forget_measures() { measures_.valid = false; }

  QString text_;
  int max_lines_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  bool hugs_ = false;
  mutable Measures measures_;
  QStringList shown_;
  bool cut_ = false;
  QColor painted_colour_;
  QObject* whole_text_tip_ = nullptr;
};

}  // namespace vek::app::ui::toolkit
