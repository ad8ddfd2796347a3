#pragma once
// Short facts: stat tiles in a three-column grid or a wrapping row, the return tile, and
// the titled blocks with and without the data age. Built once; only their looks follow
// the theme.

#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "data/clock.h"

namespace vek::app::ui::security {

// (caption, value); the caller writes "—" for a missing value.
using StatPairs = std::vector<std::pair<std::string, std::string>>;

ui::toolkit::TextLabel* stat_tile_value_label(const std::string& value);
// Rows of three tiles, the last filled up with empty boxes; no pairs, no rows.
ui::toolkit::View* stat_tile_grid(const StatPairs& pairs);
// One wrapping row of tiles at least `width` wide.
ui::toolkit::View* compact_stat_tiles(const StatPairs& pairs, float width);
// The period's label over its signed percent return (already in percent), or "—".
ui::toolkit::View* return_tile(const std::string& label, const std::optional<core::Decimal>& percent);
// The title above the content.
ui::toolkit::View* titled_block(const std::string& title, QWidget* content);
// The same with the data's age at the end of the title row, computed now from the clock.
ui::toolkit::View* titled_block_with_age(const std::string& title, std::optional<core::Instant> fetched_at,
                                         const data::Clock& clock, QWidget* content);

}  // namespace vek::app::ui::security
