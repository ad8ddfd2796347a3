#pragma once
// Small callbacks many views attach to their menu items, buttons and editors: point a
// menu's tags target at a security, clear an optional value, hand an edited record on and
// close the editor, and list the user's chosen key statistics. Flipping a flag is
// `components::toggle_flag`.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/catalog/catalog.h"
#include "data/config/pref_lists.h"
#include "reactive/reactive.h"

namespace vek::app::view_actions {

// The security (symbol, name) whose tags the view opens for editing.
void set_tags_target(const std::string& symbol, const std::string& name,
                     reactive::Signal<std::optional<std::pair<std::string, std::string>>> target);

template <class T>
void clear_value(reactive::Signal<std::optional<T>> target) {
  target.set(std::nullopt);
}

// Hands a copy of the record to `apply` when there is one, then closes the editor either way.
template <class T>
void apply_and_close(const std::shared_ptr<const std::function<void(const T&)>>& apply,
                     reactive::Signal<bool> open, const T& record) {
  if (apply && *apply) (*apply)(T(record));
  open.set(false);
}

}  // namespace vek::app::view_actions

namespace vek::app::key_stats {

// The enabled entries of the user's list that the catalogue knows, in the user's order,
// with the catalogue's labels.
std::vector<catalog::CatalogOption> selected_options(const std::vector<data::config::MetricPref>& prefs);

}  // namespace vek::app::key_stats
