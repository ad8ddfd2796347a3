#pragma once
// The review rail's SKIPPED section: the reader's kept warnings, one line each, then how
// many more it skipped. A warning that begins with "row {n}" links to that row's line of
// the Raw file while the raw text is kept and the reader recorded where the row starts.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_state.h"
#include "core/import.h"

namespace vek::app::import_review {

// The row a warning names: "row " then ASCII digits (too large a number names none).
std::optional<uint64_t> warning_row(std::string_view warning);

struct SkippedLine {
  std::string text;
  std::optional<uint64_t> line;  // the Raw file line a click shows; none: plain text
  friend bool operator==(const SkippedLine&, const SkippedLine&) = default;
};
struct SkippedLines {
  std::vector<SkippedLine> lines;
  std::string more;   // "and {n} more", or empty
  std::string count;  // the skipped count
};
// None without warnings, whatever the count; links only while `raw_kept`.
std::optional<SkippedLines> skipped_lines(const core::ParsedStatement& statement, bool raw_kept);
// Shows the Raw file at that line; the decisions stay.
void reveal_warning_line(const ImportReviewState& s, uint64_t line);

// Looks: a warning line, a link while it is one (warning colour, primary under the pointer).
theme::StyleRecord warning_line_style(bool link);
theme::StyleRecord skipped_lines_style();

}  // namespace vek::app::import_review
