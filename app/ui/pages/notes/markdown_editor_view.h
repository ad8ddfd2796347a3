#pragma once
// The note body's text area. Stock text widgets cannot draw the live preview (bullets,
// task boxes, the aligned table grid), so this one draws an `EditorDocument` itself: each
// line a QTextLayout of its displayed text with the styling's font and attributes, every
// visual row the styling's fixed line height. Hit testing, the caret and the selection go
// through the line's map between source and display offsets.
//
// Keys go to the note key decisions first; what they leave is the editor's standard
// binding. Control chords the editor has no use for are ignored, so they reach the window's
// keymap; typed characters never do. A plain editor has no styling and no markdown keys.

#include <QAbstractScrollArea>
#include <QTextLayout>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/pages/notes/body_editor.h"
#include "app/logic/pages/notes/editor_document.h"
#include "app/logic/pages/notes/markdown_styling.h"
#include "core/keymap/keymap.h"

namespace vek::app::ui::notes {

struct EditorOptions {
  bool compact = false;
  bool markdown = true;
  std::function<void()> on_escape;                              // empty: Escape is not the editor's
  std::function<void(const std::string&)> on_change;            // the whole text after each change
  std::shared_ptr<app::platform::Clipboard> clipboard;          // the system's when empty
  std::string_view placeholder = app::notes::kBodyPlaceholder;  // shown while the text is empty
  // The compact box's least and greatest height.
  int min_box_height = 140;
  int max_box_height = 320;
};

class MarkdownEditorView final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  MarkdownEditorView(std::string text, EditorOptions options, QWidget* parent = nullptr);
  ~MarkdownEditorView() override;

  const app::notes::EditorDocument& document() const { return *doc_; }
  const std::string& text() const { return doc_->text(); }
  // Null for a plain editor.
  const app::notes::MarkdownStyling* styling() const { return styling_.get(); }
  void set_selection(size_t anchor, size_t caret);
  // Wraps at a positive width, else at the viewport's.
  void set_wrap_width(std::optional<double> width);
  double wrap_width() const;
  // The height of the text with its padding, and the caret in viewport coordinates.
  int content_height() const;
  QRect caret_rect() const;
  bool showing_placeholder() const { return doc_->text().empty(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct LaidLine {
    uint64_t revision = 0;
    uint64_t styling_id = 0;
    double width = 0;
    std::unique_ptr<QTextLayout> layout;
    std::vector<app::notes::TextReplacement> replacements;
    std::string display;
  };
  class Rows;

  const LaidLine& laid(size_t line) const;
  void lay_out(size_t line, LaidLine& out) const;
  QFont line_font(size_t line) const;
  double line_height() const;
  // Visual rows of every line, laid out where not known yet; the first rows of each line.
  void ensure_rows() const;
  size_t first_row(size_t line) const;
  void forget_rows(size_t first, size_t count);
  void forget_all_rows();
  // The rows of the table block holding the line, whose column widths may have changed.
  void forget_table_of(size_t line);

  // Source column of the line and a display-side UTF-16 index, both ways.
  int index_of(const LaidLine& l, size_t column) const;
  size_t column_of(const LaidLine& l, int index, bool forward) const;
  size_t offset_at(QPoint viewport_point) const;
  QPointF origin() const;

  bool handle_standard_key(QKeyEvent& event, const std::optional<std::string>& insert);
  void edited(const app::notes::LineChange& change);
  void caret_moved();
  void after_change(bool text_changed);
  void update_scroll_range();
  void ensure_caret_visible();
  void copy_selection();
  const app::notes::EditorBoxLook& look() const;

  std::shared_ptr<app::notes::EditorDocument> doc_;
  std::shared_ptr<app::notes::MarkdownStyling> styling_;
  app::components::CodeTextAttrs attrs_;  // a plain editor's font
  EditorOptions options_;
  std::optional<double> wrap_width_;
  app::notes::EditorBoxLook look_;
  mutable std::unordered_map<size_t, LaidLine> laid_;
  mutable std::vector<int> rows_;       // per line, -1 until laid out at this width
  mutable std::vector<size_t> prefix_;  // first row of each line, and the total at the end
  mutable bool prefix_dirty_ = true;
  mutable double rows_width_ = -1;
  bool dragging_ = false;
  int last_content_height_ = -1;
};

// The view's own chords: the markdown keys and the editor's standard Control chords, which
// it takes ahead of the window's keymap while it has the focus.
std::vector<core::keymap::KeyChord> editor_chords(bool markdown);

}  // namespace vek::app::ui::notes
