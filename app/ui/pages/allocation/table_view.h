#pragma once
// The pieces of the allocation page's bucket tables: the header cells, one row per bucket
// that opens into its holdings, and the rows of a whole list.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/allocation/table.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::allocation {

namespace lc = app::allocation;

// A numeric column's header label ("VALUE", 96 wide, 12 right padding).
toolkit::View* column_header_cell(const std::string& text, double width, double right_padding);
// The value column's width for the list: its widest value text (masked while amounts are
// hidden) as the cells' font draws it, never under 96.
using ValueWidth = std::function<double()>;
ValueWidth value_column_width(reactive::Signal<std::vector<lc::AllocationSlice>> slices);
// What the list's table needs across (lc::table_needed_width): its value column and the
// longest word of any name as the cells' fonts draw them.
using TableNeeds = std::function<double()>;
TableNeeds table_needed_width(reactive::Signal<std::vector<lc::AllocationSlice>> slices);

// The header row: the first column's label (filling the free width), then VALUE (as wide
// as `value_width` says, 96 without one), WEIGHT and DRIFT.
toolkit::View* header_row(const std::string& first_column, ValueWidth value_width = {});

// One bucket: swatch, name, value (masked when the row is built while amounts are hidden),
// weight and drift; a click toggles its holdings and stops there. Only an open row builds
// its holdings lines.
toolkit::View* slice_row(size_t index, lc::AllocationSlice slice, lc::ExpandedRows expanded,
                         ValueWidth value_width = {});

// Every bucket of the list in order, rebuilt when the list or the hide-amounts flag changes.
toolkit::View* slice_rows(reactive::Signal<std::vector<lc::AllocationSlice>> slices,
                          lc::ExpandedRows expanded, ValueWidth value_width = {});

// The block under an open row (the member list); an empty view when closed.
toolkit::View* holdings_list(const std::vector<lc::AllocationSliceHolding>& holdings, bool open);

}  // namespace vek::app::ui::allocation
