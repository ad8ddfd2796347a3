#pragma once
// The looks of the status area at the bottom of the window, collapsed and expanded, and of
// the three notices in its rows. Texts are a fixed 11 px (10 for the toggles); colours come
// from the active theme.

#include "app/logic/kit/theme/style_record.h"
#include "core/theme/token.h"

namespace vek::app::status {

// The whole area: full width on the sidebar background (a column).
theme::StyleRecord status_area_style();
// A 1 px full-width rule in the default border colour.
theme::StyleRecord default_divider_style();
// The collapsed row: full width, padding 8 × 16, gaps 8, items centred.
theme::StyleRecord status_row_style();
// The expanded header: as the row, without gaps.
theme::StyleRecord activity_header_style();
// The sync-state text and the collapsed summary's "No activity".
theme::StyleRecord status_text_style();
// The brokerage link's line: shrinks before its neighbours, cut with an ellipsis.
theme::StyleRecord connect_label_style(bool error);
// "▲" (with 8 on its left) and "▼".
theme::StyleRecord expand_toggle_style();
theme::StyleRecord collapse_toggle_style();
theme::StyleRecord activity_heading_style();
// "No activity" in the open log and the sync-state text under it.
theme::StyleRecord activity_note_style();
// Takes the free width of a row.
theme::StyleRecord spacer_style();

// The open log: the scrolled list (at most 150 high), its column of rows, one row.
theme::StyleRecord entry_list_style();
theme::StyleRecord entry_rows_style();
theme::StyleRecord entry_row_style();
// The collapsed summary of the newest entry: glyph and message, gaps 6.
theme::StyleRecord summary_row_style();
theme::StyleRecord entry_time_style();
// The glyph in its colour, at least `min_width` wide (14 in the log, 12 in the summary).
theme::StyleRecord entry_glyph_style(core::theme::ThemeToken colour, double min_width);
// The summary's message: one line cut to its room, the whole text under the resting pointer.
theme::StyleRecord entry_message_style(bool failed);
// A message in the open log wraps to the row's width: the log is where a notice sends the
// person to read why, so every word of it shows there.
theme::StyleRecord entry_log_message_style(bool failed);
// A link after an entry's message ("Open review"): accent, emphasis, never cut.
theme::StyleRecord entry_link_style();

// The notices: warning or secondary colour, pointer, not displayed unless shown.
theme::StyleRecord fx_notice_style(bool warning, bool shown);
theme::StyleRecord demo_data_notice_style(bool demo);
theme::StyleRecord saving_indicator_style(bool shown);

}  // namespace vek::app::status
