#pragma once
// The looks of the note list: its pane, header, search field, filter row and "+ Filter",
// the rows and their chips, and the filter bar's option rows. Functions of the active theme
// and of the signals they are given.

#include <optional>

#include "app/logic/kit/theme/style_record.h"
#include "core/records.h"

namespace vek::app::notes {

// The list builds only the lines in view, so its lines have fixed heights: a date heading,
// and a note's row with the gap below it.
inline constexpr double kNoteHeadingLineHeight = 30;
inline constexpr double kNoteRowLineHeight = 84;

// Hidden while collapsed; else 340 wide, or the full width on the primary background.
theme::StyleRecord note_list_pane_style(bool collapsed, bool narrow);
theme::StyleRecord note_list_top_style();
theme::StyleRecord note_list_header_style();
theme::StyleRecord note_list_title_style();
theme::StyleRecord note_list_new_button_style();
theme::StyleRecord note_list_close_button_style();
theme::StyleRecord note_list_search_row_style();
theme::StyleRecord note_list_search_style();
theme::StyleRecord note_list_filter_row_style();
// Accent with filters, secondary without.
theme::StyleRecord note_list_filter_button_style(bool active);
theme::StyleRecord note_list_scroll_style();
// A list line around a note's row: the side margins and the gap below.
theme::StyleRecord note_list_line_style();
// Not laid out while there are visible notes.
theme::StyleRecord note_list_empty_style(bool shown);

// A note row: BgSelected with an accent border while selected, BgHover under the pointer.
theme::StyleRecord note_row_style(bool selected);
theme::StyleRecord note_row_head_style();
theme::StyleRecord note_row_dot_style(std::optional<core::TagColor> dot);
theme::StyleRecord note_row_title_style();
theme::StyleRecord note_row_date_style();
theme::StyleRecord note_row_preview_style(bool shown);
theme::StyleRecord note_row_chips_style();
// A link's pill on a row, and the attachment count beside the pills.
theme::StyleRecord row_chip_style();
theme::StyleRecord note_row_attached_style();
theme::StyleRecord note_row_provenance_style();

// The filter bar: its empty line, its column, "Clear filters", the scrolling area and rows.
theme::StyleRecord filter_bar_empty_style();
theme::StyleRecord filter_bar_column_style();
theme::StyleRecord filter_bar_clear_style(bool shown);
theme::StyleRecord filter_bar_scroll_style();
theme::StyleRecord filter_bar_row_style();
theme::StyleRecord filter_bar_check_style();
theme::StyleRecord filter_bar_label_style();
theme::StyleRecord filter_bar_kind_style();

}  // namespace vek::app::notes
