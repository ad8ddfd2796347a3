/*
 * Turns a run of inline markdown into painted words that wrap to the widget's width and answer the
 * pointer. An effect fills words_ from the theme; measured() adds fonts and advances, place()
 * turns those into boxes, and layout_for() keeps the boxes by width. Painting, size hints and hit
 * tests all read these boxes, so a click lands on what is drawn. The two caches are filled on
 * demand and point into words_ by index, so a change of words or font has to go through
 * forget_layouts().
 */
#include "app/ui/kit/components/markdown/word_flow.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::ui::markdown {
namespace {

namespace md = app::markdown;

constexpr double kRowGap = 2;
// The text sits this far in, plus 1 for the outline: a code word 30 wide takes 30 + 2 * 5 = 40.
constexpr double kCodePadding = 4;
// The widest word a flow keeps whole, in row heights.
constexpr double kLongestUnbroken = 12;

}  // namespace

WordFlow::WordFlow(md::MdInlines run, md::FlowPlace place, LinkHandler on_link, QWidget* parent)
    : View(toolkit::Axis::Row, parent), run_(std::move(run)), place_(place), on_link_(std::move(on_link)) {
  // Without tracking, Qt reports moves only while a button is held, and links would show no hover.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The words follow the theme: their looks are read again when it changes.
  scope().run([this] {
    reactive::create_effect([this] {
      const core::theme::Theme theme = app::theme::current();
      ui_family_ = app::theme::ui_font_family();
      words_ = md::flow_words(run_, place_, theme);
      // Old placings hold indexes into the previous words, so they go before anything asks for a
      // layout again.
      forget_layouts();
      updateGeometry();
      update();
    });
  });
}

QFont WordFlow::font_of(const md::WordLook& look) const {
  QFont f = font();
  f.setFamilies({QString::fromStdString(look.family.value_or(ui_family_))});
  // Qt takes only pixel sizes above 0: 13.5 becomes 14, and 0.3 is raised to 1.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(look.font_size))));
  f.setWeight(static_cast<QFont::Weight>(look.weight));
  f.setItalic(look.italic);
  return f;
}

const std::vector<WordFlow::Measured>& WordFlow::measured() const {
  if (!measured_.empty() || words_.empty()) return measured_;
  measured_.reserve(words_.size());
  // QFontMetricsF finds its font engine on each construction: once per look, not per word.
  std::vector<std::pair<const md::WordLook*, size_t>> looks;
  for (const md::FlowWord& w : words_) {
    const auto same =
        std::find_if(looks.begin(), looks.end(), [&](const auto& l) { return *l.first == w.look; });
    Measured m;
    if (same != looks.end()) {
      m.font = measured_[same->second].font;
      m.metrics = measured_[same->second].metrics;
    } else {
      m.font = font_of(w.look);
      m.metrics = QFontMetricsF(m.font);
      // The size is read before the push, so it is the index this entry is about to get. For looks
      // A, B, A the third word copies the font of entry 0 and measures only its own text.
      looks.emplace_back(&w.look, measured_.size());
    }
    m.advance = m.metrics.horizontalAdvance(QString::fromStdString(w.text));
    measured_.push_back(std::move(m));
  }
  return measured_;
}

void WordFlow::forget_layouts() {
  measured_.clear();
  placings_.clear();
}

// The reference lasts until the next call with a new width or forget_layouts(), since either can
// move or drop the entries. Use it up or copy it before asking for another width.
const std::vector<WordFlow::Placed>& WordFlow::layout_for(double width) const {
  constexpr size_t kKept = 4;
  for (const auto& [w, placed] : placings_)
    if (w == width) return placed;
  // The oldest entry goes, even if it was just used: a hit does not move an entry to the back.
  if (placings_.size() == kKept) placings_.erase(placings_.begin());
  placings_.emplace_back(width, place(width));
  return placings_.back().second;
}

