#pragma once
// The looks of the notes page: its rail, list slot and note column, the header bar with its
// pills, the status bar with its dot and key hints, and the centre's empty state.

#include "app/logic/kit/status/status_text.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::notes {

theme::StyleRecord page_root_style();
theme::StyleRecord page_rail_style(bool shown);
theme::StyleRecord rail_button_style();
theme::StyleRecord rail_badge_style(bool shown);
theme::StyleRecord list_slot_style(bool visible, bool narrow);
theme::StyleRecord note_column_style(bool shown, bool full_width);
theme::StyleRecord centre_style();

theme::StyleRecord page_header_style();
theme::StyleRecord header_toggle_style(bool shown);
theme::StyleRecord header_caption_style(bool shown);
// The breadcrumb's "Notes": the caption's look, a link to the list.
theme::StyleRecord header_section_style();
theme::StyleRecord header_title_style(bool shown);
theme::StyleRecord header_path_style(bool shown);
theme::StyleRecord header_spacer_style();
theme::StyleRecord pill_box_style(bool active);
theme::StyleRecord pill_name_style(bool active);
theme::StyleRecord pill_hint_style(bool active);

theme::StyleRecord status_bar_style();
theme::StyleRecord save_dot_style(status::SaveStatus::Phase phase);
theme::StyleRecord save_text_style();
theme::StyleRecord status_path_style();
theme::StyleRecord status_hints_style();
theme::StyleRecord key_hint_style();
theme::StyleRecord key_chip_style();

theme::StyleRecord empty_centre_style();
theme::StyleRecord empty_title_style();
theme::StyleRecord empty_detail_style();

}  // namespace vek::app::notes
