#pragma once
// The drawer's small tables: a row of weighted cells, its three kinds of cell, and the note
// shown in place of an empty table. Callers give header and body rows the same weights so
// the columns line up.

#include <QWidget>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/theme/color.h"

namespace vek::app::ui::security {

// A text a masked cell shows while amounts are shown; the columns leave room for it.
inline constexpr const char* kFullTextProperty = "lot-full-text";

ui::toolkit::View* lot_table_row(const std::vector<QWidget*>& cells);
// Lines up the cells of a table's rows (its header among them): each column as wide as its
// widest text, the room left shared by the columns' weights.
void align_lot_columns(const std::vector<ui::toolkit::View*>& rows);
// `end` puts the content at the cell's end.
ui::toolkit::View* lot_header_cell(const std::string& label, bool end, float weight);
ui::toolkit::View* lot_text_cell(std::string text, bool end, core::theme::Color colour, float weight);
// Any content at the end of a column's share, so that its width never moves the columns.
ui::toolkit::View* lot_end_cell(QWidget* content, float weight);
// Always end-aligned; masked in place while amounts are hidden.
ui::toolkit::View* lot_amount_cell(std::string text, core::theme::Color colour, float weight);
ui::toolkit::TextLabel* empty_note(const std::string& message);

}  // namespace vek::app::ui::security
