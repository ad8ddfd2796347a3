#pragma once
// The members shown under an expanded allocation group row: one compact row of three text
// cells per member (a 60 px bold lead, the middle text cut with an ellipsis, a 56 px weight
// at the right), in a full-width list with a rule below. Sizes are fixed pixels, not scaled
// with the theme.

#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "core/decimal.h"

namespace vek::app::allocation {

// One member as the group row hands it over, in this order.
struct AllocationMember {
  std::string middle;     // shown in the middle cell (the name)
  std::string lead;       // shown in the lead cell (the symbol)
  std::string weight;     // shown in the end cell: "12.5%"
  core::Decimal value{};  // the contribution behind `weight`, in the base currency
  bool cash = false;      // an account's cash or a cash-like holding: no security
  friend bool operator==(const AllocationMember&, const AllocationMember&) = default;
};

// Looks. The primary text, page background and border colours are the palette's own (grey
// when it has none); the secondary text goes through the theme's fallbacks.
theme::StyleRecord member_list_style();
theme::StyleRecord member_row_style();
theme::StyleRecord member_lead_cell_style();
theme::StyleRecord member_middle_cell_style();
theme::StyleRecord member_end_cell_style();

}  // namespace vek::app::allocation
