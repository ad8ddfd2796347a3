#pragma once
// Makers of context-menu rows, so every menu builds a row and a divider one way.

#include <functional>
#include <string>

#include "app/logic/kit/state/overlays.h"

namespace vek::app::state {

// A row that runs `action` when chosen; with `keep_open` the menu stays open after it (the
// action opens or reopens a menu).
ContextMenuItem menu_entry(std::string label, std::function<void()> action, bool keep_open = false);
// A divider between groups of rows.
ContextMenuItem menu_divider();

}  // namespace vek::app::state
