#pragma once
// The looks of the financials card. Each reads the active theme on every run, so a bound
// style follows a theme switch in place.

#include <optional>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "core/decimal.h"

namespace vek::app::security::financials {

// A metric chip: centred, gaps 6, caption size, pointer, padding 9/3, radius 6; chosen
// TextPrimary on BgHover, else TextSecondary turning TextPrimary while hovered.
theme::StyleRecord metric_chip_style(bool selected);
// The chip row: wrapping, gaps 4.
theme::StyleRecord chip_row_style();
// A full-width column with the given gaps and minimum width 0.
theme::StyleRecord column_style(double gap);
// The strip's header and a cell's date: 10 in TextTertiary; the history note the same.
theme::StyleRecord caption_10_style();
// A cell's date: the same, never wider than its cell, so the strip drawn before its width
// is known does not push the card wider.
theme::StyleRecord yoy_date_style();
// A change: never wider than its cell; caption size, coloured by the figure written (one that
// reads zero neutral), a missing one faint.
theme::StyleRecord yoy_value_style(std::string_view value, const std::optional<core::Decimal>& change);
// A cell: centred, gaps 2, basis 0, grow 1, minimum width 0.
theme::StyleRecord yoy_cell_style();
// The cells' row: full width, minimum width 0, gaps 10.
theme::StyleRecord yoy_row_style();
// The header's row of the switch and the export button: centred, gaps 6; the switch gaps 2.
theme::StyleRecord header_row_style();
theme::StyleRecord switch_row_style();

}  // namespace vek::app::security::financials
