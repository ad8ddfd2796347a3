#pragma once
// Where the keyboard moves a list's selection. The selection is an index into the data
// rows in display order; n is their count at the moment of the call. Moves wrap at both
// ends; paging clamps.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vek::app::components::table {

using Selection = std::optional<size_t>;

// Rows per page when the body's height is unknown, and for plain lists.
inline constexpr size_t kDefaultPageRows = 12;

// After the display list changed: none without rows, the last row when past the end.
Selection corrected_selection(Selection s, size_t n);

// By `step` rows, wrapping; from no selection a forward step takes the first row and a
// backward one the last.
Selection moved_selection(Selection s, ptrdiff_t step, size_t n);
Selection first_selection(size_t n);
Selection last_selection(size_t n);

// The whole rows the body shows, less one, at least one; kDefaultPageRows when either
// height is not positive.
size_t rows_per_page(double viewport_height, double row_height);

// By `fraction` of a page of `page` rows (rounded half away from zero), clamped to the
// rows; from no selection a backward step takes the last row, any other the first.
Selection paged_selection(Selection s, double fraction, size_t page, size_t n);

}  // namespace vek::app::components::table
