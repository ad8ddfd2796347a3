/*
 * Turns tooltip rows into hover lines and gives the styles of a line's parts: the row, its dot,
 * its title and its detail. The optional fields set by `hover_rows` steer the styles, since a
 * missing dot or detail gets the zero-width box.
 */
#include "app/logic/kit/charts/hover_row.h"

#include "app/logic/kit/theme/store.h"

namespace vek::app::charts::event_pins {

std::vector<EventHoverRow> hover_rows(std::span<const TooltipRow> rows) {
  std::vector<EventHoverRow> out;
  out.reserve(rows.size());
  for (const TooltipRow& r : rows) {
    EventHoverRow row{r.label, std::nullopt, r.text_color, r.emphasis, std::nullopt};
    // A missing value and an empty one both leave `detail` unset, so `hover_detail_style` has one
    // case to test.
    if (r.value && !r.value->empty()) row.detail = *r.value;
    if (r.has_swatch) row.dot = r.swatch_color;
    out.push_back(std::move(row));
  }
  return out;
}

theme::StyleRecord hover_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord hover_dot_style(const std::optional<Color>& dot) {
  if (!dot) return hover_empty_style();
  theme::StyleRecord s;
  // A box's margin lies inside its laid-out width: 6 px of dot and the 6 px after it.
  s.width = theme::Length::px(12);
  s.height = theme::Length::px(6);
  // Half of the 6 px side, which makes the box a circle.
  s.radius = 3;
  s.margin.right = 6;
  s.background = *dot;
  return s;
}

theme::StyleRecord hover_title_style(const EventHoverRow& row) {
  theme::StyleRecord s;
  s.color = row.color;
  // Taking the free width pushes the detail to the row's far end.
  s.flex_grow = 1;
  // Read from the current theme at each call, so a record kept across a theme change holds the old
  // weight.
  if (row.emphasised) s.font_weight = theme::current().fonts.weight_strong;
  return s;
}

theme::StyleRecord hover_detail_style(const EventHoverRow& row) {
  // Leaving early also drops the 12 px gap, which would otherwise take width from the title.
  if (!row.detail) return hover_empty_style();
  theme::StyleRecord s;
  s.color = row.color;
  s.margin.left = 12;
  return s;
}

theme::StyleRecord hover_empty_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(0);
  return s;
}

}  // namespace vek::app::charts::event_pins
