#pragma once
// The note editor's markdown commands: continuing or ending a list on Enter, ticking a task
// box, wrapping the selection in emphasis markers and inserting link markup. Each is pure:
// it reads the text and the selection and returns one edit, or none when it does not apply
// and the editor's own behaviour for the key should run instead.
//
// Offsets are document byte offsets; every byte a command adds or removes is ASCII.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vek::app::notes {

struct MarkdownEdit {
  std::string text;  // replaces [start, end) of the old text
  size_t start = 0;
  size_t end = 0;
  size_t anchor = 0;  // the selection after the edit, in the new text
  size_t caret = 0;
  friend bool operator==(const MarkdownEdit&, const MarkdownEdit&) = default;
};

// Enter at `caret` on the line starting at `line_start`: the next item's marker, or the end
// of an empty item. None for other lines and for a caret inside the indent or marker.
std::optional<MarkdownEdit> continue_list(std::string_view line, size_t line_start, size_t caret);

// Flips the task box of a task line; the caret lands at `selection_start`.
std::optional<MarkdownEdit> toggle_task(std::string_view line, size_t line_start, size_t selection_start);

// Wraps the selection in `marker`, or unwraps it when the marker already stands just inside
// or just outside it.
MarkdownEdit toggle_wrap(std::string_view text, size_t a, size_t b, std::string_view marker);

// "[selection]()" with the caret where typing goes next.
MarkdownEdit insert_link_markup(std::string_view text, size_t a, size_t b);

}  // namespace vek::app::notes
