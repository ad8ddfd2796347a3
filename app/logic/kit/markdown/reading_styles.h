#pragma once
// The boxes of the note reading view's markdown: lists, code blocks, tables and rules.
// Words are drawn by the painted flow from their looks (word_looks.h).

#include <cstdint>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::markdown {

theme::StyleRecord block_column_style();  // the view's column of blocks, gaps 8
theme::StyleRecord heading_box_style(uint8_t level);
theme::StyleRecord list_container_style();
theme::StyleRecord list_item_row_style();
theme::StyleRecord list_marker_style();
theme::StyleRecord item_content_style();
theme::StyleRecord code_block_style();
theme::StyleRecord code_line_style();
theme::StyleRecord table_style();
theme::StyleRecord table_header_row_style();
theme::StyleRecord table_header_cell_style();
theme::StyleRecord table_body_row_style();
theme::StyleRecord table_body_cell_style();
theme::StyleRecord rule_style();

}  // namespace vek::app::markdown
