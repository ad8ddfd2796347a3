#pragma once
// The looks of the dated positions editor, its rows and bodies, the positions drawer's
// frame and the two snapshot histories.

#include <cstdint>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::accounts {

// The editor's column: width 100 %, gaps 14, padding 16.
theme::StyleRecord positions_panel_style();
theme::StyleRecord editor_header_row_style();
theme::StyleRecord editor_title_column_style();
// "✕": body size, secondary, padding 6, radius 6, pointer; hovered BgHover and primary.
theme::StyleRecord close_glyph_style();
// Items centred, gaps 12: the editor's "As of" row and the single-balance row.
theme::StyleRecord dated_positions_row_style();
// Width 96, never shrunk, caption size, secondary.
theme::StyleRecord field_caption_style();
// Width 140; the border turns TextNegative while the date does not read.
theme::StyleRecord as_of_input_style(bool valid);
theme::StyleRecord toggle_card_style();
theme::StyleRecord toggle_label_style();
theme::StyleRecord toggle_chips_style();
theme::StyleRecord full_width_style();
// Caption size, TextNegative, line height 1.35; not displayed while there is no message.
// The line saying why the amount fields are read-only; takes no room while amounts show.
theme::StyleRecord amounts_hidden_hint_style(bool shown);
theme::StyleRecord positions_error_style(bool shown);
theme::StyleRecord button_row_style();

// The single-balance body.
theme::StyleRecord single_balance_style();
// The border turns TextNegative while a refused save names the field.
theme::StyleRecord value_input_style(bool refused = false);

// The position columns and rows. The columns never get narrower than `kColumnsWidth`, so
// the header and every row keep one layout.
theme::StyleRecord holding_columns_style();
theme::StyleRecord column_header_row_style();
theme::StyleRecord column_header_text_style(double width);
// Width 100 %, a column, gaps 6.
theme::StyleRecord position_rows_style();
// The rows' box: width 100 %, at most 560 high.
theme::StyleRecord position_list_box_style();
theme::StyleRecord add_row_link_style();
theme::StyleRecord position_row_style();
theme::StyleRecord ticker_cell_style();
// The border turns TextNegative while a refused save names the field.
theme::StyleRecord compact_input_style(double width, bool refused = false);
theme::StyleRecord picker_trigger_style();
theme::StyleRecord value_cell_style();
theme::StyleRecord remove_glyph_style();

// Column widths shared by the header and the rows. With 8 px gaps they fill the 448 px the
// 480 px drawer leaves inside its padding; a 150 px ticker column would push the remove
// control out of the drawer.
inline constexpr double kTickerWidth = 132;
inline constexpr double kTickerInputWidth = 96;
inline constexpr double kQuantityWidth = 90;
inline constexpr double kCostWidth = 90;
inline constexpr double kValueWidth = 80;
inline constexpr double kRemoveWidth = 24;
inline constexpr double kPickerPopupWidth = 420;
// The five columns and their four gaps: exactly the drawer's 448, with nothing after them.
inline constexpr double kColumnsWidth =
    kTickerWidth + kQuantityWidth + kCostWidth + kValueWidth + kRemoveWidth + 4 * 8;

// The account's history.
theme::StyleRecord snapshot_history_section_style();
theme::StyleRecord snapshot_history_title_style();
theme::StyleRecord saved_positions_empty_style();
theme::StyleRecord saved_positions_list_style();
theme::StyleRecord snapshot_row_style();
theme::StyleRecord snapshot_date_style();
theme::StyleRecord snapshot_title_style();
inline constexpr double kHistorySkeletonHeight = 260;

// The positions drawer: absolute at the right edge, 480 wide, full height, z 70, pushed
// right by (1 − progress) × 480 while visible, not displayed otherwise.
inline constexpr double kPositionsDrawerWidth = 480;
inline constexpr int32_t kPositionsDrawerZ = 70;
theme::StyleRecord drawer_slide_style(double progress, bool visible);

// The holding drawer's history: a column with gaps 8.
theme::StyleRecord holding_history_section_style();

}  // namespace vek::app::accounts
