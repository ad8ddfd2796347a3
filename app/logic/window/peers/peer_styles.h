#pragma once
// The looks of the peer comparison: the hand-made list's chips, input and suggestions, the
// save-as-tag controls, the scatter card and the layout boxes of the comparison view. Each
// reads the active theme, so a binding restyles it on a theme change.

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::peers {

// Full width, gaps 12: the module body's stack.
theme::StyleRecord body_stack_style();
// Gaps 8, items at the start: the editor's stack.
theme::StyleRecord editor_stack_style();
// Wrapping row, gaps 6, items centred: the chip row.
theme::StyleRecord chip_row_style();
// Row, gaps 12, items at the start: the input beside the save-as-tag row.
theme::StyleRecord entry_row_style();
// Column, gaps 2, items at the start: the input above its suggestions.
theme::StyleRecord input_stack_style();
// 180 wide, padding 8/4, caption size, BgSurface, 1 px BorderSubtle, radius 6.
theme::StyleRecord ticker_input_style();
// Items centred, gaps 2, padding 8/3, 1 px BorderSubtle, radius 12, BgSurface.
theme::StyleRecord bordered_chip_style();
// Size 9, TextTertiary, pointer, padding-left 4; hovered TextNegative.
theme::StyleRecord chip_remove_style();
// Full width, items centred, gaps 8, padding 8/5, pointer; hovered BgHover.
theme::StyleRecord suggestion_row_style();
// Caption, strong, TextPrimary, at least 56 wide.
theme::StyleRecord suggestion_symbol_style();
// Full width, BgSurface, 1 px BorderSubtle, radius 6.
theme::StyleRecord bordered_list_style();
// 220 wide: the suggestions' box.
theme::StyleRecord suggestions_box_style();
// Caption, TextSecondary, padding 8.
theme::StyleRecord caption_secondary_note_style();

// "Save as tag": padding 10/4, pointer, radius 4, 1 px BorderDefault (direct), caption
// TextSecondary, hovered TextPrimary (direct).
theme::StyleRecord save_as_tag_button_style();
// Items centred, gap 6: the open form.
theme::StyleRecord naming_row_style();
// 140 wide, padding 8/4, BgSurface, 1 px BorderSubtle, radius 6.
theme::StyleRecord tag_name_input_style();
// Emphasis weight, padding 10/4, pointer, radius 4, TextAccent background, BgPrimary text (direct).
theme::StyleRecord create_button_style();
// TextTertiary, hovered TextSecondary, pointer, padding 6 left and right.
theme::StyleRecord cancel_button_style();

// Full width, BgSurface, 1 px BorderSubtle, radius 8.
theme::StyleRecord scatter_card_style();
// Full width, gap 6: the chart card above its captions.
theme::StyleRecord scatter_section_style();
// Full width: the captions' row.
theme::StyleRecord caption_row_style();
// Wide: a row, full width, gap 16, children at the top. Narrow: a column, gap 16.
theme::StyleRecord comparison_row_style();
theme::StyleRecord comparison_column_style();
// Basis 0, grow 3, minimum width 0 / basis 0, grow 2, minimum width 280.
theme::StyleRecord table_side_style();
theme::StyleRecord scatter_side_style();
// The axis pickers: centred, wrapping, row gap 2, column gap 4.
theme::StyleRecord axis_row_style();
// The chips of one axis: centred, gaps 2.
theme::StyleRecord metric_chip_row_style();

}  // namespace vek::app::peers
