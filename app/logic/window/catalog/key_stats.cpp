/*
 * Joins the preference list to the catalogue with one search per visible entry, so an id that the
 * list repeats is returned each time.
 */
#include "app/logic/window/catalog/key_stats.h"

#include <algorithm>

namespace vek::app::key_stats {

std::vector<catalog::CatalogOption> selected_options(const std::vector<data::config::MetricPref>& prefs) {
  // Kept in a local because each call builds a new list.
  const catalog::CatalogSurface catalog = catalog::key_stat_options();
  std::vector<catalog::CatalogOption> out;
  for (const data::config::MetricPref& pref : prefs) {
    if (!pref.visible) continue;
    auto it = std::find_if(catalog.items.begin(), catalog.items.end(),
                           [&](const catalog::CatalogOption& o) { return o.id == pref.id; });
    if (it != catalog.items.end()) out.push_back(*it);
  }
  return out;
}

}  // namespace vek::app::key_stats
