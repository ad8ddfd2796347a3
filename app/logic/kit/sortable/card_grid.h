#pragma once
// Hosts' geometry: strips of cards in one row or in wrapping rows, and the cells of the
// overview's widget grid (2 columns below 1180 px, else 4; 88 px rows; 12 px gaps).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/sortable/host.h"

namespace vek::app::sortable {

enum class CardGridLayout : uint8_t { Wrap, Row };

// A strip of cards whose order the page keeps: slots follow the cards' own sizes with 8 px
// between cards and between rows.
class CardGridHost final : public SortableHost {
 public:
  static constexpr double kGap = 8;

  CardGridHost(std::function<std::vector<std::string>()> ids_source,
               std::function<void(std::vector<std::string>)> order_sink, std::shared_ptr<ItemViews> views,
               CardGridLayout layout);

  std::vector<std::string> ordered_ids() const override;
  // Row: side by side from x = 0. Wrap: a card that would pass the container's width
  // (+0.5) starts a new row, except the first card of a row; as few rows as that makes, each
  // as narrow as they allow, so the cards spread evenly over them (four that need two rows
  // lie two and two, not three and one). Unknown ids are 0 × 0.
  std::vector<Rect> slot_rects(const std::vector<std::string>& ids) const override;
  void commit_order(std::vector<std::string> ids) override;
  Point container_origin() const override;
  std::optional<Rect> item_rect(const std::string& id) const override;

 private:
  std::function<std::vector<std::string>()> ids_source_;
  std::function<void(std::vector<std::string>)> order_sink_;
  std::shared_ptr<ItemViews> views_;
  CardGridLayout layout_;
};

// How many cards of these widths, in order, each row of a wrapping strip this wide holds.
std::vector<size_t> wrapped_row_sizes(const std::vector<double>& widths, double container_width);

// One packed cell of the overview grid, grid lines counted from 0.
struct GridCell {
  uint16_t row = 0;
  uint8_t column = 0;
  uint8_t column_span = 1;
  uint8_t row_span = 1;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

inline constexpr double kOverviewGap = 12;
inline constexpr double kOverviewRowHeight = 88;

// 2 below 1180 px, else 4.
int overview_columns(double grid_width);
// Where a packed cell sits in a grid of this width, relative to the grid's corner.
Rect overview_cell_rect(const GridCell& cell, double grid_width);

}  // namespace vek::app::sortable
