/*
 * Shows and edits one text in a scrolling view that draws itself, either plain or with markdown
 * styling. Key, input-method and mouse events change the shared EditorDocument; text edits then go
 * through edited() and caret moves through caret_moved(), and both end in after_change(), which
 * settles row heights, scroll range and repaint. Heights are kept per line in rows_ and summed in
 * prefix_, while laid_ holds shaped lines for drawing and hit tests. Whatever reads prefix_ must
 * call ensure_rows() first. Document positions are UTF-8 byte offsets into the source, but Qt's
 * layouts count UTF-16 units of the display text, so index_of() and column_of() stand between
 * them.
 */
#include "app/ui/pages/notes/markdown_editor_view.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/notes/body_editor_keys.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notes {
namespace {
using app::notes::EditorDocument;
using app::notes::TextAttrSpan;
using app::notes::TextReplacement;

// The length is passed along because a string_view need not end in a null byte.
QString qt_text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// An empty list falls back to sans-serif, so the font gets at least one family name.
QStringList families_of(const app::components::FontFamilyList& list) {
  QStringList out;
  for (const std::string& f : list) out << QString::fromStdString(f);
  if (out.isEmpty()) out << QStringLiteral("sans-serif");
  return out;
}

// The spans made disjoint: each stretch takes the last span over it, whole.
std::vector<TextAttrSpan> flatten(const std::vector<TextAttrSpan>& spans) {
  // Every start and end becomes a cut, so no span begins or ends inside a stretch. With {0,10}
  // first and {3,5} second, the cuts 0, 3, 5, 10 give [0,3) and [5,10) from the first span and
  // [3,5) from the second.
  std::vector<size_t> cuts;
  for (const TextAttrSpan& s : spans) {
    cuts.push_back(s.start);
    cuts.push_back(s.end);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<TextAttrSpan> out;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const size_t a = cuts[i];
    const size_t b = cuts[i + 1];
    // Searching from the back finds the last covering span first. Attributes are not merged: what
    // the winner leaves unset is not filled in from the spans beneath it. A stretch that no span
    // covers yields nothing and keeps the line's base font.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
      if (it->start <= a && b <= it->end) {
        TextAttrSpan s = *it;
        s.start = a;
        s.end = b;
        out.push_back(std::move(s));
        break;
      }
    }
  }
  return out;
}

// Sets just the attributes the span has; the others stay out of the format, so the layout's own
// font and the painter's pen show through.
QTextCharFormat format_of(const TextAttrSpan& s) {
  QTextCharFormat f;
  if (s.weight) f.setFontWeight(*s.weight);
  if (s.italic) f.setFontItalic(*s.italic);
  if (s.family) f.setFontFamilies(QStringList{QString::fromStdString(*s.family)});
  if (s.color) f.setForeground(QColor::fromRgba(*s.color));
  if (s.size) f.setProperty(QTextFormat::FontPixelSize, static_cast<int>(*s.size));
  return f;
}

// Builds a chord the way keyPressEvent() gets one from a real press, so declared and typed chords
// can be compared. The optional is dereferenced unchecked: pass only presses that
// chord_from_key_event() accepts.
core::keymap::KeyChord chord(keymap::KeyPress press) {
  press.kind = keymap::KeyEventKind::Down;
  return *keymap::chord_from_key_event(press);
}
core::keymap::KeyChord named(keymap::ToolkitKey key, bool control, bool shift = false) {
  keymap::KeyPress p;
  p.key = key;
  p.control = control;
  p.shift = shift;
  return chord(p);
}
// Control is set on each of these; shift is the one modifier left to the caller.
core::keymap::KeyChord letter(char c, bool shift = false) {
  keymap::KeyPress p;
  p.key = std::string(1, c);
  p.control = true;
  p.shift = shift;
  return chord(p);
}

}  // namespace

// Lists the chords the editor claims over application shortcuts. The constructor declares them and
// the ShortcutOverride branch of event() looks them up, so a new Ctrl chord in
// handle_standard_key() also needs an entry here if an application shortcut could take it first.
std::vector<core::keymap::KeyChord> editor_chords(bool markdown) {
  using keymap::ToolkitKey;
  std::vector<core::keymap::KeyChord> out = {
      letter('a'),
      letter('c'),
      letter('x'),
      letter('v'),
      letter('z'),
      letter('z', true),
      letter('y'),
      named(ToolkitKey::ArrowLeft, true),
      named(ToolkitKey::ArrowRight, true),
      named(ToolkitKey::ArrowLeft, true, true),
      named(ToolkitKey::ArrowRight, true, true),
      named(ToolkitKey::Home, true),
      named(ToolkitKey::End, true),
      named(ToolkitKey::Home, true, true),
      named(ToolkitKey::End, true, true),
      named(ToolkitKey::Backspace, true),
      named(ToolkitKey::Delete, true),
      named(ToolkitKey::Enter, false),
      named(ToolkitKey::Tab, false),
      named(ToolkitKey::Tab, false, true),
  };
  // These go to decide_body_key() as markdown commands. A plain editor leaves them unclaimed, so
  // application shortcuts on the same keys keep working.
  if (markdown) {
    for (auto c :
         {named(ToolkitKey::Enter, true), letter('b'), letter('i'), letter('k', true), letter('x', true)})
      out.push_back(c);
  }
  return out;
}

