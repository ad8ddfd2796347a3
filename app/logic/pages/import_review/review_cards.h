#pragma once
// The review's small shared pieces: the full-width box, the card around one item of the sections (an account,
// a security, a skipped group, the file summary), the label and value line of the file
// summary, and the rows table's amount cell, whose text is masked while amounts are hidden.

#include <string>
#include <string_view>

#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::import_review {

// Full width and nothing else: the sections' boxes and lists.
theme::StyleRecord full_width_style();

// Full width, kCardInset inside, a 1 px BorderSubtle border, radius 8, on BgSurface;
// nothing on hover or click. The rail's headings and bare lines sit at the same inset, so
// their text lines up with the cards' text.
inline constexpr double kCardInset = 12;
theme::StyleRecord review_card_style();

// A full-width row centring its items 8 apart: the label (caption, TextTertiary, a 76 px
// column) and the value (caption, TextSecondary, the rest, wrapping onto more lines when
// the rail is narrow). A fact's row holds its label at the value's first line.
inline constexpr double kFieldLabelWidth = 76;
theme::StyleRecord field_row_style();
theme::StyleRecord field_fact_row_style();
theme::StyleRecord field_label_style();
theme::StyleRecord field_value_style();

// The masked cell's text, read so the running binding follows the hide-amounts flag.
std::string masked_cell_text(std::string_view text);
// The cell's look: the table's plain cell for the column in the given colour.
theme::StyleRecord masked_cell_style(const components::table::ColumnLook& column, theme::Color colour);

}  // namespace vek::app::import_review
