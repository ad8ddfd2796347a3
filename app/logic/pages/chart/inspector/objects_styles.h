#pragma once
// The looks of the inspector's Objects tab: the loading bar's and the panel's containers,
// the empty text, a pane's section, the headings, the rows with their glyph, label and
// 20 px icon buttons, and the line icons those buttons hold.

#include <string_view>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::inspector {

// A row of a drawing or an indicator: selected rows keep their background under the pointer.
theme::StyleRecord object_row_style(bool selected);
// A pane's title or a "Drawings" / "Indicators" heading: the colour and size given, 4 px
// aside, 8 above, 2 below.
theme::StyleRecord objects_heading_style(theme::Color colour, float size);
// The pane titles (caption size) and the sub-headings (small size), both secondary.
theme::StyleRecord objects_pane_heading_style();
theme::StyleRecord objects_sub_heading_style();

// The 16 px glyph column and the label of a drawing row; `dim` for a hidden drawing.
theme::StyleRecord drawing_glyph_style(bool dim);
theme::StyleRecord drawing_title_style(bool dim);
// An indicator's label, 20 px in; dim while the indicator is hidden.
theme::StyleRecord indicator_title_style(bool visible);
// The 20 px box of a row button.
theme::StyleRecord row_icon_button_style();
// A locked drawing's delete: the box without pointer, hover or click, its icon grey.
theme::StyleRecord locked_delete_style();
// The 12 px line icon inside a box: secondary, tertiary when `dim`.
theme::StyleRecord row_icon_style(bool dim);

// "Nothing on the chart yet. …" and its box.
theme::StyleRecord objects_empty_text_style();
theme::StyleRecord objects_empty_box_style();
// A pane's section, closed by a subtle rule; the column of sections.
theme::StyleRecord objects_section_style();
theme::StyleRecord objects_sections_style();
// The loading bar's container (8 px all round), the panel's (8 px but 16 below), the tab's
// outer box (full size, may shrink to nothing).
theme::StyleRecord objects_loading_box_style();
theme::StyleRecord objects_panel_box_style();
theme::StyleRecord objects_outer_style();

inline constexpr std::string_view kObjectsEmptyText =
    "Nothing on the chart yet. Draw a shape or add an indicator and it appears here.";

// 24-unit line icons drawn in the box's text colour.
std::string_view eye_icon_svg();
std::string_view eye_off_icon_svg();
std::string_view lock_icon_svg();
std::string_view unlock_icon_svg();
std::string_view trash_icon_svg();
std::string_view pencil_icon_svg();

}  // namespace vek::app::inspector
