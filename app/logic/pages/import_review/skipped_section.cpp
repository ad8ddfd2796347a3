/*
 * Turns the warnings a parsed statement carries into the lines of the review's skipped section and
 * reacts to a click on one of them. The row number read from a warning's text is looked up in the
 * statement's row_lines map, and a hit gives the line that the raw text view should show. That
 * number later goes to the shared review state, which switches the tab and marks the line.
 */
#include "app/logic/pages/import_review/skipped_section.h"

#include <limits>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::import_review {

// Digits are read up to the first other character, so "row 12: bad date" gives 12, while "Row 12"
// and "row -3" give none.
std::optional<uint64_t> warning_row(std::string_view warning) {
  if (!warning.starts_with("row ")) return std::nullopt;
  warning.remove_prefix(4);
  uint64_t n = 0;
  size_t digits = 0;
  for (const char c : warning) {
    if (c < '0' || c > '9') break;
    const auto d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because unsigned overflow would wrap silently to a wrong row.
    // With n = 1844674407370955161 a next digit of 5 still fits 64 bits, and 6 is refused.
    if (n > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return n;
}

std::optional<SkippedLines> skipped_lines(const core::ParsedStatement& statement, bool raw_kept) {
  if (statement.warnings.empty()) return std::nullopt;
  SkippedLines out;
  for (const std::string& w : statement.warnings) {
    SkippedLine line{w, std::nullopt};
    if (raw_kept) {
      if (const auto row = warning_row(w)) {
        // A row without a recorded start keeps its text and stays unlinked.
        if (const auto it = statement.row_lines.find(*row); it != statement.row_lines.end())
          line.line = it->second;
      }
    }
    out.lines.push_back(std::move(line));
  }
  if (statement.more_warnings != 0) out.more = "and " + std::to_string(statement.more_warnings) + " more";
  // This is the statement's own total, so it can differ from the number of lines listed.
  out.count = std::to_string(statement.skipped);
  return out;
}

// Each signal is checked by itself, so one that is gone does not stop the other from being set.
void reveal_warning_line(const ImportReviewState& s, uint64_t line) {
  if (s.summary_tab.is_alive()) s.summary_tab.set(SummaryTab::RawText);
  if (s.focused_line.is_alive()) s.focused_line.set(line);
}

theme::StyleRecord warning_line_style(bool link) {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.width = theme::Length::percent(100);
  s.text_overflow = theme::TextOverflow::Wrap;
  if (link) {
    s.color = theme::color(core::theme::ThemeToken::TextWarning);
    s.cursor = theme::Cursor::Pointer;
    s.hover.edit().color = theme::color(core::theme::ThemeToken::TextPrimary);
  }
  return s;
}

theme::StyleRecord skipped_lines_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 6;
  return s;
}

}  // namespace vek::app::import_review
