#include "app/logic/kit/sortable/card_grid.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vek::app::sortable {

CardGridHost::CardGridHost(std::function<std::vector<std::string>()> ids_source,
                           std::function<void(std::vector<std::string>)> order_sink,
                           std::shared_ptr<ItemViews> views, CardGridLayout layout)
    : ids_source_(std::move(ids_source)),
      order_sink_(std::move(order_sink)),
      views_(std::move(views)),
      layout_(layout) {}

std::vector<std::string> CardGridHost::ordered_ids() const {
  return ids_source_ ? ids_source_() : std::vector<std::string>{};
}

namespace {

// The cards each row takes when a card that would pass `limit` starts a new row (the first
// card of a row never does).
std::vector<size_t> sizes_at(const std::vector<double>& widths, double limit) {
  std::vector<size_t> rows;
  double x = 0;
  for (const double w : widths) {
    if (rows.empty() || (x > 0 && x + w > limit)) {
      rows.push_back(0);
      x = 0;
    }
    ++rows.back();
    x += w + CardGridHost::kGap;
  }
  return rows;
}

// The narrowest line, up to `available`, that keeps the rows as few as `available` allows,
// no row holding more cards than the one above it: the rows then share the cards evenly,
// the first ones fuller (three and two, not two and three nor three and one alone). Without
// such a line, the narrowest that keeps the rows as few.
double balanced_limit(const std::vector<double>& widths, double available) {
  const size_t fewest = sizes_at(widths, available).size();
  if (fewest <= 1) return available;
  std::vector<double> lines;  // every run of neighbours, as wide as it lies in a row
  for (size_t i = 0; i < widths.size(); ++i) {
    double run = 0;
    for (size_t j = i; j < widths.size(); ++j) {
      run += widths[j] + (j > i ? CardGridHost::kGap : 0);
      if (run > available) break;
      lines.push_back(run + 0.5);
    }
  }
  std::sort(lines.begin(), lines.end());
  std::optional<double> narrowest;
  for (const double line : lines) {
    const std::vector<size_t> rows = sizes_at(widths, line);
    if (rows.size() > fewest) continue;
    if (!narrowest) narrowest = line;
    if (std::is_sorted(rows.rbegin(), rows.rend())) return line;
  }
  return narrowest.value_or(available);
}

}  // namespace

std::vector<size_t> wrapped_row_sizes(const std::vector<double>& widths, double container_width) {
  // Half a pixel of slack keeps cards that fit exactly from wrapping on rounding.
  return sizes_at(widths, balanced_limit(widths, container_width + 0.5));
}

std::vector<Rect> CardGridHost::slot_rects(const std::vector<std::string>& ids) const {
  std::vector<Rect> out;
  out.reserve(ids.size());
  std::vector<Rect> sizes;
  std::vector<double> widths;
  for (const std::string& id : ids) {
    const auto r = views_ ? registered_view_rect(*views_, id) : std::nullopt;
    sizes.push_back(r ? Rect{0, 0, width(*r), height(*r)} : Rect{});
    widths.push_back(width(sizes.back()));
  }
  // Half a pixel of slack keeps cards that fit exactly from wrapping on rounding.
  const double available =
      (views_ && views_->container ? width(views_->container->layout_rect()) : 0.0) + 0.5;
  const double limit = layout_ == CardGridLayout::Wrap ? balanced_limit(widths, available) : available;
  double x = 0, y = 0, row_height = 0;
  for (const Rect& size : sizes) {
    const double w = width(size);
    const double h = height(size);
    if (layout_ == CardGridLayout::Wrap && x > 0 && x + w > limit) {
      y += row_height + kGap;
      x = 0;
      row_height = 0;
    }
    out.push_back({x, y, x + w, y + h});
    x += w + kGap;
    row_height = std::max(row_height, h);
  }
  return out;
}

void CardGridHost::commit_order(std::vector<std::string> ids) {
  if (order_sink_) order_sink_(std::move(ids));
}

Point CardGridHost::container_origin() const { return views_ ? container_origin_of(*views_) : Point{}; }

std::optional<Rect> CardGridHost::item_rect(const std::string& id) const {
  return views_ ? item_rect_in_container(*views_, id) : std::nullopt;
}

int overview_columns(double grid_width) { return grid_width < 1180 ? 2 : 4; }

Rect overview_cell_rect(const GridCell& cell, double grid_width) {
  const int n = overview_columns(grid_width);
  const double c = std::max((grid_width - kOverviewGap * (n - 1)) / n, 0.0);
  const double pitch = kOverviewRowHeight + kOverviewGap;
  const double x0 = cell.column * (c + kOverviewGap);
  const double y0 = cell.row * pitch;
  return {x0, y0, x0 + cell.column_span * c + (cell.column_span - 1) * kOverviewGap,
          y0 + cell.row_span * kOverviewRowHeight + (cell.row_span - 1) * kOverviewGap};
}

}  // namespace vek::app::sortable