// The view's layout as the document's visual-row moves read it.
class MarkdownEditorView::Rows final : public app::notes::VisualRows {
 public:
  // Holds a reference and no state of its own, so build one on the stack for each use. Columns are
  // bytes in the source line, and rows count from 0 within that line.
  explicit Rows(const MarkdownEditorView& view) : v_(view) {}
  size_t row_count(size_t line) const override {
    // A line counts as one row at the least, matching the height that lay_out() records for it.
    return static_cast<size_t>(std::max(v_.laid(line).layout->lineCount(), 1));
  }
  size_t row_of(size_t line, size_t column) const override {
    const LaidLine& l = v_.laid(line);
    const QTextLine t = l.layout->lineForTextPosition(v_.index_of(l, column));
    return t.isValid() ? static_cast<size_t>(t.lineNumber()) : 0;
  }
  double x_of(size_t line, size_t column) const override {
    const LaidLine& l = v_.laid(line);
    const int i = v_.index_of(l, column);
    const QTextLine t = l.layout->lineForTextPosition(i);
    return t.isValid() ? t.cursorToX(i) : 0;
  }
  size_t column_at(size_t line, size_t row, double x) const override {
    const LaidLine& l = v_.laid(line);
    const QTextLine t = l.layout->lineAt(static_cast<int>(row));
    if (!t.isValid()) return 0;
    return v_.column_of(l, t.xToCursor(x), true);
  }
  size_t row_start(size_t line, size_t row) const override {
    const LaidLine& l = v_.laid(line);
    const QTextLine t = l.layout->lineAt(static_cast<int>(row));
    return t.isValid() ? v_.column_of(l, t.textStart(), true) : 0;
  }
  size_t row_end(size_t line, size_t row) const override {
    const LaidLine& l = v_.laid(line);
    const QTextLine t = l.layout->lineAt(static_cast<int>(row));
    if (!t.isValid()) return 0;
    // With "hello world" broken after the space, row 0 starts at 0 and is 6 long, so its end goes
    // from 6 to 5. Index 6 already belongs to row 1, and a caret put there would jump down a row.
    int end = t.textStart() + t.textLength();
    // A wrapped row ends before the space it broke at, so the caret stays on it.
    if (row + 1 < row_count(line) && end > t.textStart() && l.layout->text().at(end - 1).isSpace()) --end;
    return v_.column_of(l, end, false);
  }

 private:
  const MarkdownEditorView& v_;
};

