#include "app/ui/kit/toolkit/text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::ui::toolkit {

namespace {
// The widest word a wrapping text keeps whole, in line heights.
constexpr double kLongestUnbroken = 12;

// Texts kept shaped per font before the cache is emptied and begins again.
constexpr qsizetype kShapedWidthsKept = 50000;

// The one-line width of a text in a font, shaped once for the window's thread: a page's labels
// repeat their texts (column heads, dashes, dates, words), and a table built again at a new
// width makes new labels of the same texts. Shaping is most of measuring a label.
qreal shaped_width(const QFont& font, const QString& text) {
  // A window uses a handful of fonts, so a short list found by equality is enough.
  static std::vector<std::pair<QFont, QHash<QString, qreal>>> by_font;
  auto it =
      std::find_if(by_font.begin(), by_font.end(), [&](const auto& kept) { return kept.first == font; });
  if (it == by_font.end()) it = by_font.insert(by_font.end(), {font, {}});
  QHash<QString, qreal>& widths = it->second;
  if (auto found = widths.constFind(text); found != widths.constEnd()) return *found;
  if (widths.size() >= kShapedWidthsKept) widths.clear();
  const qreal width = QFontMetricsF(font).horizontalAdvance(text);
  widths.insert(text, width);
  return width;
}

// The lines of `text` at `width`: each paragraph's words (runs between spaces) laid on a
// line while they fit, a word wider than the line cut at the last character that fits.
QStringList wrapped_lines(const QString& text, const QFont& font, int width) {
  const qreal room = width + 0.5;
  QStringList out;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    qreal line_width = 0;
    for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // A line measured as the sum of its words, each with the space before it: shaping the
      // whole line again for every word made a long wrapping text (a list of twenty accounts
      // with their values) cost its length squared at every width it was laid out at, while
      // the words repeat and stay in the cache.
      const qreal joined_width = line.isEmpty() ? shaped_width(font, word)
                                                : line_width + shaped_width(font, QLatin1Char(' ') + word);
      if (joined_width <= room) {
        if (!line.isEmpty()) line += QLatin1Char(' ');
        line += word;
        line_width = joined_width;
        continue;
      }
      if (!line.isEmpty()) out << line;
      line.clear();
      line_width = 0;
      while (word.size() > 1 && shaped_width(font, word) > room) {
        // The longest start that fits, at least one character.
        qsizetype fits = 1, over = word.size();
        while (over - fits > 1) {
          const qsizetype mid = fits + (over - fits) / 2;
          (QFontMetricsF(font).horizontalAdvance(word.left(mid)) <= room ? fits : over) = mid;
        }
        // A surrogate pair stays together.
        if (fits < word.size() && word.at(fits).isLowSurrogate() && fits > 1) --fits;
        out << word.left(fits);
        word = word.mid(fits);
      }
      line = word;
      line_width = shaped_width(font, word);
    }
    out << line;
  }
  return out;
}

// One line laid out as a painted text lays it out, kept so a repaint does not shape it again;
// none for a text a single layout line would show otherwise (a line break, a tab).
std::shared_ptr<QTextLayout> shaped_line(const QString& text, const QFont& font) {
  if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t'))) return nullptr;
  auto layout = std::make_shared<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) {
    line.setLineWidth(0x01000000);  // no wrapping, as for a painted text
    line.setPosition(QPointF(0, 0));
  }
  layout->endLayout();
  return layout;
}

// Draws the line where a painted text with `flags` would stand in `box`, cut at the box as it
// would be when it runs past it.
void draw_shaped(QPainter& p, const QTextLayout& layout, const QRectF& box, int flags) {
  if (layout.lineCount() == 0) return;
  const QTextLine line = layout.lineAt(0);
  const qreal width = line.naturalTextWidth();
  // Unrounded, as a painted text centres its line (QTextLine::height() rounds up).
  const qreal height = line.ascent() + line.descent();
  qreal yoff = 0;
  if (flags & Qt::AlignBottom)
    yoff = box.height() - height;
  else if (flags & Qt::AlignVCenter)
    yoff = (box.height() - height) / 2;
  qreal xoff = 0;
  if (flags & Qt::AlignRight)
    xoff = box.width() - line.horizontalAdvance();
  else if (flags & Qt::AlignHCenter)
    xoff = (box.width() - line.horizontalAdvance()) / 2;
  const QRectF bounds(box.x() + (flags & Qt::AlignRight     ? box.width() - width
                                 : flags & Qt::AlignHCenter ? (box.width() - width) / 2
                                                            : 0),
                      box.y() + yoff, width, height);
  const bool clip = !box.contains(bounds);
  if (clip) {
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
  }
  line.draw(&p, QPointF(box.x() + xoff, box.y() + yoff));
  if (clip) p.restore();
}