// A width of 0 or less means no wrapping: all words stand in one row, which the size hints use. At
// width 100, words of 60 and 50 make 110, so the second starts a new row; after a row 20 high its
// y is 22.
std::vector<WordFlow::Placed> WordFlow::place(double width) const {
  const std::vector<Measured>& measures = measured();
  std::vector<Placed> out;
  out.reserve(words_.size());
  double x = 0, y = 0, row_height = 0;
  size_t row_start = 0;
  // Items are centred on the row's cross axis once the row's height is known.
  const auto close_row = [&](size_t end) {
    for (size_t i = row_start; i < end; ++i) out[i].box.moveTop(y + (row_height - out[i].box.height()) / 2);
  };
  const auto next_row = [&] {
    // The finished row is centred with its own y and height, so this comes before both change. In
    // a row 24 high, a word 20 high moves down by 2.
    close_row(out.size());
    y += row_height + kRowGap;
    x = 0;
    row_height = 0;
    row_start = out.size();
  };
  for (size_t index = 0; index < words_.size(); ++index) {
    const md::FlowWord& w = words_[index];
    const Measured& m = measures[index];
    Placed p;
    p.font = m.font;
    p.word = index;
    const QFontMetricsF& fm = m.metrics;
    const double pad = w.look.code_box ? kCodePadding + 1 : 0;
    QString rest = QString::fromStdString(w.text);
    const double high = w.look.code_box ? std::ceil(fm.height()) + 2 : w.look.line_height;
    p.ascent = fm.ascent();
    double wide = m.advance + 2 * pad;
    // The test on x keeps a wide word at the start of a row from leaving an empty row above it.
    if (x > 0 && width > 0 && x + wide > width) next_row();
    // A word wider than a whole line goes in pieces, each as much as the line holds.
    while (width > 0 && wide > width && rest.size() > 1) {
      // Cuts fall between graphemes, so an accent stays with its letter. The first grapheme is
      // taken even if it is too wide, so each pass shortens the rest.
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
      qsizetype fits = graphemes.toNextBoundary();
      for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < rest.size();
           at = graphemes.toNextBoundary()) {
        if (fm.horizontalAdvance(rest.left(at)) + 2 * pad > width) break;
        fits = at;
      }
      // A single grapheme is left: it is placed whole below, even if it sticks out.
      if (fits <= 0 || fits >= rest.size()) break;
      Placed piece = p;
      piece.text = rest.left(fits);
      piece.box = QRectF(x, y, fm.horizontalAdvance(piece.text) + 2 * pad, high);
      row_height = std::max(row_height, high);
      out.push_back(std::move(piece));
      // x is 0 for every piece, and the last one leaves its row open. A word 250 wide at width
      // 100, with letters of 10, gives pieces of 100, 100 and 50, and the next word may follow at
      // 50.
      next_row();
      rest = rest.mid(fits);
      wide = fm.horizontalAdvance(rest) + 2 * pad;
    }
    p.text = std::move(rest);
    p.box = QRectF(x, y, wide, high);
    x += wide;
    row_height = std::max(row_height, high);
    out.push_back(std::move(p));
  }
  close_row(out.size());
  return out;
}

std::vector<WordFlow::Placed> WordFlow::placed_now() const {
  const QRectF area = contentsRect();
  std::vector<Placed> placed = layout_for(area.width());
  // Moves a copy: the kept placings stay relative to the padding's corner.
  for (Placed& p : placed) p.box.translate(area.topLeft());
  return placed;
}

std::vector<QRectF> WordFlow::word_rects() const {
  // A word broken over lines answers its first piece.
  std::vector<QRectF> out(words_.size());
  std::vector<bool> seen(words_.size(), false);
  for (const Placed& p : placed_now())
    if (!seen[p.word]) {
      seen[p.word] = true;
      out[p.word] = p.box;
    }
  return out;
}

int WordFlow::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  double bottom = 0;
  for (const Placed& p : layout_for(width - m.left() - m.right())) bottom = std::max(bottom, p.box.bottom());
  return static_cast<int>(std::ceil(bottom)) + m.top() + m.bottom();
}

QSize WordFlow::content_size_hint() const {
  double right = 0, bottom = 0;
  for (const Placed& p : layout_for(0)) {
    right = std::max(right, p.box.right());
    bottom = std::max(bottom, p.box.bottom());
  }
  // Rounded up, because a width cut from 100.4 to 100 would wrap the last word.
  return {static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
}

QSize WordFlow::minimumSizeHint() const {
  // As narrow as the widest word (the flow wraps rather than widens its box), and never
  // shorter than one row.
  double widest = 0, row = 0;
  for (const Placed& p : layout_for(0)) {
    widest = std::max(widest, p.box.width());
    row = std::max(row, p.box.height());
  }
  // A word wider than a dozen rows are tall breaks instead of widening the box.
  widest = std::min(widest, kLongestUnbroken * std::max(row, 1.0));
  const QMargins m = contentsMargins();
  return {static_cast<int>(std::ceil(widest)) + m.left() + m.right(),
          std::max(static_cast<int>(std::ceil(row)) + m.top() + m.bottom(), laid_height_)};
}

void WordFlow::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  const int tall = heightForWidth(width());
  // Stopping at an equal height ends the round of resize, new minimum and resize again.
  if (tall == laid_height_) return;
  laid_height_ = tall;
  updateGeometry();
}

