/*
 * Holds the column logic of a table: which sort applies and how a header click changes it, how
 * widths share the available room, and where columns land in whole pixels. Widths come from one
 * routine that serves both the least row width and the spans. It gives fixed columns their size
 * first, then finds a common level for the flexible ones and clamps each to its own bounds.
 */
#include "app/logic/kit/components/table/columns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek::app::components::table {

std::optional<TableSort> effective_sort(const std::optional<TableSort>& sort, DefaultSort fallback) {
  if (sort) return sort;
  switch (fallback.direction) {
    case SortDirection::Ascending: return TableSort{fallback.column, false};
    case SortDirection::Descending: return TableSort{fallback.column, true};
    case SortDirection::None: break;
  }
  return std::nullopt;
}

std::string header_label(std::string_view title, size_t column, const std::optional<TableSort>& effective) {
  std::string out(title);
  if (effective && effective->column == column) out += effective->descending ? " \u25BC" : " \u25B2";
  return out;
}

std::optional<TableSort> sort_after_click(size_t column, bool sortable, bool desc_first,
                                          const std::optional<TableSort>& sort, DefaultSort fallback) {
  // An empty answer means "leave the sort alone", not "clear it"; the click handler then sets
  // nothing and the signal does not notify.
  if (!sortable) return std::nullopt;
  const std::optional<TableSort> current = effective_sort(sort, fallback);
  // Compared with the sort in effect, default included. With no sort chosen and a descending
  // default on column 2, the first click on column 2 gives ascending.
  if (current && current->column == column) return TableSort{column, !current->descending};
  return TableSort{column, desc_first};
}

void header_click(reactive::Signal<std::optional<TableSort>> sort, size_t column, bool sortable,
                  bool desc_first, DefaultSort fallback) {
  if (auto next = sort_after_click(column, sortable, desc_first, sort.get_untracked(), fallback))
    sort.set(next);
}

namespace {
// The level L at which the sum of clamp(L, low[i], high[i]) is `room`, for a room at or above
// the sum of the lows (a high may be infinite). The sum is piecewise linear in L, so it is
// solved exactly between the two bounds around it.
double fill_level(const std::vector<double>& low, const std::vector<double>& high, double room) {
  auto total = [&](double level) {
    double sum = 0;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    for (size_t i = 0; i < low.size(); ++i) sum += std::clamp(level, low[i], std::max(low[i], high[i]));
    return sum;
  };
  std::vector<double> bounds;
  for (size_t i = 0; i < low.size(); ++i) {
    bounds.push_back(low[i]);
    if (std::isfinite(high[i])) bounds.push_back(high[i]);
  }
  std::sort(bounds.begin(), bounds.end());
  // Needs at least one column; the caller returns early when none is flexible.
  double before = bounds.front();
  double at_before = total(before);
  if (at_before >= room) return before;
  for (const double b : bounds) {
    const double at = total(b);
    // The step is linear between two neighbouring bounds. Lows 50 and 100 without highs and a room
    // of 180: the sum is 150 at level 50 and 200 at 100, so the level is 50 + 30 × 50 / 50 = 80
    // and the widths are 80 and 100. The divisor is positive, since the sum before is below the
    // room and this one is not.
    if (at >= room) return before + (room - at_before) * (b - before) / (at - at_before);
    before = b;
    at_before = at;
  }
  // Past the last bound only the columns without a high still grow, one pixel each.
  size_t growing = 0;
  for (size_t i = 0; i < low.size(); ++i) growing += std::isfinite(high[i]) ? 0 : 1;
  return growing == 0 ? before : before + (room - at_before) / static_cast<double>(growing);
}
}  // namespace

std::vector<double> column_widths(const std::vector<ColumnSize>& columns, double available) {
  std::vector<double> out(columns.size(), 0.0);
  std::vector<size_t> flex;
  std::vector<double> floor, least, need;
  double room = available;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].flex) {
      // Fixed columns take their full size however little is available, so the remaining room can
      // turn negative.
      out[i] = std::max(columns[i].width, columns[i].want);
      room -= out[i];
      continue;
    }
    flex.push_back(i);
    least.push_back(columns[i].width);
    // A floor never exceeds the column's width, and a `least` of zero means the column may not
    // shrink below that width.
    floor.push_back(columns[i].least > 0 ? std::min(columns[i].least, columns[i].width) : columns[i].width);
    need.push_back(std::max(columns[i].width, columns[i].want));
  }
  if (flex.empty()) return out;
  double needed = 0, least_sum = 0, floor_sum = 0;
  for (size_t k = 0; k < flex.size(); ++k) {
    needed += need[k];
    least_sum += least[k];
    floor_sum += floor[k];
  }
  if (room < least_sum) {
    // Short of room: the widest give way first, none below its floor.
    const double level = room <= floor_sum ? 0 : fill_level(floor, least, room);
    for (size_t k = 0; k < flex.size(); ++k) out[flex[k]] = std::clamp(level, floor[k], least[k]);
    return out;
  }
  // Between the two sums, columns start at their widths and grow toward their needs, the narrowest
  // first.
  std::vector<double> low = least, high = need;
  if (room >= needed) {
    // Every content fits: the rest evens the widths out above each need.
    low = need;
    high.assign(flex.size(), std::numeric_limits<double>::infinity());
  }
  const double level = fill_level(low, high, room);
  for (size_t k = 0; k < flex.size(); ++k)
    out[flex[k]] = std::clamp(level, low[k], std::max(low[k], high[k]));
  return out;
}

double least_row_width(const std::vector<ColumnSize>& columns) {
  // With no room to share, flexible columns drop to their floors and fixed ones keep their size.
  double sum = 0;
  for (const double width : column_widths(columns, 0)) sum += width;
  return sum;
}

std::vector<ColumnSpan> column_spans(const std::vector<ColumnSize>& columns, double available) {
  std::vector<ColumnSpan> out;
  out.reserve(columns.size());
  double x = 0;
  for (const double width : column_widths(columns, available)) {
    // Edges are rounded, not widths, and the running sum stays exact, so neighbours meet without
    // gaps and errors do not add up. Three widths of 33.4 give edges 0, 33, 67 and 100, hence
    // spans of 33, 34 and 33.
    const double left = std::round(x);
    x += width;
    out.push_back({left, std::round(x) - left});
  }
  return out;
}

StickyColumns sticky_columns(const std::vector<ColumnSize>& sizes, const std::vector<bool>& sticky) {
  StickyColumns out;
  // Columns past the end of the shorter list are not counted as sticky.
  for (size_t i = 0; i < sizes.size() && i < sticky.size(); ++i) {
    if (!sticky[i]) continue;
    out.indices.push_back(i);
    out.width += sizes[i].width;
  }
  return out;
}

// Rounded the same way as the header offset, so the two cancel exactly: a scroll of 10.6 gives 11
// and -11.
double sticky_left(double scroll_x) { return std::round(scroll_x); }

double header_offset(double scroll_x) { return -std::round(scroll_x); }

}  // namespace vek::app::components::table
