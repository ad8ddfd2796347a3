#pragma once
// One painted flow of words for a paragraph, heading or table cell: the words wrap like a
// row of labels, each with its own look, and each link word is its own hover and click
// target, found by hit test. One widget per flow, not per word, so a long note still lays
// out within a frame.

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/markdown/block_tree.h"
#include "app/logic/kit/markdown/word_looks.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::markdown {

// Called with a clicked link's destination.
using LinkHandler = std::shared_ptr<const std::function<void(const std::string&)>>;

class WordFlow : public toolkit::View {
  Q_OBJECT

 public:
  WordFlow(app::markdown::MdInlines run, app::markdown::FlowPlace place, LinkHandler on_link,
           QWidget* parent = nullptr);

  // The words as drawn, and where each sits at the current width (for tests and pictures).
  const std::vector<app::markdown::FlowWord>& words() const { return words_; }
  std::vector<QRectF> word_rects() const;
  int hovered_word() const { return hovered_; }
  // Marks the word as under the pointer whatever the pointer does (gallery pictures).
  void pin_hover(int word);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize content_size_hint() const override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A word, or one piece of a word too wide for a line (it breaks where the line ends).
  struct Placed {
    QRectF box;
    QFont font;
    double ascent = 0;
    size_t word = 0;
    QString text;
  };
  // A word's font and measures; words of one look share them.
  struct Measured {
    QFont font;
    QFontMetricsF metrics{QFont()};
    double advance = 0;  // the whole word, without the code box's padding
  };
  // The words placed in `width`, from the top left of the box inside the padding. Layouts
  // asks the same widths over and over (hints, height for width, paint, hit tests): the
  // last few placings are kept until the words or the font change.
  const std::vector<Placed>& layout_for(double width) const;
  std::vector<Placed> place(double width) const;
  std::vector<Placed> placed_now() const;
  QFont font_of(const app::markdown::WordLook& look) const;
  const std::vector<Measured>& measured() const;
  void forget_layouts();
  int word_at(QPointF p) const;
  void set_hovered(int word);

  app::markdown::MdInlines run_;
  app::markdown::FlowPlace place_;
  LinkHandler on_link_;
  std::vector<app::markdown::FlowWord> words_;
  std::string ui_family_;
  int hovered_ = -1;
  int pinned_ = -1;
  int pressed_ = -1;
  // The height the words took at the last width: the least height, so the boxes around
  // grow with the lines (rows ask a child's height by width only in part).
  int laid_height_ = 0;
  mutable std::vector<Measured> measured_;  // empty: not measured since the last change
  mutable std::vector<std::pair<double, std::vector<Placed>>> placings_;  // newest last
};

}  // namespace vek::app::ui::markdown