MarkdownEditorView::MarkdownEditorView(std::string text, EditorOptions options, QWidget* parent)
    : QAbstractScrollArea(parent),
      doc_(std::make_shared<EditorDocument>(std::move(text))),
      options_(std::move(options)) {
  setObjectName(QStringLiteral("markdown-editor"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  toolkit::theme_scroll_bars(this);
  // Callers may supply their own clipboard; otherwise the system's is used, so copy_selection()
  // can rely on the pointer being set.
  if (!options_.clipboard) options_.clipboard = std::make_shared<platform::SystemClipboard>();
  toolkit::declare_own_chords(this, editor_chords(options_.markdown));
  if (options_.compact) {
    setMinimumHeight(options_.min_box_height);
    setMaximumHeight(options_.max_box_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  // In rows_, -1 means the height is not known yet; ensure_rows() measures such lines when a
  // position is first needed.
  rows_.assign(doc_->line_count(), -1);
  // The callbacks below hold this guarded pointer instead of a bare this, and do nothing once the
  // widget is gone.
  QPointer<MarkdownEditorView> self(this);
  toolkit::scope_of(this).run([&] {
    if (options_.markdown) {
      styling_ = app::notes::make_markdown_styling(doc_, app::components::code_text_attrs());
      // A theme change can alter fonts and sizes, so heights measured before it no longer hold.
      app::notes::watch_theme(styling_, [self] {
        if (self) self->forget_all_rows();
      });
      app::notes::track_caret(*styling_, *doc_);
    } else {
      // Without markdown styling the view keeps its own text attributes. The effect compares
      // before it stores, since forget_all_rows() measures the whole document again.
      reactive::create_effect([self] {
        auto fresh = app::components::code_text_attrs();
        if (!self || fresh == self->attrs_) return;
        self->attrs_ = std::move(fresh);
        self->forget_all_rows();
      });
    }
    // Colours of the box follow the theme.
    reactive::create_effect([self] {
      // hasFocus() is a plain Qt call that no effect can follow, so the focus handlers below work
      // out the look again themselves.
      if (!self) return;
      self->look_ = app::notes::editor_look(self->options_.compact, self->hasFocus());
      self->update();
      self->viewport()->update();
    });
  });
}

MarkdownEditorView::~MarkdownEditorView() = default;

// One height serves every row of the document, headings included. That is what lets a y position
// be divided straight into a row number.
double MarkdownEditorView::line_height() const {
  return styling_ ? styling_->attrs.line_height : attrs_.line_height;
}

const app::notes::EditorBoxLook& MarkdownEditorView::look() const { return look_; }

// Both steps hold the result at 1 or more, so a view narrower than its padding still lays out, and
// the -1 that forget_all_rows() puts in rows_width_ can never match.
double MarkdownEditorView::wrap_width() const {
  const app::notes::EditorBoxLook& l = look();
  const double viewport_width = std::max(1.0, viewport()->width() - 2 * l.pad_side);
  return std::max(1.0, app::notes::effective_wrap_width(wrap_width_, viewport_width));
}

void MarkdownEditorView::set_wrap_width(std::optional<double> width) {
  if (wrap_width_ == width) return;
  wrap_width_ = width;
  forget_all_rows();
}

QFont MarkdownEditorView::line_font(size_t line) const {
  QFont f;
  if (styling_) {
    f.setFamilies(families_of(app::notes::line_font_family(*styling_, line)));
    f.setPixelSize(static_cast<int>(app::notes::line_font_size(*styling_, line)));
  } else {
    f.setFamilies(families_of(attrs_.ui_families));
    f.setPixelSize(static_cast<int>(attrs_.font_size));
  }
  return f;
}

// Shapes one line: replacements give the display text, styling gives its formats, and Qt breaks it
// at the wrap width. The revision, styling id and width stored with it are what laid() compares
// later. Though const, it also records the line's height in rows_.
void MarkdownEditorView::lay_out(size_t line, LaidLine& out) const {
  out.revision = doc_->revision();
  out.styling_id = styling_ ? styling_->styling_id : 0;
  out.width = wrap_width();
  out.replacements =
      styling_ ? app::notes::replacements_for_line(*styling_, line) : std::vector<TextReplacement>{};
  out.display = app::notes::display_text(doc_->line_view(line), out.replacements);
  out.layout = std::make_unique<QTextLayout>(qt_text(out.display), line_font(line));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  out.layout->setTextOption(option);
  out.layout->setCacheEnabled(true);
  if (styling_) {
    QList<QTextLayout::FormatRange> formats;
    for (const TextAttrSpan& s : flatten(app::notes::attributes_for_line(*styling_, line))) {
      // Spans count bytes of the display text, while Qt wants UTF-16 units. In "éa" the letter a
      // is at byte 2 but at index 1.
      const int a = static_cast<int>(app::notes::utf16_index(out.display, s.start));
      const int b = static_cast<int>(app::notes::utf16_index(out.display, s.end));
      if (b > a) formats.push_back({a, b - a, format_of(s)});
    }
    out.layout->setFormats(formats);
  }
  const double lh = line_height();
  out.layout->beginLayout();
  int row = 0;
  for (QTextLine t = out.layout->createLine(); t.isValid(); t = out.layout->createLine(), ++row) {
    t.setLineWidth(out.width);
    // Centres each text row in its fixed slot. With a line height of 24 and a text row 18 high,
    // row 1 is placed at 24 + 3 = 27.
    t.setPosition(QPointF(0, row * lh + (lh - t.height()) / 2));
  }
  out.layout->endLayout();
  if (line < rows_.size()) {
    const int rows = std::max(out.layout->lineCount(), 1);
    // Only a changed count marks the sums dirty, so laying out a line again at the same height
    // costs no rebuild and no extra repaint.
    if (rows_[line] != rows) {
      rows_[line] = rows;
      prefix_dirty_ = true;
    }
  }
}

// Returns the cached layout, or lays the line out again if the text, the styling or the width has
// changed since. The check is made on each call, so forgetting a height does not require dropping
// its layout too.
const MarkdownEditorView::LaidLine& MarkdownEditorView::laid(size_t line) const {
  LaidLine& l = laid_[line];
  const uint64_t id = styling_ ? styling_->styling_id : 0;
  if (!l.layout || l.revision != doc_->revision() || l.styling_id != id || l.width != wrap_width())
    lay_out(line, l);
  return l;
}

// Brings rows_ and prefix_ up to date for the current text and width. prefix_[i] is the number of
// rows above line i, and the last entry is the total: heights 1, 3, 2 give 0, 1, 4, 6.
void MarkdownEditorView::ensure_rows() const {
  const double w = wrap_width();
  // This catches any change of width, whether from a resize, the wrap setting or the look's side
  // padding, without each of them having to report it.
  if (w != rows_width_) {
    rows_width_ = w;
    std::fill(rows_.begin(), rows_.end(), -1);
    laid_.clear();
  }
  rows_.resize(doc_->line_count(), -1);
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i] >= 0) continue;
    // Off-screen lines are laid out for their height only.
    LaidLine scratch;
    // The scratch layout is dropped at once, so measuring a long document does not leave a shaped
    // layout in memory for each line.
    lay_out(i, scratch);
    prefix_dirty_ = true;
  }
  if (!prefix_dirty_ && prefix_.size() == rows_.size() + 1) return;
  prefix_.assign(rows_.size() + 1, 0);
  for (size_t i = 0; i < rows_.size(); ++i) prefix_[i + 1] = prefix_[i] + static_cast<size_t>(rows_[i]);
  prefix_dirty_ = false;
}

size_t MarkdownEditorView::first_row(size_t line) const {
  ensure_rows();
  return prefix_[std::min(line, rows_.size())];
}

// Marks heights as unknown, ignoring lines past the end. The measuring waits for the next
// ensure_rows().
void MarkdownEditorView::forget_rows(size_t first, size_t count) {
  for (size_t i = first; i < first + count && i < rows_.size(); ++i) rows_[i] = -1;
  prefix_dirty_ = true;
}

void MarkdownEditorView::forget_all_rows() {
  // No real width equals -1, so the next ensure_rows() resets every height. That happens right
  // away, through update_scroll_range().
  rows_width_ = -1;
  laid_.clear();
  update_scroll_range();
  viewport()->update();
}

int MarkdownEditorView::content_height() const {
  ensure_rows();
  const app::notes::EditorBoxLook& l = look();
  // An empty document still takes one row, and rounding up keeps a fraction of a pixel from
  // cutting off the last one.
  return static_cast<int>(
      std::ceil(static_cast<double>(std::max<size_t>(prefix_.back(), 1)) * line_height() + 2 * l.pad_top));
}

// Where the first row starts, in viewport coordinates. With a top padding of 10 and a scroll of
// 50, y is -40.
QPointF MarkdownEditorView::origin() const {
  const app::notes::EditorBoxLook& l = look();
  return {l.pad_side, l.pad_top - verticalScrollBar()->value()};
}

// Goes from a source column, through the line's replacements, to a UTF-16 index in the display
// text. Use it with the same LaidLine the index is meant for, as the replacements differ from line
// to line.
int MarkdownEditorView::index_of(const LaidLine& l, size_t column) const {
  return static_cast<int>(
      app::notes::utf16_index(l.display, app::notes::display_offset(l.replacements, column)));
}

// The way back from a layout index to a source column. One display position can stand next to
// replaced source text, so valid_caret() settles which column the caret may take, and forward is
// passed on to it.
size_t MarkdownEditorView::column_of(const LaidLine& l, int index, bool forward) const {
  const size_t d = app::notes::utf8_offset(l.display, static_cast<size_t>(std::max(index, 0)));
  return app::notes::valid_caret(l.replacements, app::notes::source_offset(l.replacements, d), forward);
}

// Turns a viewport point into a byte offset in the text. A point above the first row gives 0, and
// one below the last row gives the end of the text.
size_t MarkdownEditorView::offset_at(QPoint p) const {
  ensure_rows();
  const QPointF o = origin();
  const double y = p.y() - o.y();
  if (y < 0) return 0;
  const auto row = static_cast<size_t>(y / line_height());
  if (row >= prefix_.back()) return doc_->text().size();
  // The last prefix entry not above the row names the line. With prefix 0, 1, 4, 6 and row 2,
  // upper_bound stops at the 4, index 2, so the line is 1 and the row within it is 2 - 1 = 1.
  const size_t line =
      static_cast<size_t>(std::upper_bound(prefix_.begin(), prefix_.end(), row) - prefix_.begin()) - 1;
  const Rows rows(*this);
  return doc_->line_start(line) + rows.column_at(line, row - prefix_[line], p.x() - o.x());
}

// Given in viewport coordinates, so it goes negative or past the bottom when the caret is scrolled
// away; ensure_caret_visible() relies on that.
QRect MarkdownEditorView::caret_rect() const {
  const size_t caret = doc_->selection().caret;
  const size_t line = doc_->line_of(caret);
  const Rows rows(*this);
  const size_t column = caret - doc_->line_start(line);
  const size_t row = first_row(line) + rows.row_of(line, column);
  const QPointF o = origin();
  const double x = o.x() + rows.x_of(line, column);
  const double y = o.y() + static_cast<double>(row) * line_height();
  return QRect(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 2,
               static_cast<int>(std::ceil(line_height())));
}

void MarkdownEditorView::set_selection(size_t anchor, size_t caret) {
  doc_->set_selection({anchor, caret});
  caret_moved();
}

void MarkdownEditorView::update_scroll_range() {
  const int h = content_height();
  const app::notes::EditorBoxLook& l = look();
  // Leaves enough room to scroll the last row up to the top padding. With a viewport of 400, rows
  // of 20 and a padding of 10 this is 360; 50 rows are 1020 high, so the range ends at 980 and the
  // last row then sits at y = 10.
  const int past_end = l.scroll_past_end
                           ? std::max(0, viewport()->height() - static_cast<int>(line_height()) -
                                             static_cast<int>(2 * l.pad_top))
                           : 0;
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(static_cast<int>(line_height()));
  verticalScrollBar()->setRange(0, std::max(0, h + past_end - viewport()->height()));
  // The layout is told only when the height really changed, because a new geometry can resize the
  // view and resizeEvent() comes back here.
  if (options_.compact && h != last_content_height_) {
    last_content_height_ = h;
    updateGeometry();
  }
}

void MarkdownEditorView::ensure_caret_visible() {
  if (!isVisible()) return;
  const QRect c = caret_rect();
  QScrollBar* bar = verticalScrollBar();
  const int pad = static_cast<int>(look().pad_top);
  // Scrolls by the least amount that brings the caret inside the padding. The scroll bar clamps
  // the value, so the range must already fit the new text.
  if (c.top() < pad)
    bar->setValue(bar->value() + c.top() - pad);
  else if (c.bottom() > viewport()->height() - pad)
    bar->setValue(bar->value() + c.bottom() - viewport()->height() + pad);
}

// Has to follow each change of the document's text, with the LineChange that change returned;
// otherwise rows_ no longer lines up with the line numbers. A change of first 2, removed 1, added
// 2 turns heights 1, 1, 3, 1 into 1, 1, -1, -1, 1.
void MarkdownEditorView::edited(const app::notes::LineChange& change) {
  // The lines around the edit get new indexes; the rows of the others stay known.
  const auto first = static_cast<ptrdiff_t>(std::min(change.first, rows_.size()));
  const auto removed =
      static_cast<ptrdiff_t>(std::min(change.removed, rows_.size() - static_cast<size_t>(first)));
  rows_.erase(rows_.begin() + first, rows_.begin() + first + removed);
  rows_.insert(rows_.begin() + first, change.added, -1);
  prefix_dirty_ = true;
  // Layouts are keyed by line number, and the lines after the edit may have moved.
  laid_.clear();
  // A table's column widths follow every cell of the block.
  forget_table_of(change.first);
  // The neighbours are asked too: the edited line may have left a table, or split one, whose
  // remaining lines were not touched themselves but still need new heights.
  if (change.first > 0) forget_table_of(change.first - 1);
  forget_table_of(change.first + change.added);
  after_change(true);
}

void MarkdownEditorView::forget_table_of(size_t line) {
  if (!styling_ || line >= doc_->line_count()) return;
  // Only a table line has a block: asked for another line, the layout would take it in.
  const app::notes::LineKind kind = app::notes::line_spans(*styling_, line)->kind;
  if (kind != app::notes::LineKind::TableRow && kind != app::notes::LineKind::TableSeparator) return;
  const auto t = app::notes::table_layout(*styling_, line);
  forget_rows(t->first_line, t->last_line - t->first_line + 1);
}

void MarkdownEditorView::caret_moved() { after_change(false); }

// The order matters: the caret's line is tracked before heights are measured, the scroll range is
// set before the caret is scrolled to, and the input method hears last, when the caret rectangle
// is final.
void MarkdownEditorView::after_change(bool text_changed) {
  if (text_changed && options_.on_change) options_.on_change(doc_->text());
  if (styling_) {
    // Read before track_caret() moves cursor_line on, or the line the caret left would be lost.
    const size_t before = styling_->cursor_line;
    if (app::notes::track_caret(*styling_, *doc_)) {
      // Markers show on the caret's line only: both lines may change height.
      forget_rows(before, 1);
      forget_rows(styling_->cursor_line, 1);
      forget_table_of(before);
      forget_table_of(styling_->cursor_line);
    }
  }
  update_scroll_range();
  ensure_caret_visible();
  viewport()->update();
  updateMicroFocus();
}

void MarkdownEditorView::copy_selection() {
  const app::notes::EditorSelection s = doc_->selection();
  // Copying with nothing selected leaves the clipboard as it was.
  if (s.empty()) return;
  options_.clipboard->set_text(doc_->text().substr(s.start(), s.end() - s.start()));
}

// Carries out movement, deletion, clipboard, undo and typed text. True means the key was used,
// even if nothing changed; false makes keyPressEvent() ignore the event so that it can go on to
// the parent.
bool MarkdownEditorView::handle_standard_key(QKeyEvent& e, const std::optional<std::string>& insert) {
  using app::notes::EditorDocument;
  EditorDocument& d = *doc_;
  const std::string& t = d.text();
  const Qt::KeyboardModifiers m = e.modifiers();
  const bool ctrl = m.testFlag(Qt::ControlModifier);
  const bool shift = m.testFlag(Qt::ShiftModifier);
  const bool alt = m.testFlag(Qt::AltModifier);
  const size_t caret = d.selection().caret;
  const app::notes::EditorSelection sel = d.selection();
  const Rows rows(*this);
  const auto move = [&](size_t to) {
    d.move_caret(to, shift);
    caret_moved();
    return true;
  };
  const auto vertical = [&](int delta) {
    // The goal x is taken from the caret on the first vertical move and reused after that. A caret
    // at x = 120 that passes through a short row returns to 120 on the next long one. It is stored
    // after move_caret(), so it holds whatever the move does to it.
    const double x = d.goal_x.value_or(rows.x_of(d.line_of(caret), caret - d.line_start(d.line_of(caret))));
    d.move_caret(app::notes::move_rows(d, rows, caret, delta, x), shift);
    d.goal_x = x;
    caret_moved();
    return true;
  };
  const auto changed = [&](const app::notes::LineChange& c) {
    edited(c);
    return true;
  };
  // With Alt held, only text that the press produced is taken; Alt with an arrow, for example, is
  // left to others.
  if (alt) {
    if (insert && !insert->empty()) return changed(d.insert(*insert));
    return false;
  }
  switch (e.key()) {
    case Qt::Key_Left:
      // Without Shift, a selection collapses to its near edge instead of moving one step on from
      // the caret, and Ctrl makes no difference to that.
      if (!shift && !sel.empty()) return move(sel.start());
      return move(ctrl ? app::notes::prev_word(t, caret) : app::notes::prev_char(t, caret));
    case Qt::Key_Right:
      if (!shift && !sel.empty()) return move(sel.end());
      return move(ctrl ? app::notes::next_word(t, caret) : app::notes::next_char(t, caret));
    case Qt::Key_Up:
      if (ctrl) return false;
      return vertical(-1);
    case Qt::Key_Down:
      if (ctrl) return false;
      return vertical(1);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // One row less than fits, so a row of the old page stays in sight: a viewport of 400 with
      // rows of 20 moves 19 rows. A very low view still moves by one.
      const int page = std::max(1, static_cast<int>(viewport()->height() / line_height()) - 1);
      return vertical(e.key() == Qt::Key_PageUp ? -page : page);
    }
    case Qt::Key_Home: return move(ctrl ? 0 : app::notes::visual_row_start(d, rows, caret));
    case Qt::Key_End: return move(ctrl ? t.size() : app::notes::visual_row_end(d, rows, caret));
    case Qt::Key_Backspace: return changed(d.erase(false, ctrl));
    case Qt::Key_Delete: return changed(d.erase(true, ctrl));
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (ctrl) return false;
      return changed(d.insert("\n"));
    case Qt::Key_Tab:
      if (ctrl) return false;
      if (shift) return true;  // nothing to outdent, and the focus stays
      return changed(d.insert("\t"));
    case Qt::Key_Backtab: return true;  // nothing to outdent, and the focus stays
    default: break;
  }
  if (ctrl && !alt) {
    switch (e.key()) {
      case Qt::Key_A:
        d.select_all();
        caret_moved();
        return true;
      case Qt::Key_C: copy_selection(); return true;
      case Qt::Key_X:
        if (sel.empty()) return true;
        copy_selection();
        // The text is copied before it is removed, and both ends of the new selection are put
        // where the cut text began.
        return changed(
            d.replace(sel.start(), sel.end(), {}, {sel.start(), sel.start()}, app::notes::EditGroup::Step));
      case Qt::Key_V: {
        const QString pasted = QGuiApplication::clipboard()->text();
        if (pasted.isEmpty()) return true;
        return changed(d.insert(pasted.toStdString(), app::notes::EditGroup::Step));
      }
      case Qt::Key_Z:
        // With nothing to undo or redo the key still counts as used, so it does not travel on to
        // the parent.
        if (auto c = shift ? d.redo() : d.undo()) return changed(*c);
        return true;
      case Qt::Key_Y:
        if (auto c = d.redo()) return changed(*c);
        return true;
      // Leaving here keeps any text that comes with an unknown Ctrl chord from being typed into
      // the note.
      default: return false;
    }
  }
  if (insert && !insert->empty()) return changed(d.insert(*insert));
  return false;
}

