#pragma once
// The note body editor's text as the widget edits it: the lines with their byte offsets, a
// revision that changes with every edit, one selection (anchor and caret), and the undo
// history. Typing joins one undo step until a new word starts; a markdown command, a list
// continuation, a paste or a new line is a step of its own. Also the moves by character and
// word, the visual-line moves over the widget's layout, and the map between a line's source
// offsets and the offsets of the text it is displayed as.
//
// Offsets are UTF-8 byte offsets into the whole text; a caret always rests on a character
// boundary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/pages/notes/markdown_edit.h"
#include "app/logic/pages/notes/markdown_styling.h"

namespace vek::app::notes {

struct EditorSelection {
  size_t anchor = 0;
  size_t caret = 0;
  size_t start() const { return anchor < caret ? anchor : caret; }
  size_t end() const { return anchor < caret ? caret : anchor; }
  bool empty() const { return anchor == caret; }
  friend bool operator==(const EditorSelection&, const EditorSelection&) = default;
};

// How an edit joins the undo history.
enum class EditGroup : uint8_t {
  Typing,    // joins the open typing step while it continues it, until a new word starts
  Deleting,  // joins the open deletion step while it continues it
  Step,      // always a step of its own
};

// The old lines [first, first + removed) became the new lines [first, first + added).
struct LineChange {
  size_t first = 0;
  size_t removed = 0;
  size_t added = 0;
  friend bool operator==(const LineChange&, const LineChange&) = default;
};

class EditorDocument final : public StylingDocument {
 public:
  explicit EditorDocument(std::string text = {});

  uint64_t revision() const override { return revision_; }
  std::string line_text(size_t line) const override;  // with its line ending
  size_t last_line() const override { return starts_.size() - 1; }
  bool has_phantom_text(size_t) const override { return false; }

  const std::string& text() const { return text_; }
  size_t line_count() const { return starts_.size(); }
  size_t line_start(size_t line) const;
  size_t line_end(size_t line) const;             // before its line ending
  std::string_view line_view(size_t line) const;  // without its line ending
  size_t line_of(size_t offset) const;

  const EditorSelection& selection() const { return selection_; }
  // Clamped to the text and to character boundaries; ends the open undo step.
  void set_selection(EditorSelection selection);
  void move_caret(size_t caret, bool extend);
  void select_all();

  // [start, end) replaced by `text`, the selection `after` set; an empty change of nothing
  // does nothing.
  LineChange replace(size_t start, size_t end, std::string_view text, EditorSelection after, EditGroup group);
  LineChange apply(const MarkdownEdit& edit);
  // Typing or pasting over the selection; a new line or a paste is a step of its own.
  LineChange insert(std::string_view text, EditGroup group = EditGroup::Typing);
  // Backspace and Delete: the selection, else the character (or word) before or after.
  LineChange erase(bool forward, bool by_word);

  std::optional<LineChange> undo();
  std::optional<LineChange> redo();

  // Lines must be laid out and styled again although the text is the same (the caret moved).
  void bump_revision() { ++revision_; }

  // The x a run of vertical moves keeps to, dropped by every other move.
  std::optional<double> goal_x;

 private:
  struct Change {
    size_t start = 0;
    std::string removed;
    std::string inserted;
  };
  struct Step {
    Change change;
    EditorSelection before;
    EditorSelection after;
    EditGroup group = EditGroup::Step;
  };
  LineChange splice(size_t start, size_t end, std::string_view text);
  bool joins_open_step(const Change& c, EditGroup group) const;

  std::string text_;
  std::vector<size_t> starts_;
  EditorSelection selection_;
  uint64_t revision_ = 1;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool open_ = false;  // the last undo step may take the next edit
};

// The previous and next character boundaries (code points), clamped to the text.
size_t prev_char(std::string_view text, size_t at);
size_t next_char(std::string_view text, size_t at);
size_t char_boundary(std::string_view text, size_t at);  // at or before `at`
// The start of the word before `at` and the end of the word after it, skipping the
// white space and punctuation in between.
size_t prev_word(std::string_view text, size_t at);
size_t next_word(std::string_view text, size_t at);
// The word (or run of other characters) a double click at `at` selects.
EditorSelection word_at(std::string_view text, size_t at);

// Where the widget laid the lines out: each line's visual rows, columns in source bytes.
class VisualRows {
 public:
  virtual ~VisualRows() = default;
  virtual size_t row_count(size_t line) const = 0;
  virtual size_t row_of(size_t line, size_t column) const = 0;
  virtual double x_of(size_t line, size_t column) const = 0;
  virtual size_t column_at(size_t line, size_t row, double x) const = 0;  // a valid caret column
  virtual size_t row_start(size_t line, size_t row) const = 0;
  virtual size_t row_end(size_t line, size_t row) const = 0;  // before the next row's text
};

// The offset `rows` visual rows above (negative) or below the caret at the given x; the
// text's start or end past the first or last row.
size_t move_rows(const EditorDocument& doc, const VisualRows& rows, size_t offset, int delta, double x);
// The start and end of the visual row holding the offset.
size_t visual_row_start(const EditorDocument& doc, const VisualRows& rows, size_t offset);
size_t visual_row_end(const EditorDocument& doc, const VisualRows& rows, size_t offset);

// The line as displayed: its text (without the line ending) with the replacements applied.
std::string display_text(std::string_view line, const std::vector<TextReplacement>& replacements);
// The source offset shown at a display offset: inside a replacement's text, the end of the
// replaced range. The inverse of `display_offset` at every valid caret column.
size_t source_offset(const std::vector<TextReplacement>& replacements, size_t display);
// A caret column outside every replaced range: moved to the range's end going forward, to
// its start going back.
size_t valid_caret(const std::vector<TextReplacement>& replacements, size_t column, bool forward);

// UTF-16 units before a byte offset of UTF-8 text, and the byte offset after that many units.
size_t utf16_index(std::string_view utf8, size_t byte);
size_t utf8_offset(std::string_view utf8, size_t utf16);

}  // namespace vek::app::notes
