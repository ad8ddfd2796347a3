#pragma once
// The pieces of the allocation page's bucket tables: the header cells, one row per bucket
// that opens into its holdings, and the rows of a whole list.

#include <string>
#include <vector>

#include "app/logic/views/allocation/table.h"
#include "app/ui/toolkit/view.h"

namespace vek::app::ui::allocation {

namespace lc = app::allocation;

// A numeric column's header label ("VALUE", 96 wide, 12 right padding).
toolkit::View* column_header_cell(const std::string& text, double width, double right_padding);
// The header row: the first column's label (filling the free width), then VALUE, WEIGHT
// and DRIFT.
toolkit::View* header_row(const std::string& first_column);

// One bucket: swatch, name, value (masked when the row is built while amounts are hidden),
// weight and drift; a click toggles its holdings and stops there. Only an open row builds
// its holdings lines.
toolkit::View* slice_row(size_t index, lc::AllocationSlice slice, lc::ExpandedRows expanded);

// Every bucket of the list in order, rebuilt when the list or the hide-amounts flag changes.
toolkit::View* slice_rows(reactive::Signal<std::vector<lc::AllocationSlice>> slices,
                          lc::ExpandedRows expanded);

// The block under an open row (the member list); an empty view when closed.
toolkit::View* holdings_list(const std::vector<lc::AllocationSliceHolding>& holdings, bool open);

}  // namespace vek::app::ui::allocation