// Asks decide_body_key() first and acts on one of three answers: a markdown edit to apply, the
// escape action, or the standard path with the text to insert.
void MarkdownEditorView::keyPressEvent(QKeyEvent* e) {
  const keymap::KeyPress press = toolkit::to_key_press(*e);
  const auto chord = keymap::chord_from_key_event(press);
  if (!chord) {
    e->ignore();
    return;
  }
  app::notes::EditorKeyPress k;
  k.key = chord->key;
  k.text = e->text().toStdString();
  // Control is the primary modifier here, Alt the option key and the Super key the rest.
  k.modifiers.command = press.control;
  k.modifiers.option = press.alt;
  k.modifiers.shift = press.shift;
  k.modifiers.control = press.super;
  app::notes::EditorSnapshot snap;
  snap.text = doc_->text();
  // Start and end are given in text order, so the decision does not see which end holds the caret.
  snap.selection = {doc_->selection().start(), doc_->selection().end()};
  snap.has_escape_action = static_cast<bool>(options_.on_escape);
  // A plain editor takes no markdown command: the decisions then give the standard path.
  snap.read_only = !options_.markdown;
  const app::notes::BodyKeyDecision decision = app::notes::decide_body_key(k, snap);
  if (const auto* edit = std::get_if<app::notes::ApplyMarkdownEdit>(&decision)) {
    edited(doc_->apply(edit->edit));
    e->accept();
    return;
  }
  if (std::holds_alternative<app::notes::RunEscapeAction>(decision)) {
    e->accept();
    // The callback is copied first because it may close the editor and destroy options_ with it;
    // for the same reason no member is touched after the call.
    const auto on_escape = options_.on_escape;
    on_escape();
    return;
  }
  // std::get throws if the decision holds anything else, so a new kind of decision needs its own
  // branch above this line.
  const auto& path = std::get<app::notes::DefaultKeyPath>(decision);
  if (handle_standard_key(*e, path.insert))
    e->accept();
  else
    e->ignore();
}

