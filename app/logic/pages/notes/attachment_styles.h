#pragma once
// The looks of a note's attachment chips (properties panel) and rows (editor panel), the
// error line under them, the URL field, and the delete-note control.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::notes {

// Chips: a bordered pill with the kind glyph, the name (at most 180 px) and "×".
theme::StyleRecord attachment_chip_style();
theme::StyleRecord attachment_chip_glyph_style();
theme::StyleRecord attachment_chip_name_style();
// Rows: full width, hover background, a "FILE"/"URL" badge and the name filling the row.
theme::StyleRecord attachment_row_style();
theme::StyleRecord attachment_row_badge_style();
theme::StyleRecord attachment_row_name_style();
// The "×" of both, red while hovered.
theme::StyleRecord attachment_remove_style();
// The columns and the wrapping row the lists are laid in.
theme::StyleRecord attachment_rows_style();
theme::StyleRecord attachment_chips_style();
theme::StyleRecord note_text_field_style();

// The delete control: "Delete", then "Delete this note?" "Confirm" "Keep".
theme::StyleRecord delete_note_button_style();
theme::StyleRecord delete_confirm_row_style();
theme::StyleRecord delete_confirm_prompt_style();
theme::StyleRecord delete_confirm_button_style();
theme::StyleRecord delete_keep_button_style();

}  // namespace vek::app::notes
