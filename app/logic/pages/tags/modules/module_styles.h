#pragma once
// Looks of the tag page's modules: the members table's header, rows and cells, the
// performance module's chart, range chips and legend, the earnings pills and the notes rows.

#include <cstddef>
#include <optional>

#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::tags {

theme::StyleRecord members_header_style();
// BgSelected on the keyboard's row, else BgHover while hovered.
theme::StyleRecord member_row_style(const std::optional<size_t>& selected, size_t index);
// The ticker at its own width: a ticker is never cut.
theme::StyleRecord member_ticker_style();
// The name from `width`, growing into what the row leaves, ending in an ellipsis.
theme::StyleRecord member_name_style(double width);
theme::StyleRecord held_badge_style();
theme::StyleRecord range_track_style();
// The row holding the dot, padded so the dot's left edge sits at position × 54 px.
theme::StyleRecord range_dot_row_style(double position);
theme::StyleRecord range_dot_style();
// A fixed-width cell that never shrinks; `end` puts its content at the right.
theme::StyleRecord members_cell_style(double width, bool end);
theme::StyleRecord members_value_text_style(core::theme::Color colour);
theme::StyleRecord members_ticker_cell_style(double width);
theme::StyleRecord members_table_style();

theme::StyleRecord performance_column_style();
theme::StyleRecord range_chips_style();

theme::StyleRecord earnings_row_style();

theme::StyleRecord notes_body_style();
theme::StyleRecord note_row_style();
theme::StyleRecord note_header_style();

}  // namespace vek::app::tags