bool MarkdownEditorView::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // Tab and Shift+Tab are the editor's, not the focus chain's.
    auto* k = static_cast<QKeyEvent*>(e);
    // Caught before the base class, which would use these keys to move the focus.
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      keyPressEvent(k);
      return true;
    }
  }
  if (e->type() == QEvent::ShortcutOverride) {
    // Typed text and the editor's own chords beat application shortcuts while it has the focus.
    auto* k = static_cast<QKeyEvent*>(e);
    const auto c = keymap::chord_from_key_event(toolkit::to_key_press(*k));
    // Ctrl and Meta rule a press out as typing, while Shift and Alt do not, since they can be part
    // of producing a character. Accepting the override makes Qt deliver the key as an ordinary
    // press instead of firing a shortcut.
    const bool typed = !k->text().isEmpty() && k->text().at(0).isPrint() &&
                       !(k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (typed || (c && toolkit::owns_chord(this, *c))) {
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::Paint) {
    // The compact box: background and border around the viewport's text.
    const app::notes::EditorBoxLook& l = look();
    if (l.background || l.border) {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      // Insetting by half a pixel centres the 1-pixel border on the outermost pixels: a width of
      // 100 is drawn from 0.5 to 99.5, which keeps the straight edges sharp and unclipped.
      const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      if (l.background) {
        QPainterPath path;
        path.addRoundedRect(r, l.radius, l.radius);
        p.fillPath(path, toolkit::to_qcolor(*l.background));
      }
      if (l.border) {
        p.setPen(QPen(toolkit::to_qcolor(*l.border), 1));
        p.drawRoundedRect(r, l.radius, l.radius);
      }
    }
    return true;
  }
  return QAbstractScrollArea::event(e);
}

// Refuses focus traversal from inside the editor, to match event() keeping Tab and Shift+Tab.
bool MarkdownEditorView::focusNextPrevChild(bool) { return false; }

void MarkdownEditorView::inputMethodEvent(QInputMethodEvent* e) {
  const QString commit = e->commitString();
  if (e->replacementLength() > 0 && doc_->selection().empty()) {
    // The method replaces text around the caret (UTF-16 units from it).
    const size_t caret = doc_->selection().caret;
    const size_t line = doc_->line_of(caret);
    const std::string_view lv = doc_->line_view(line);
    const size_t col16 = app::notes::utf16_index(lv, caret - doc_->line_start(line));
    // Signed, because the replacement may start before the caret. In "éa" with the caret at the
    // end, the UTF-16 column is 2; a start of -1 and a length of 1 cover units 1 to 2, which are
    // bytes 2 to 3, the letter a. Values below 0 are held at the line's start.
    const auto from16 = static_cast<int64_t>(col16) + e->replacementStart();
    const size_t a = doc_->line_start(line) +
                     app::notes::utf8_offset(lv, static_cast<size_t>(std::max<int64_t>(from16, 0)));
    const size_t b = doc_->line_start(line) +
                     app::notes::utf8_offset(
                         lv, static_cast<size_t>(std::max<int64_t>(from16 + e->replacementLength(), 0)));
    doc_->set_selection({a, b});
  }
  if (!commit.isEmpty()) edited(doc_->insert(commit.toStdString()));
  e->accept();
}

// Describes the caret's line to the input method as if it were the whole text, so the positions
// returned here are UTF-16 units from that line's start.
QVariant MarkdownEditorView::inputMethodQuery(Qt::InputMethodQuery q) const {
  const size_t caret = doc_->selection().caret;
  const size_t line = doc_->line_of(caret);
  const std::string_view lv = doc_->line_view(line);
  switch (q) {
    case Qt::ImEnabled: return true;
    // caret_rect() is relative to the viewport, while the query is answered for the whole widget.
    case Qt::ImCursorRectangle: return QRectF(caret_rect().translated(viewport()->pos()));
    case Qt::ImFont: return QVariant(line_font(line));
    case Qt::ImSurroundingText: return qt_text(lv);
    case Qt::ImCursorPosition:
      return static_cast<int>(app::notes::utf16_index(lv, caret - doc_->line_start(line)));
    case Qt::ImAnchorPosition: {
      const size_t anchor =
          std::clamp(doc_->selection().anchor, doc_->line_start(line), doc_->line_end(line));
      return static_cast<int>(app::notes::utf16_index(lv, anchor - doc_->line_start(line)));
    }
    case Qt::ImCurrentSelection: {
      const auto s = doc_->selection();
      return qt_text(std::string_view(doc_->text()).substr(s.start(), s.end() - s.start()));
    }
    case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(q);
  }
}

// Draws the lines that meet the viewport, with their selection, and then the caret on top. Heights
// are settled first, as the search for the first line reads prefix_.
void MarkdownEditorView::paintEvent(QPaintEvent*) {
  ensure_rows();
  QPainter p(viewport());
  const app::notes::EditorBoxLook& l = look();
  const QColor text_colour = toolkit::to_qcolor(l.text);
  p.setPen(text_colour);
  const QPointF o = origin();
  const double lh = line_height();
  if (doc_->text().empty()) {
    QFont f = line_font(0);
    p.setFont(f);
    p.setPen(toolkit::to_qcolor(l.placeholder));
    QTextLayout hint(qt_text(options_.placeholder), f);
    hint.beginLayout();
    QTextLine t = hint.createLine();
    t.setLineWidth(wrap_width());
    t.setPosition(QPointF(0, (lh - t.height()) / 2));
    hint.endLayout();
    hint.draw(&p, o);
    // The text pen is put back after the hint, since the lines below are drawn with the painter's
    // pen wherever no format sets a colour.
    p.setPen(text_colour);
  }
  // The viewport's top edge measured from the first row: with a padding of 10 and a scroll of 50
  // it is 40, so rows of 20 start with row 2.
  const double top = -o.y();
  const double bottom = top + viewport()->height();
  const auto first_visible = static_cast<size_t>(std::max(0.0, top / lh));
  size_t line =
      static_cast<size_t>(std::upper_bound(prefix_.begin(), prefix_.end(), first_visible) - prefix_.begin());
  line = line == 0 ? 0 : line - 1;
  const app::notes::EditorSelection sel = doc_->selection();
  const size_t first_line = line;
  for (; line < doc_->line_count(); ++line) {
    const double y = static_cast<double>(prefix_[line]) * lh;
    if (y > bottom) break;
    const LaidLine& laid_line = laid(line);
    QVector<QTextLayout::FormatRange> selections;
    const size_t ls = doc_->line_start(line);
    const size_t le = doc_->line_end(line);
    // The comparison includes both ends, so an empty line inside a selection gets here too. It has
    // no text to highlight, but its line break is still drawn below.
    if (!sel.empty() && sel.start() <= le && sel.end() >= ls) {
      const int a = index_of(laid_line, std::max(sel.start(), ls) - ls);
      const int b = index_of(laid_line, std::min(sel.end(), le) - ls);
      QTextLayout::FormatRange r;
      r.start = a;
      r.length = b - a;
      r.format.setBackground(toolkit::to_qcolor(l.selection));
      if (r.length > 0) selections.push_back(r);
      // A selected line break shows as a little room after the text.
      if (sel.end() > le && le < doc_->text().size()) {
        const QTextLine last = laid_line.layout->lineAt(laid_line.layout->lineCount() - 1);
        if (last.isValid()) {
          const double lx = o.x() + last.naturalTextWidth();
          const double ly = o.y() + y + static_cast<double>(laid_line.layout->lineCount() - 1) * lh;
          p.fillRect(QRectF(lx, ly, 6, lh), toolkit::to_qcolor(l.selection));
        }
      }
    }
    laid_line.layout->draw(&p, QPointF(o.x(), o.y() + y), selections);
  }
  // Keep the layouts of the lines on screen and a margin around them.
  const size_t keep_from = first_line > 100 ? first_line - 100 : 0;
  const size_t keep_to = line + 100;
  // Pruning waits until more than 400 layouts are held, so short documents and small scrolls keep
  // theirs. After the loop, line is the first one that was not drawn.
  if (laid_.size() > 400)
    std::erase_if(laid_, [&](const auto& kv) { return kv.first < keep_from || kv.first > keep_to; });
  if (hasFocus()) p.fillRect(caret_rect(), toolkit::to_qcolor(l.caret));
  // A line on screen that came out taller or shorter than last known moves the ones below.
  if (prefix_dirty_) {
    update_scroll_range();
    viewport()->update();
  }
}

// A new width rewraps the text: ensure_rows() notices it while the scroll range is worked out. A
// new height alone changes just the range.
void MarkdownEditorView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  update_scroll_range();
}