// A box around the label (or the label itself) already opens a tooltip: that one says what
// the text is, and a second over it would cover the first.
bool a_tooltip_opens_around(const QWidget* label, const QObject* own) {
  for (const QWidget* w = label; w; w = w->parentWidget()) {
    for (const QObject* child : w->children())
      if (child != own && qobject_cast<const TooltipController*>(child)) return true;
    if (w->isWindow()) break;
  }
  return false;
}
}  // namespace

TextLabel::TextLabel(const QString& text, QWidget* parent) : View(Axis::Row, parent), text_(text) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLabel::set_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  forget_measures();
  updateGeometry();
  update();
}

void TextLabel::set_max_lines(int lines) {
  if (lines != max_lines_) forget_measures();
  max_lines_ = lines;
  updateGeometry();
  update();
}

void TextLabel::set_alignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TextLabel::set_hugs_text(bool hugs) {
  hugs_ = hugs;
  update();
}

TextLabel::Measures& TextLabel::measures() const {
  const auto overflow = effective_style().text_overflow;
  if (!measures_.valid || measures_.overflow != overflow || measures_.font != font()) {
    measures_ = Measures{};
    measures_.valid = true;
    measures_.font = font();
    measures_.overflow = overflow;
  }
  return measures_;
}

double TextLabel::line_height() const {
  Measures& m = measures();
  if (!m.font_height) m.font_height = std::ceil(QFontMetricsF(font()).height());
  const auto lh = effective_style().line_height;
  return lh ? *lh * font().pixelSize() : *m.font_height;
}

int TextLabel::one_line_width() const {
  Measures& m = measures();
  if (!m.one_line_width) m.one_line_width = static_cast<int>(std::ceil(shaped_width(font(), text_)));
  return *m.one_line_width;
}

const TextLabel::Laid& TextLabel::lines_for(int width) const {
  Measures& m = measures();
  // A one-line text that fits lays out alike at every width it fits.
  const auto overflow = m.overflow.value_or(app::theme::TextOverflow::Clip);
  const bool one_line = overflow != app::theme::TextOverflow::Wrap;
  const int key = one_line && (width <= 0 || width >= one_line_width()) ? 0 : std::max(width, 0);
  for (const auto& kept : m.lines) {
    if (kept && kept->width == key) return kept->laid;
  }
  auto& slot = m.lines[m.next_lines];
  m.next_lines = (m.next_lines + 1) % m.lines.size();
  slot = Measures::Lines{key, lay_out(width)};
  return slot->laid;
}

TextLabel::Laid TextLabel::lay_out(int width) const {
  const auto overflow = effective_style().text_overflow.value_or(app::theme::TextOverflow::Clip);
  const QFontMetricsF fm(font());
  if (overflow != app::theme::TextOverflow::Wrap || width <= 0) {
    // Clipped or not, a text wider than its box ends in an ellipsis: an amount cut at the
    // edge ("35,034,758.8" for "$35,034,758.81") reads as another figure.
    if (width > 0 && one_line_width() > width) {
      QString shown = fm.elidedText(text_, Qt::ElideRight, width);
      const bool cut = shown != text_;
      return {{std::move(shown)}, cut, {}};
    }
    return {{text_}, false, {}};
  }
  // Lines break between words, at spaces only: a file name, a path or a figure with a hyphen
  // ("vek-holdings-2026-06-30.csv", "/home/me/statements") stays whole on its line. Only a word
  // longer than the whole line breaks, where the line ends, rather than running past the box.
  QStringList out = wrapped_lines(text_, font(), width);
  bool cut = false;
  if (max_lines_ > 0 && out.size() > max_lines_) {
    QString rest = QStringList(out.mid(max_lines_ - 1)).join(QLatin1Char(' '));
    out = out.mid(0, max_lines_ - 1);
    out << fm.elidedText(rest, Qt::ElideRight, width);
    cut = true;
  }
  return {out, cut, {}};
}

QSize TextLabel::content_size_hint() const {
  return QSize(one_line_width(), static_cast<int>(std::ceil(line_height())));
}

bool TextLabel::hasHeightForWidth() const {
  return effective_style().text_overflow == app::theme::TextOverflow::Wrap;
}

