#pragma once
// One line of the list an event hover card shows: a dot in the event's colour, the title
// taking the free width, and a detail after it. The rows a card lists come from the line
// chart's ribbon rows, so both say the same of an event.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/logic/kit/charts/tooltip.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/theme/color.h"

namespace vek::app::charts::event_pins {

struct EventHoverRow {
  std::string title;
  std::optional<std::string> detail;
  Color color;  // of both texts
  bool emphasised = false;
  std::optional<Color> dot;
  friend bool operator==(const EventHoverRow&, const EventHoverRow&) = default;
};

// The card's rows as hover lines: a row's swatch becomes its dot, an empty value no detail.
std::vector<EventHoverRow> hover_rows(std::span<const TooltipRow> rows);

theme::StyleRecord hover_row_style();
// 6 × 6 round in the dot's colour with 6 px after it; without a dot an empty box of width 0.
theme::StyleRecord hover_dot_style(const std::optional<Color>& dot);
theme::StyleRecord hover_title_style(const EventHoverRow& row);
theme::StyleRecord hover_detail_style(const EventHoverRow& row);
// The empty box standing in for a missing dot or detail.
theme::StyleRecord hover_empty_style();

}  // namespace vek::app::charts::event_pins
