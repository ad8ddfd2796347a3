#pragma once
// The data table's looks: header cells and the header bar, the data cells' text, data rows
// with their selected, hovered and sticky overlays, the group, cash and sum lines with their
// parts, the empty state's box and the band row. Each reads the active theme (so a binding
// that calls it follows theme changes); what a view watches is passed in.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

// A text-pair line's value and other body text on a row: small, TextPrimary from the
// palette (grey when the theme lacks it).
theme::StyleRecord body_text_style();

}  // namespace vek::app::components

namespace vek::app::components::table {

// What the looks need of a column.
struct ColumnLook {
  bool flex = false;
  double width = 0;
  bool align_right = false;
  bool sortable = false;
  // A fixed column as wide as its widest content: its cells take the width their row gives
  // the column, `width` at least, instead of exactly `width`.
  bool measured = false;
};

template <class Row>
ColumnLook column_look(const TableColumn<Row>& c) {
  // A flex column's cells may give way down to its least.
  const double width = c.flex && c.least > 0 ? std::min(c.least, c.width) : c.width;
  return {c.flex, width, c.align_right, c.sortable, !c.flex && static_cast<bool>(c.want)};
}

// Padding either side of every body row and of the header's row of cells, so both start
// their cells at the same x and no last cell's text meets the scroll bar or the view's edge.
inline constexpr double kRowInset = 4;
// A data cell's side padding, and what it takes across around a measured text.
inline constexpr double kCellPadding = 8;
inline constexpr double kCellSides = 2 * kCellPadding;
// The least width of a row whose cells take `columns` at their least, both insets included.
double least_inset_row_width(const std::vector<ColumnSize>& columns);

// A flex column grows from nothing and never goes below its width; any other column is
// exactly its width.
theme::StyleRecord column_width_style(theme::StyleRecord s, bool flex, double width);
// The same for a column's cell: a measured column's cell is its width at least, so it takes
// whatever wider place its row gives it.
theme::StyleRecord column_width_style(theme::StyleRecord s, const ColumnLook& column);

// A header cell: caption size, strong, TextPrimary (the palette's own, no fallback chain)
// on the sorted column and TextSecondary elsewhere; a pointer over sortable columns.
theme::StyleRecord header_cell_style(const ColumnLook& column, bool sorted);
// A data cell's text in the given colour, strong when `bold`.
theme::StyleRecord cell_text_style(theme::StyleRecord s, const ColumnLook& column, theme::Color colour,
                                   bool bold);
theme::StyleRecord plain_cell_style(theme::StyleRecord s, const ColumnLook& column, theme::Color colour);

// The bar behind the header cells, the row of cells inside it (row_width wide) and the
// sticky columns' headers drawn again over the bar's start.
theme::StyleRecord header_bar_style();
theme::StyleRecord header_row_style(double row_width);
theme::StyleRecord sticky_header_style(double sticky_width);

// Every data row: full width, `row_height` tall, a subtle rule below, BgHover under the
// pointer.
theme::StyleRecord row_base_style(theme::StyleRecord s, double row_height);
// A data row `row_width` wide; a selected row keeps BgSelected under the pointer too, and
// carries the walked row's bar (theme::walked_bar_color) in its inset.
theme::StyleRecord row_style(bool selected, double row_width, double row_height);
// The same for a row that carries the sticky overlay (positioned, so the overlay can be).
theme::StyleRecord anchored_row_style(bool selected, double row_width, double row_height);
// The sticky cells over a row, cancelling the body's sideways scroll; always opaque so the
// cells scrolled beneath do not show through.
theme::StyleRecord sticky_cells_style(bool selected, bool hovered, double scroll_x, double sticky_width,
                                      double row_height);

// The box the empty state's view is centred in.
theme::StyleRecord centred_box_style();

// The frames of the three special lines: row_width wide, one row tall, 12 px side padding
// and a rule below; the group line on BgSecondary, the sum line over a stronger rule.
theme::StyleRecord group_row_style(double row_width, double row_height);
theme::StyleRecord cash_row_style(double row_width, double row_height);
theme::StyleRecord sum_row_style(double row_width, double row_height);

// A line's amount under a column of the table: a box from the end of the first column (the
// line's label stands in it) to the end of `column`'s cell, in the coordinates of a row
// `row_width` wide whose cells stand kRowInset inside either end as in data rows. A text right-aligned in
// it ends where the column's own texts do; a wider one reaches left rather than being cut.
// None when the table has no such column.
std::optional<ColumnSpan> column_amount_box(const std::vector<ColumnSize>& columns, size_t column,
                                            double row_width);
// The amount over its line: placed in the box, one row tall, its text kept off the cell's
// right edge by the cells' padding.
theme::StyleRecord column_amount_style(const ColumnSpan& box, double row_height);

// The parts of a group line.
theme::StyleRecord group_label_style();
theme::StyleRecord group_badge_style();
// The colour dot: a tag colour when the group names one, else one of five category colours
// picked by a hash of the group key.
theme::StyleRecord group_dot_style(std::string_view group_key, const GroupDot& dot);
theme::Color group_dot_color(std::string_view group_key, const GroupDot& dot);
// The value area: a caption (count), indented when a value stands before it, and values.
theme::StyleRecord group_value_caption_style(bool has_leading_value);
theme::StyleRecord group_value_style(bool secondary);

// The parts of a sum line: its label and its amount, tinted while a change flash runs.
theme::StyleRecord sum_label_style();
theme::StyleRecord amount_flash_style(const std::optional<animation::FlashTint>& tint);

// The text, masked while amounts are hidden when it is an amount; reads the switch.
std::string masked_text(std::string_view text, bool amount);

}  // namespace vek::app::components::table
