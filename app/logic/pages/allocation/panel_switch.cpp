/*
 * Styles one panel of the switch from the selected index, hiding the others with `Display::None`
 * so they stay built.
 */
#include "app/logic/pages/allocation/panel_switch.h"

namespace vek::app::allocation {

theme::StyleRecord switch_panel_style(size_t selected, size_t panel, bool keep_size) {
  theme::StyleRecord s;
  if (selected != panel) {
    s.display = theme::Display::None;
  } else if (!keep_size) {
    s.flex_grow = 1;
    s.min_height = theme::Length::px(0);
    s.width = theme::Length::percent(100);
  }
  return s;
}

}  // namespace vek::app::allocation