// Nothing is shifted by hand; origin() reads the scroll bar, so a repaint puts the text in its new
// place.
void MarkdownEditorView::scrollContentsBy(int, int) { viewport()->update(); }

void MarkdownEditorView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  // Taken before the hit test, because gaining focus can change the look and with it the padding
  // that offset_at() counts from.
  setFocus(Qt::MouseFocusReason);
  doc_->move_caret(offset_at(e->position().toPoint()), e->modifiers().testFlag(Qt::ShiftModifier));
  dragging_ = true;
  caret_moved();
}

void MarkdownEditorView::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  // Extends from the anchor that the press left behind; moves without a left press before them are
  // ignored.
  doc_->move_caret(offset_at(e->position().toPoint()), true);
  caret_moved();
}

void MarkdownEditorView::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// Selects the word under the pointer. dragging_ is not set here, so moving the mouse before
// release leaves the word selected as it is.
void MarkdownEditorView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const app::notes::EditorSelection w = app::notes::word_at(doc_->text(), offset_at(e->position().toPoint()));
  doc_->set_selection(w);
  caret_moved();
}

void MarkdownEditorView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  look_ = app::notes::editor_look(options_.compact, true);
  update();
  viewport()->update();
}

void MarkdownEditorView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  look_ = app::notes::editor_look(options_.compact, false);
  // Ends a drag when the focus goes, as the release might not reach this widget.
  dragging_ = false;
  update();
  viewport()->update();
}

QSize MarkdownEditorView::sizeHint() const {
  if (!options_.compact) return {400, 300};
  // A compact box grows with its text between its two limits: with limits of 60 and 200, a content
  // height of 30 gives 60, 120 stays 120, and 500 gives 200.
  return {400, std::clamp(content_height(), options_.min_box_height, options_.max_box_height)};
}

QSize MarkdownEditorView::minimumSizeHint() const {
  return {100, options_.compact ? options_.min_box_height : 0};
}

}  // namespace vek::app::ui::notes
