#pragma once
// The review's shared pieces: the card around one item of its sections, the label and
// value line of the file summary, and the rows table's masked amount cell, which follows
// the hide-amounts flag in place.

#include <QWidget>
#include <string>
#include <string_view>

#include "app/logic/kit/components/table/styles.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/theme/token.h"

namespace vek::app::ui::import_review {

toolkit::View* review_card(QWidget* child);
toolkit::View* field_row(std::string_view label, std::string value);
toolkit::TextLabel* masked_cell(std::string text, const app::components::table::ColumnLook& column,
                                core::theme::Color colour);
// The same in a theme colour, and the plain cell beside it, whose text is never masked;
// both follow the theme in place.
toolkit::TextLabel* masked_cell(std::string text, const app::components::table::ColumnLook& column,
                                core::theme::ThemeToken colour);
toolkit::TextLabel* table_cell(std::string text, const app::components::table::ColumnLook& column,
                               core::theme::ThemeToken colour);

}  // namespace vek::app::ui::import_review