int TextLabel::heightForWidth(int width) const {
  // A box offers its whole width; a label capped narrower wraps at its cap.
  width = std::min(width, maximumWidth());
  const QMargins m = contentsMargins();
  const int inner = width - m.left() - m.right();
  return static_cast<int>(std::ceil(lines_for(inner).lines.size() * line_height())) + m.top() + m.bottom();
}

QSize TextLabel::minimumSizeHint() const {
  const QSize whole = View::minimumSizeHint();
  const app::theme::StyleRecord& style = effective_style();
  const bool fixed_width = style.width && style.width->unit == app::theme::Length::Unit::Px;
  if (!hasHeightForWidth() || fixed_width) return whole;
  Measures& kept = measures();
  if (!kept.longest_word) {
    const QFontMetricsF fm(font());
    double longest = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text_.size(); ++i) {
      const bool space = i == text_.size() || text_.at(i).isSpace();
      if (!space && start < 0) start = i;
      if (space && start >= 0) {
        longest = std::max(longest, shaped_width(font(), text_.mid(start, i - start)));
        start = -1;
      }
    }
    // A word wider than a few dozen letters (a pasted link, a run of characters) breaks
    // anywhere rather than widening every box around it.
    kept.longest_word = std::min(longest, kLongestUnbroken * fm.height());
  }
  const QMargins m = contentsMargins();
  const int narrow = static_cast<int>(std::ceil(*kept.longest_word)) + m.left() + m.right();
  return {std::min(whole.width(), std::max(narrow, minimumWidth())), whole.height()};
}

void TextLabel::paintEvent(QPaintEvent* event) {
  View::paintEvent(event);
  QPainter p(this);
  p.setFont(font());
  QRect area = contentsRect();
  Qt::Alignment across = alignment_ & Qt::AlignHorizontal_Mask;
  if (hugs_) {
    // Where a box's layout would put the label: at the start it takes the whole width, at
    // the end only its text's (and is clipped there).
    const int h = std::min(static_cast<int>(std::ceil(line_height())), area.height());
    if (alignment_ & Qt::AlignRight)
      area.setLeft(area.right() + 1 - std::min(one_line_width(), area.width()));
    area.setTop(area.top() + (area.height() - h) / 2);
    area.setHeight(h);
    across = Qt::AlignLeft;
  }
  const Laid& laid = lines_for(area.width());
  // A masked amount is painted neutral whatever colour its style gives it.
  static const QString mask =
      QString::fromUtf8(visibility::kMask.data(), static_cast<qsizetype>(visibility::kMask.size()));
  painted_colour_ =
      text_.contains(mask) ? to_qcolor(visibility::painted_color(visibility::kMask, {})) : text_colour();
  p.setPen(painted_colour_);
  shown_ = laid.lines;
  cut_ = laid.cut;
  if (laid.shaped.size() != static_cast<size_t>(laid.lines.size())) {
    laid.shaped.clear();
    for (const QString& line : laid.lines) laid.shaped.push_back(shaped_line(line, font()));
  }
  const double lh = line_height();
  const double total = lh * laid.lines.size();
  double y = area.top();
  if (alignment_ & Qt::AlignVCenter) y += (area.height() - total) / 2;
  for (qsizetype i = 0; i < laid.lines.size(); ++i) {
    const QRectF box(area.left(), y, area.width(), lh);
    const int flags = static_cast<int>(across | Qt::AlignVCenter);
    if (const auto& shaped = laid.shaped[static_cast<size_t>(i)])
      draw_shaped(p, *shaped, box, flags);
    else
      p.drawText(box, flags, laid.lines[i]);
    y += lh;
  }
}

void TextLabel::enterEvent(QEnterEvent* event) {
  View::enterEvent(event);
  if (cut_) watch_cut();
}

void TextLabel::watch_cut() {
  if (whole_text_tip_) return;
  // Made on the first rest on a cut text only: most labels are never cut nor pointed at.
  auto* tip = new TooltipController(
      this,
      [this]() -> QWidget* {
        if (!cut_ || text_.isEmpty() || a_tooltip_opens_around(this, whole_text_tip_)) return nullptr;
        return label(text_.toStdString(), [] { return app::components::hint_tooltip_style(); });
      },
      // Its own timer: the wait is the window's alone and never one of the frame ticks a
      // page's animations run on.
      app::components::kHintTooltipDelay, false, std::make_shared<ui::animation::QtScheduler>());
  whole_text_tip_ = tip;
  tip->pointer_entered();
}

void TextLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    forget_measures();
    updateGeometry();
  }
  View::changeEvent(event);
}

}  // namespace vek::app::ui::toolkit
