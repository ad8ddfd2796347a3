#pragma once
// The user's chosen key statistics, as the catalogue names them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/catalog/catalog.h"
#include "data/config/pref_lists.h"
#include "reactive/reactive.h"

namespace vek::app::key_stats {

// The enabled entries of the user's list that the catalogue knows, in the user's order,
// with the catalogue's labels.
std::vector<catalog::CatalogOption> selected_options(const std::vector<data::config::MetricPref>& prefs);

}  // namespace vek::app::key_stats
