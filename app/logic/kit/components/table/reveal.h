#pragma once
// Bringing the selected row into view. The selection counts data rows only, while the body
// places every line (group headers and special lines too), so the row's band is found from
// its line in the display list.

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"

namespace vek::app::components::table {

// The display line that holds data row `index`; none past the last data row.
template <class Row>
std::optional<size_t> data_line(const std::vector<DisplayRow<Row>>& lines, size_t index) {
  size_t seen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!std::holds_alternative<Data<Row>>(lines[i])) continue;
    if (seen++ == index) return i;
  }
  return std::nullopt;
}

// The vertical offset that shows content from `top` to `bottom` in a viewport of `height`
// now at `offset`: unchanged when the band shows already, else moved just far enough (to
// its top when the band is taller than the viewport).
double reveal_offset(double offset, double height, double top, double bottom);

}  // namespace vek::app::components::table