void WordFlow::changeEvent(QEvent* event) {
  View::changeEvent(event);
  // font_of() starts from the widget's own font, so measures taken with the old one no longer
  // hold.
  if (event->type() == QEvent::FontChange) forget_layouts();
}

void WordFlow::paintEvent(QPaintEvent* event) {
  View::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto placed = placed_now();
  // A long flow partly scrolled into view draws the words in the exposed part only.
  const QRectF exposed = QRectF(event->rect()).adjusted(-1, -1, 1, 1);
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    if (!exposed.intersects(p.box)) continue;
    const md::FlowWord& w = words_[p.word];
    painter.setFont(p.font);
    QRectF text_box = p.box;
    if (w.look.code_box) {
      painter.setPen(QPen(toolkit::to_qcolor(w.look.border.value_or(w.look.background)), 1));
      painter.setBrush(toolkit::to_qcolor(w.look.background));
      // A pen 1 wide is centred on its path; the half pixel keeps the outline inside the box.
      painter.drawRoundedRect(p.box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
      // The same inset as pad in place(); the two must change together or the text shifts from
      // where it was measured.
      text_box = p.box.adjusted(kCodePadding + 1, 0, -(kCodePadding + 1), 0);
    }
    painter.setPen(toolkit::to_qcolor(w.look.color));
    painter.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter, p.text);
    // Outside a code box the border is drawn as an underline. Hover goes by word, so all pieces of
    // a broken link light up together.
    if (w.look.border && !w.look.code_box) {
      const bool hover = static_cast<int>(p.word) == hovered_ && w.look.hover_border;
      const QColor line = toolkit::to_qcolor(hover ? *w.look.hover_border : *w.look.border);
      painter.fillRect(QRectF(p.box.left(), p.box.bottom() - 1, p.box.width(), 1), line);
    }
  }
}

int WordFlow::word_at(QPointF point) const {
  const auto placed = placed_now();
  for (const Placed& p : placed)
    if (p.box.contains(point)) return static_cast<int>(p.word);
  // Gaps between rows and the space after a short row belong to no word.
  return -1;
}

void WordFlow::set_hovered(int word) {
  if (pinned_ >= 0) word = pinned_;
  if (word == hovered_) return;
  hovered_ = word;
  const bool link = word >= 0 && words_[static_cast<size_t>(word)].link.has_value();
  setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void WordFlow::pin_hover(int word) {
  pinned_ = word;
  // No word and no "none" has the value -2, so set_hovered() does not return early and the cursor
  // is set again. Pinning -1 lifts the pin.
  hovered_ = -2;
  set_hovered(word);
}

void WordFlow::mouseMoveEvent(QMouseEvent* event) { set_hovered(word_at(event->position())); }

void WordFlow::leaveEvent(QEvent* event) {
  View::leaveEvent(event);
  set_hovered(-1);
}

void WordFlow::mousePressEvent(QMouseEvent* event) {
  // Forgets a press whose release never came, so it can't pair with a later one.
  pressed_ = -1;
  if (event->button() != Qt::LeftButton) return View::mousePressEvent(event);
  const int word = word_at(event->position());
  if (word >= 0 && words_[static_cast<size_t>(word)].link) {
    pressed_ = word;
    event->accept();
    return;
  }
  View::mousePressEvent(event);
}

void WordFlow::mouseReleaseEvent(QMouseEvent* event) {
  if (pressed_ < 0 || event->button() != Qt::LeftButton) return View::mouseReleaseEvent(event);
  const int word = word_at(event->position());
  const int pressed = pressed_;
  pressed_ = -1;
  event->accept();
  // The click stops here: the handler gets its own copy of the destination.
  if (word == pressed && on_link_ && *on_link_)
    (*on_link_)(std::string(*words_[static_cast<size_t>(word)].link));
}

}  // namespace vek::app::ui::markdown
