/*
 * Pairs each surface key with the signal and save callback that belong to it, using default_items
 * as the first test of the key.
 */
#include "app/logic/window/catalog/surface_lists.h"

#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::catalog {

std::optional<SurfaceItems> items_for_surface(const state::AppState& s, std::string_view key) {
  auto defaults = default_items(key);
  // An unknown key leaves here, before the shared state is touched.
  if (!defaults) return std::nullopt;
  const state::CallbackSlots& c = s.shared->callbacks;
  SurfaceItems out{std::move(*defaults), {}, {}};
  if (key == "security.header") {
    out.items = s.layout.security_header_stats;
    out.save = c.list_savers.save_security_header_stats;
  } else if (key == "overview.metrics") {
    out.items = s.layout.overview_metric_prefs;
    out.save = c.list_savers.save_overview_metric_prefs;
  } else if (key == "security.modules") {
    out.items = s.layout.security_modules;
    out.save = c.list_savers.save_security_modules;
  } else if (key == "tag_detail.modules") {
    out.items = s.layout.tag_detail_modules;
    out.save = c.jobs.preferences.save_tag_detail_modules;
  } else if (key == "performance.metrics") {
    out.items = s.layout.performance_metric_prefs;
    out.save = c.list_savers.save_performance_metric_prefs;
  } else {
    // Reached by a key that default_items knows and this chain does not, so a new surface needs a
    // branch in both places.
    return std::nullopt;
  }
  return out;
}

}  // namespace vek::app::catalog
