#pragma once
// The looks of the note editor panel (full and compact), its properties panel and the
// property rows and value editors; each a function of the active theme and its arguments.

#include <cstdint>
#include <optional>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/notes/editor/note_editor.h"

namespace vek::app::notes {

// The panel: the root, the centred header band and its column, the title, the error line,
// the body's box (margins from `body_padding` in the full layout) and the footer.
theme::StyleRecord editor_root_style(bool compact);
theme::StyleRecord header_band_style();
theme::StyleRecord header_column_style(bool readable);
theme::StyleRecord title_input_style();
theme::StyleRecord error_line_style();
// The question about an outside change, and the read-only line of a note cut in the database.
theme::StyleRecord outside_notice_style();
theme::StyleRecord outside_notice_text_style();
theme::StyleRecord outside_answers_style();
theme::StyleRecord body_area_style(bool compact, BodyPadding padding);
theme::StyleRecord footer_style();
theme::StyleRecord cancel_button_style();
theme::StyleRecord save_button_style();

// The properties box and its header row.
theme::StyleRecord properties_box_style();
theme::StyleRecord properties_header_style();
theme::StyleRecord properties_toggle_style();
theme::StyleRecord properties_toggle_row_style();
theme::StyleRecord disclosure_arrow_style();
theme::StyleRecord properties_caption_style();
theme::StyleRecord colour_dot_style(std::optional<uint8_t> color);
theme::StyleRecord summary_style();
theme::StyleRecord add_property_style();
theme::StyleRecord add_property_label_style();
theme::StyleRecord properties_scroll_style();

// The compact layout's properties: the column, the dates row, the range group, a block
// (caption over its content), a pill ("+ Link", "+ URL"), the
// swatch row, a swatch (18 px) and the "Auto" pill.
theme::StyleRecord compact_properties_style();
theme::StyleRecord compact_dates_row_style();
theme::StyleRecord range_group_style();
theme::StyleRecord compact_block_style();
theme::StyleRecord pill_style();
theme::StyleRecord pill_row_style();
theme::StyleRecord compact_swatch_row_style();
theme::StyleRecord compact_swatch_style(uint8_t color, bool selected);
theme::StyleRecord auto_pill_style(bool selected);

// The properties panel: the stack, the date row with its 200 px boxes, the end-date group
// and its arrow, "range", the links and attachments rows, "+ Link" (accent border while the
// picker is open), the web-address line (not laid out while closed), the colour row, a
// swatch (14 px) and the automatic swatch.
theme::StyleRecord properties_panel_style();
theme::StyleRecord date_value_style();
theme::StyleRecord date_box_style();
theme::StyleRecord end_date_group_style();
theme::StyleRecord range_arrow_style();
theme::StyleRecord range_toggle_style(bool on);
theme::StyleRecord chip_value_style();
theme::StyleRecord link_button_style(bool open);
theme::StyleRecord link_button_label_style();
theme::StyleRecord url_line_style(bool open);
theme::StyleRecord colour_value_style();
theme::StyleRecord swatch_row_style();
theme::StyleRecord swatch_style(uint8_t color, bool selected);
theme::StyleRecord auto_swatch_style(bool selected);

// Property rows and value editors: the labelled field, the row with its name column, icon,
// name and value box, the fields' input look, the date field and its input, the
// web-address row and its input.
theme::StyleRecord labeled_field_style();
theme::StyleRecord property_row_style();
theme::StyleRecord property_name_column_style();
theme::StyleRecord property_icon_style();
theme::StyleRecord property_value_style();
theme::StyleRecord field_input_style();
theme::StyleRecord date_field_style();
theme::StyleRecord date_input_style();
theme::StyleRecord url_entry_row_style();
theme::StyleRecord url_input_style();

}  // namespace vek::app::notes
