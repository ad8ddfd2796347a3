#pragma once
// Text looks of the cards shown on the elevated tooltip surface (the information card of a
// figure) and of the trend card. Colours on the elevated surface are raised to a minimum
// contrast against it: 7 for values and the detail line, 4.5 for the rest.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

// A labelled row of a card: the label at the left, the value at the right with an optional
// small note of one or two parts under it.
struct InfoRow {
  std::string label;
  std::string value;
  std::optional<std::string> note_a;
  std::optional<std::string> note_b;
};

// The information card of a figure: a heading, a monospace detail line, the rows and an
// optional footnote.
struct InfoCard {
  std::string title;
  std::string detail;
  std::vector<InfoRow> rows;
  std::optional<std::string> footnote;
};

// Information card: title and row labels, the detail line (monospace), row values, row
// notes (one px smaller) and the footnote.
theme::StyleRecord card_heading_style();
theme::StyleRecord card_detail_style();
theme::StyleRecord card_value_style();
theme::StyleRecord card_note_style();
theme::StyleRecord card_footnote_style();
// The information card itself: the floating card, at most 360 wide, items at the start,
// gaps 6 (laid out as a column).
theme::StyleRecord info_card_style();
// A row's value and note: right-aligned, gaps 1 (a column).
theme::StyleRecord info_value_stack_style();
// A row: full width, label at the left and values at the right, items at the top, gaps 10.
theme::StyleRecord info_row_style();
// The note under a value: both parts joined by " · ", the one present, or none.
std::optional<std::string> note_text(const std::optional<std::string>& a,
                                     const std::optional<std::string>& b);

// Trend card: the value, the change, the caption after it and the card.
theme::StyleRecord trend_card_value_style();
// Amounts masked while hidden, then every parenthesis removed.
std::string trend_card_change_text(std::string_view change);
theme::StyleRecord trend_card_change_style(bool up);
// Hidden once the line, measured, leaves it less room than its width (or an estimate from
// its font size before it is measured); shown until the line and the change are measured.
theme::StyleRecord trend_card_caption_style(double caption_width, double line_width, double change_width);
theme::StyleRecord trend_card_style();

}  // namespace vek::app::components
