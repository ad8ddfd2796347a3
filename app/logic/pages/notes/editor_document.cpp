/*
 * Keeps a note's text as UTF-8 with a table of line starts, a selection and the undo and redo
 * steps, and does the caret arithmetic on it. Edits through insert, erase and apply meet in
 * replace, which records a step and calls splice; undo and redo call splice directly and move the
 * step between the two stacks. splice changes the text and the line table together, and its
 * LineChange tells the caller which lines were exchanged. Offsets are bytes, and the free
 * functions move them by character, word or visual row and convert them to display or UTF-16
 * positions.
 */
#include "app/logic/pages/notes/editor_document.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/unicode.h"

namespace vek::app::notes {
namespace {
// In UTF-8 each byte after a character's first has the form 10xxxxxx, which the mask tests.
bool is_continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

enum class CharClass : uint8_t { Space, Word, Other };

// Text that does not decode counts as Other, so word movement passes over it. Beyond ASCII only
// alphabetic characters are Word: "é" is, "·" is not.
CharClass class_at(std::string_view text, size_t at) {
  size_t i = at;
  const int32_t c = core::unicode::next_scalar(text, i);
  if (c < 0) return CharClass::Other;
  if (c < 0x80) {
    const char ch = static_cast<char>(c);
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') return CharClass::Space;
    const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    return alnum || ch == '_' ? CharClass::Word : CharClass::Other;
  }
  if (core::unicode::is_white_space(static_cast<char32_t>(c))) return CharClass::Space;
  return core::unicode::is_alphabetic(static_cast<char32_t>(c)) ? CharClass::Word : CharClass::Other;
}

// Looks at the last character only, so "the " counts as ending in white space although it holds
// letters.
bool is_space_text(std::string_view s) {
  return !s.empty() && class_at(s, prev_char(s, s.size())) == CharClass::Space;
}
}  // namespace

EditorDocument::EditorDocument(std::string text) : text_(std::move(text)) {
  // The table is never empty: an empty text has one line, and a final newline opens an empty last
  // one. "a\nb\n" gives the starts 0, 2 and 4.
  starts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') starts_.push_back(i + 1);
}

std::string EditorDocument::line_text(size_t line) const {
  if (line >= starts_.size()) return {};
  const size_t next = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  // Includes the line's newline, unlike line_view, which stops at line_end.
  return text_.substr(starts_[line], next - starts_[line]);
}

size_t EditorDocument::line_start(size_t line) const {
  return line < starts_.size() ? starts_[line] : text_.size();
}

size_t EditorDocument::line_end(size_t line) const {
  if (line >= starts_.size()) return text_.size();
  if (line + 1 == starts_.size()) return text_.size();
  size_t end = starts_[line + 1] - 1;
  if (end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::string_view EditorDocument::line_view(size_t line) const {
  const size_t start = line_start(line);
  return std::string_view(text_).substr(start, line_end(line) - start);
}

size_t EditorDocument::line_of(size_t offset) const {
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<size_t>(it - starts_.begin()) - 1;
}

void EditorDocument::set_selection(EditorSelection s) {
  s.anchor = char_boundary(text_, s.anchor);
  s.caret = char_boundary(text_, s.caret);
  selection_ = s;
  // Placing the caret closes the open step, so typing afterwards is undone separately. The
  // remembered horizontal goal goes too; a caller that moves by rows has to set it again after
  // this call to keep it.
  open_ = false;
  goal_x.reset();
}

void EditorDocument::move_caret(size_t caret, bool extend) {
  set_selection({extend ? selection_.anchor : caret, caret});
}

void EditorDocument::select_all() { set_selection({0, text_.size()}); }

// Expects start <= end <= size. The result holds the first line touched, how many old lines it
// replaces and how many new ones stand there. Removing the first newline of "a\nb\nc" turns the
// starts 0, 2, 4 into 0, 3 and returns {0, 2, 1}.
LineChange EditorDocument::splice(size_t start, size_t end, std::string_view text) {
  // Both lines are looked up before the text changes, while the table still describes it.
  const size_t first = line_of(start);
  const size_t last = line_of(end);
  const size_t added = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  text_.replace(start, end - start, text);
  const int64_t delta = static_cast<int64_t>(text.size()) - static_cast<int64_t>(end - start);
  std::vector<size_t> fresh;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') fresh.push_back(start + i + 1);
  starts_.erase(starts_.begin() + static_cast<ptrdiff_t>(first + 1),
                starts_.begin() + static_cast<ptrdiff_t>(last + 1));
  // The later starts are shifted before the new ones go in, because `fresh` already holds
  // positions in the new text.
  for (size_t i = first + 1; i < starts_.size(); ++i)
    starts_[i] = static_cast<size_t>(static_cast<int64_t>(starts_[i]) + delta);
  starts_.insert(starts_.begin() + static_cast<ptrdiff_t>(first + 1), fresh.begin(), fresh.end());
  ++revision_;
  return {first, last - first + 1, added};
}

bool EditorDocument::joins_open_step(const Change& c, EditGroup group) const {
  if (!open_ || undo_.empty() || group == EditGroup::Step) return false;
  const Step& last = undo_.back();
  if (last.group != group) return false;
  const Change& prev = last.change;
  // Typing joins when it removes nothing and starts where the last insertion ended. Typing "the
  // cat" makes two steps, "the " and "cat", so the first undo takes back only "cat".
  if (group == EditGroup::Typing) {
    if (!c.removed.empty() || c.start != prev.start + prev.inserted.size()) return false;
    // A word typed after white space starts a step of its own.
    const bool new_word = is_space_text(prev.inserted) && class_at(c.inserted, 0) != CharClass::Space;
    return !new_word && c.inserted.find('\n') == std::string::npos;
  }
  if (!c.inserted.empty() || !prev.inserted.empty()) return false;
  // Backspace ends where the previous deletion started (4 to 5 after 5 to 6); forward Delete
  // starts at the same place again.
  return c.start + c.removed.size() == prev.start || c.start == prev.start;
}

LineChange EditorDocument::replace(size_t start, size_t end, std::string_view text, EditorSelection after,
                                   EditGroup group) {
  // Both ends are brought into the text and back to the start of a character, so no edit cuts a
  // UTF-8 sequence. An `end` before `start` becomes an insertion at `start`.
  start = char_boundary(text_, std::min(start, text_.size()));
  end = char_boundary(text_, std::clamp(end, start, text_.size()));
  // Nothing would change, so no step is recorded and the redo steps survive.
  if (start == end && text.empty()) return {line_of(start), 1, 1};
  // The removed text and the old selection are copied before splice, since undo has to put both
  // back.
  Change c{start, text_.substr(start, end - start), std::string(text)};
  const EditorSelection before = selection_;
  const bool joins = joins_open_step(c, group);
  const LineChange change = splice(start, end, text);
  // `after` is meant for the new text, so it can be clamped only once splice has run.
  selection_ = {char_boundary(text_, std::min(after.anchor, text_.size())),
                char_boundary(text_, std::min(after.caret, text_.size()))};
  goal_x.reset();
  // Redo steps hold offsets into the text as it was before this edit and would no longer fit.
  redo_.clear();
  if (joins) {
    Step& last = undo_.back();
    if (group == EditGroup::Typing) {
      last.change.inserted += c.inserted;
    } else if (c.start == last.change.start) {
      // The same start means forward Delete, whose text follows what is already gone; otherwise it
      // is Backspace, whose text goes in front. Backspacing over "bc" from its end records "c",
      // then "bc" with the start one lower.
      last.change.removed += c.removed;
    } else {
      last.change.start = c.start;
      last.change.removed = c.removed + last.change.removed;
    }
    // Only `after` advances; `before` stays that of the first edit, so one undo restores the
    // selection from before the whole run.
    last.after = selection_;
  } else {
    undo_.push_back({std::move(c), before, selection_, group});
  }
  open_ = group != EditGroup::Step;
  return change;
}

LineChange EditorDocument::apply(const MarkdownEdit& edit) {
  return replace(edit.start, edit.end, edit.text, {edit.anchor, edit.caret}, EditGroup::Step);
}

LineChange EditorDocument::insert(std::string_view text, EditGroup group) {
  const size_t s = selection_.start();
  const size_t at = s + text.size();
  // Text with a line break is a step of its own and also ends the open run.
  if (text.find('\n') != std::string_view::npos) group = EditGroup::Step;
  return replace(s, selection_.end(), text, {at, at}, group);
}

LineChange EditorDocument::erase(bool forward, bool by_word) {
  size_t a = selection_.start();
  size_t b = selection_.end();
  // Without a selection the range grows by one character or word in the given direction; with one,
  // both flags are ignored and the selection goes as a separate step.
  if (a == b) {
    if (forward)
      b = by_word ? next_word(text_, b) : next_char(text_, b);
    else
      a = by_word ? prev_word(text_, a) : prev_char(text_, a);
  }
  if (a == b) return {line_of(a), 1, 1};
  const EditGroup group = selection_.empty() ? EditGroup::Deleting : EditGroup::Step;
  return replace(a, b, {}, {a, a}, group);
}

std::optional<LineChange> EditorDocument::undo() {
  if (undo_.empty()) return std::nullopt;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  const Change& c = step.change;
  // The inserted text now occupies the range from `start`, so its length marks what to replace.
  // `c` refers into `step`, which therefore moves to redo_ only afterwards.
  const LineChange change = splice(c.start, c.start + c.inserted.size(), c.removed);
  selection_ = step.before;
  goal_x.reset();
  open_ = false;
  redo_.push_back(std::move(step));
  return change;
}

std::optional<LineChange> EditorDocument::redo() {
  if (redo_.empty()) return std::nullopt;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  const Change& c = step.change;
  const LineChange change = splice(c.start, c.start + c.removed.size(), c.inserted);
  selection_ = step.after;
  goal_x.reset();
  open_ = false;
  undo_.push_back(std::move(step));
  return change;
}

size_t char_boundary(std::string_view text, size_t at) {
  // Past the end becomes the end, which is a valid boundary. Inside a character it backs up to the
  // first byte: offset 1 in the two-byte "é" gives 0.
  at = std::min(at, text.size());
  while (at > 0 && at < text.size() && is_continuation_byte(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

size_t prev_char(std::string_view text, size_t at) {
  at = char_boundary(text, at);
  if (at == 0) return 0;
  return char_boundary(text, at - 1);
}

size_t next_char(std::string_view text, size_t at) {
  at = char_boundary(text, at);
  if (at >= text.size()) return text.size();
  size_t i = at;
  core::unicode::next_scalar(text, i);
  return std::min(i, text.size());
}

// Skips what is not a word, then the word itself: in "ab, cd" it goes from 4 to 0, and next_word
// goes from 2 to 6, the end of "cd".
size_t prev_word(std::string_view text, size_t at) {
  at = char_boundary(text, at);
  while (at > 0 && class_at(text, prev_char(text, at)) != CharClass::Word) at = prev_char(text, at);
  while (at > 0 && class_at(text, prev_char(text, at)) == CharClass::Word) at = prev_char(text, at);
  return at;
}

size_t next_word(std::string_view text, size_t at) {
  at = char_boundary(text, at);
  while (at < text.size() && class_at(text, at) != CharClass::Word) at = next_char(text, at);
  while (at < text.size() && class_at(text, at) == CharClass::Word) at = next_char(text, at);
  return at;
}

EditorSelection word_at(std::string_view text, size_t at) {
  at = char_boundary(text, at);
  if (text.empty()) return {};
  // At a line's end the word before is meant.
  if (at == text.size() || text[at] == '\n') {
    if (at == 0 || text[at - 1] == '\n') return {at, at};
    at = prev_char(text, at);
  }
  // Selects the run of one class around the position, so a double space is taken whole. Neither
  // loop crosses a newline, and an empty line has already returned an empty range.
  const CharClass k = class_at(text, at);
  size_t a = at;
  size_t b = next_char(text, at);
  while (a > 0 && text[a - 1] != '\n' && class_at(text, prev_char(text, a)) == k) a = prev_char(text, a);
  while (b < text.size() && text[b] != '\n' && class_at(text, b) == k) b = next_char(text, b);
  return {a, b};
}

// Walks wrapped rows and passes to the neighbouring line when a line has no more of them. Going
// below the last row gives the text's end, going above the first gives 0, whatever `x` is.
size_t move_rows(const EditorDocument& doc, const VisualRows& rows, size_t offset, int delta, double x) {
  size_t line = doc.line_of(offset);
  size_t row = rows.row_of(line, offset - doc.line_start(line));
  for (; delta > 0; --delta) {
    if (row + 1 < rows.row_count(line)) {
      ++row;
    } else if (line + 1 < doc.line_count()) {
      ++line;
      row = 0;
    } else {
      return doc.text().size();
    }
  }
  for (; delta < 0; ++delta) {
    if (row > 0) {
      --row;
    } else if (line > 0) {
      --line;
      // The lower bound of 1 keeps a line reported with no rows from wrapping the subtraction
      // around.
      row = std::max<size_t>(rows.row_count(line), 1) - 1;
    } else {
      return 0;
    }
  }
  return doc.line_start(line) + rows.column_at(line, row, x);
}

size_t visual_row_start(const EditorDocument& doc, const VisualRows& rows, size_t offset) {
  const size_t line = doc.line_of(offset);
  const size_t start = doc.line_start(line);
  return start + rows.row_start(line, rows.row_of(line, offset - start));
}

size_t visual_row_end(const EditorDocument& doc, const VisualRows& rows, size_t offset) {
  const size_t line = doc.line_of(offset);
  const size_t start = doc.line_start(line);
  return start + rows.row_end(line, rows.row_of(line, offset - start));
}

// Expects the replacements in ascending order; one that starts before the end of the previous one
// is skipped. "**bold**" with 0 to 2 and 6 to 8 replaced by nothing shows "bold".
std::string display_text(std::string_view line, const std::vector<TextReplacement>& replacements) {
  std::string out;
  out.reserve(line.size() + 16);
  size_t at = 0;
  for (const TextReplacement& r : replacements) {
    const size_t start = std::min(r.start, line.size());
    if (start < at) continue;
    out.append(line.substr(at, start - at));
    if (r.text) out.append(*r.text);
    at = std::min(std::max(r.end, start), line.size());
  }
  if (at < line.size()) out.append(line.substr(at));
  return out;
}

// Inverse of display_text for ordered replacements that do not overlap. In "**bold**" with both
// marks hidden, display 1 is source 3 and display 4 is source 6. A position past the start of
// replaced text maps to the replacement's end.
size_t source_offset(const std::vector<TextReplacement>& replacements, size_t display) {
  int64_t shift = 0;  // source minus display before the replacement
  const auto d = static_cast<int64_t>(display);
  for (const TextReplacement& r : replacements) {
    const int64_t at = static_cast<int64_t>(r.start) - shift;
    const auto len = static_cast<int64_t>(r.text ? r.text->size() : 0);
    if (d < at) return static_cast<size_t>(d + shift);
    if (d == at) return r.start;
    if (d <= at + len) return r.end;
    shift += static_cast<int64_t>(r.end - r.start) - len;
  }
  return static_cast<size_t>(std::max<int64_t>(d + shift, 0));
}

// Only a column strictly inside a replacement moves; both of its edges are valid places for the
// caret.
size_t valid_caret(const std::vector<TextReplacement>& replacements, size_t column, bool forward) {
  for (const TextReplacement& r : replacements)
    if (r.start < column && column < r.end) return forward ? r.end : r.start;
  return column;
}

size_t utf16_index(std::string_view utf8, size_t byte) {
  byte = std::min(byte, utf8.size());
  size_t units = 0;
  for (size_t i = 0; i < byte; ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (is_continuation_byte(c)) continue;
    // A lead byte from 0xF0 on starts a four-byte character, which UTF-16 writes as a surrogate
    // pair.
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

size_t utf8_offset(std::string_view utf8, size_t utf16) {
  size_t units = 0;
  size_t i = 0;
  // An index between the halves of a surrogate pair rounds up: unit 1 of a four-byte character at
  // the start gives byte 4.
  while (i < utf8.size() && units < utf16) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    units += c >= 0xF0 ? 2 : 1;
    core::unicode::next_scalar(utf8, i);
  }
  return std::min(i, utf8.size());
}

}  // namespace vek::app::notes
