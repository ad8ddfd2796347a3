#pragma once
// Indenting and outdenting the lines a selection touches (Tab and Shift+Tab on list lines),
// with the offset map that keeps the same text selected afterwards.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/logic/pages/notes/markdown_edit.h"

namespace vek::app::notes {

enum class ShiftDirection : uint8_t { Indent, Outdent };

// The start offsets of the lines [start, end) touches; a line beginning exactly at `end` is
// not touched, and a plain caret touches its own line only.
std::vector<size_t> line_starts(std::string_view text, size_t start, size_t end);

// Whether the line starting at `line_start` is a bullet, ordered, quote or task line.
bool is_list_line(std::string_view text, size_t line_start);

// What a shift does to each touched line, from which offsets map to the new text.
struct LineShift {
  std::vector<size_t> starts;   // the touched lines' old starts
  std::vector<size_t> removed;  // spaces an outdent takes from each line
  std::vector<int64_t> total;   // cumulative shift after each line
  ShiftDirection direction = ShiftDirection::Indent;
};
LineShift plan_shift(std::string_view text, const std::vector<size_t>& starts, ShiftDirection direction);

// An offset of the text before the shift in the text after it.
size_t map_offset(const LineShift& shift, size_t offset);

// Two spaces added to (or at most two taken from) every touched line, blank ones too; the
// selection from `a` to `b` follows its text.
MarkdownEdit shift_lines(std::string_view text, const std::vector<size_t>& starts, size_t a, size_t b,
                         ShiftDirection direction);

}  // namespace vek::app::notes
