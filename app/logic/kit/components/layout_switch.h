#pragma once
// The "Layout" switch of the list pages (Grouped or Flat) and the selectable chip it is made
// of, which the transactions pager's page sizes use too: its choices and looks.

#include <array>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

struct LayoutChip {
  std::string_view label;
  bool flat;
};
inline constexpr std::array<LayoutChip, 2> kLayoutChips = {{{"Grouped", false}, {"Flat", true}}};

// The switch's row and its chips' row.
theme::StyleRecord view_mode_switch_style();
theme::StyleRecord layout_chips_style();
// A page-size or layout chip: the shared chip look, selected or not.
theme::StyleRecord choice_chip_style(bool selected);

}  // namespace vek::app::components
