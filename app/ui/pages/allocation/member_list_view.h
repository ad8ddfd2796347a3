#pragma once
// The member list under an allocation group row; the row builds a new one each time its
// expanded flag changes.

#include <vector>

#include "app/logic/window/allocation/member_list.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::allocation {

// Collapsed: an empty view that takes no space. Expanded: the list container with one row
// per member, in order (lead, middle, end cells), even when there are none.
toolkit::View* member_list(const std::vector<app::allocation::AllocationMember>& members, bool expanded);

}  // namespace vek::app::ui::allocation
