#include "app/logic/kit/components/table/columns.h"

#include <cmath>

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
  if (!sortable) return std::nullopt;
  const std::optional<TableSort> current = effective_sort(sort, fallback);
  if (current && current->column == column) return TableSort{column, !current->descending};
  return TableSort{column, desc_first};
}

void header_click(reactive::Signal<std::optional<TableSort>> sort, size_t column, bool sortable,
                  bool desc_first, DefaultSort fallback) {
  if (auto next = sort_after_click(column, sortable, desc_first, sort.get_untracked(), fallback))
    sort.set(next);
}

std::vector<double> column_widths(const std::vector<ColumnSize>& columns, double available) {
  std::vector<double> out(columns.size(), 0.0);
  std::vector<bool> settled(columns.size(), false);
  double left = available;
  size_t open = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].flex) {
      ++open;
    } else {
      out[i] = columns[i].width;
      settled[i] = true;
      left -= columns[i].width;
    }
  }
  // A flex column whose minimum exceeds an equal share keeps its minimum; the others
  // share what is left. Each pass settles at least one column or ends.
  while (open > 0) {
    const double share = left / static_cast<double>(open);
    bool changed = false;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (settled[i] || columns[i].width <= share) continue;
      out[i] = columns[i].width;
      settled[i] = true;
      left -= columns[i].width;
      --open;
      changed = true;
    }
    if (changed) continue;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!settled[i]) out[i] = share;
    }
    break;
  }
  return out;
}

std::vector<ColumnSpan> column_spans(const std::vector<ColumnSize>& columns, double available) {
  std::vector<ColumnSpan> out;
  out.reserve(columns.size());
  double x = 0;
  for (const double width : column_widths(columns, available)) {
    const double left = std::round(x);
    x += width;
    out.push_back({left, std::round(x) - left});
  }
  return out;
}

StickyColumns sticky_columns(const std::vector<ColumnSize>& sizes, const std::vector<bool>& sticky) {
  StickyColumns out;
  for (size_t i = 0; i < sizes.size() && i < sticky.size(); ++i) {
    if (!sticky[i]) continue;
    out.indices.push_back(i);
    out.width += sizes[i].width;
  }
  return out;
}

double sticky_left(double scroll_x) { return std::round(scroll_x); }

double header_offset(double scroll_x) { return -std::round(scroll_x); }

}  // namespace vek::app::components::table
