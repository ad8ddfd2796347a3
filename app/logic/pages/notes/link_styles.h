#pragma once
// The looks of the link picker (body, field, rows, kind marks, colour dots, the empty line)
// and of the link chips: a note's links plain, the note list's filters in the accent look,
// the suggestion chips, their wrapping rows, and the "+ File" button beside them.

#include <cstdint>

#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::notes {

theme::StyleRecord link_picker_body_style();
theme::StyleRecord link_picker_field_style();
// The scrolling area (at most 240 high) and the columns inside it.
theme::StyleRecord link_picker_results_style();
theme::StyleRecord link_picker_rows_style();
// A row: BgSelected while highlighted, BgHover while the pointer is over it.
theme::StyleRecord link_picker_row_style(bool selected);
theme::StyleRecord link_picker_label_style();
theme::StyleRecord link_picker_kind_style();
theme::StyleRecord link_picker_empty_style();
// The 12 px marks of securities (positive) and the portfolio (accent), and the 9 px dot.
theme::StyleRecord link_mark_style(bool security);
theme::StyleRecord link_dot_style(core::theme::Color color);

enum class LinkChipLook : uint8_t { Plain, Accent };
theme::StyleRecord link_chip_style(LinkChipLook look);
theme::StyleRecord link_chip_label_style(LinkChipLook look);
theme::StyleRecord link_chip_remove_style(LinkChipLook look);
// The wrapping rows: 6 px gaps plain (and for suggestions), 4 px in the accent look.
theme::StyleRecord link_chip_row_style(LinkChipLook look);
theme::StyleRecord suggestion_chip_style();
theme::StyleRecord add_file_button_style();

}  // namespace vek::app::notes
