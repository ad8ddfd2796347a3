#pragma once
// Edits of a customisable surface's item list that the menus, the palette and the keys
// share.

#include <string_view>
#include <vector>

#include "data/config/pref_lists.h"

namespace vek::app::customize {

// A shown item is hidden where it stands; a hidden one moves to the end and shows, its
// collapsed flag kept. An id the list lacks changes nothing.
void toggle_item(std::vector<data::config::MetricPref>& items, std::string_view id);

}  // namespace vek::app::customize
