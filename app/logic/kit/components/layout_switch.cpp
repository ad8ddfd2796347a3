/*
 * Gives the looks of the layout switch and its chips, which reuse chip_style, so a change there
 * shows here too.
 */
#include "app/logic/kit/components/layout_switch.h"

#include "app/logic/kit/components/chips.h"

namespace vek::app::components {

theme::StyleRecord view_mode_switch_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 6;
  // Keeps the switch from being squeezed in a tight row.
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord layout_chips_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 2;
  return s;
}

theme::StyleRecord choice_chip_style(bool selected) { return chip_style({}, selected); }

}  // namespace vek::app::components
