#pragma once
// The window's list behind each of the five customisable surfaces, with its default and
// the callback that persists it.

#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/window/state/signals.h"
#include "data/config/pref_lists.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::catalog {

struct SurfaceItems {
  std::vector<data::config::MetricPref> defaults;
  state::Signal<std::vector<data::config::MetricPref>> items;
  state::Slot<void(const std::vector<data::config::MetricPref>&)> save;  // empty: memory only
};

// "security.header", "overview.metrics", "security.modules", "tag_detail.modules" and
// "performance.metrics", matched exactly; none for any other key.
std::optional<SurfaceItems> items_for_surface(const state::AppState& s, std::string_view key);

}  // namespace vek::app::catalog
