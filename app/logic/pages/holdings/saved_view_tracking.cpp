#include "app/logic/pages/holdings/saved_view_tracking.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/logic/pages/holdings/view_spec.h"
#include "core/config/config.h"
#include "core/config/sections.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

namespace {
std::optional<core::SavedViewSpec> saved_spec(const std::vector<state::SavedViewRow>& rows,
                                              const std::string& id) {
  auto row = std::find_if(rows.begin(), rows.end(), [&](const state::SavedViewRow& r) { return r.id == id; });
  if (row == rows.end()) return std::nullopt;
  return holdings::parse_view_spec(row->spec);
}

// Whether the page's sort differs from the saved one. A saved sort on a hidden column
// cannot be shown, and neither can any sort before the table has its sort state (the view
// is applied again when that state appears), so neither counts as different.
bool sort_mismatch(const core::SavedViewSpec& saved, const core::SavedViewSpec& page,
                   const std::vector<std::string>& displayed, bool sort_state) {
  if (!sort_state) return false;
  if (!saved.sort) return page.sort.has_value();
  if (std::find(displayed.begin(), displayed.end(), saved.sort->col_id) == displayed.end()) return false;
  return !page.sort || page.sort->desc != saved.sort->desc || page.sort->col_id != saved.sort->col_id;
}
}  // namespace

void install_saved_view_tracking_effect(const state::PreferenceState& prefs,
                                        const state::HoldingsState& holdings,
                                        std::shared_ptr<animation::Scheduler> scheduler) {
  // Whether the table had a sort state at the last run; unknown before the first.
  auto sort_state_before = std::make_shared<std::optional<bool>>();
  reactive::create_effect([prefs, holdings, scheduler, sort_state_before] {
    const core::SavedViewSpec page = holdings::current_view_spec(prefs, holdings);
    const bool sort_state_now = holdings.sort_state.get().has_value();
    const bool sort_state_appeared = sort_state_now && *sort_state_before != std::optional<bool>(true);
    *sort_state_before = sort_state_now;

    bool filters_active = !(page.filters == core::HoldingsFilters{});
    const auto active = holdings.active_saved_view.get();
    // A view that is gone or cannot be read counts as none active; it is not dropped.
    const auto saved = active ? holdings.saved_views.with([&](const std::vector<state::SavedViewRow>& rows) {
      return saved_spec(rows, *active);
    })
                              : std::nullopt;
    if (saved) {
      const auto displayed = holdings::holdings_column_ids(holdings::holdings_config(prefs));
      const bool mismatch = sort_mismatch(*saved, page, displayed, sort_state_now);
      const bool same = saved->filters == page.filters && saved->view_mode == page.view_mode;
      if (!same || mismatch) {
        std::function<void()> action =
            same && sort_state_appeared ? holdings::reapply_view_if_current(prefs, holdings, *active, *saved)
                                        : holdings::deselect_view_if_current(holdings, *active);
        if (scheduler) scheduler->schedule_once(std::chrono::milliseconds(0), std::move(action));
      }
      filters_active = false;
    }
    if (holdings.filters_active.get_untracked() != filters_active)
      holdings.filters_active.set(filters_active);
  });
}

void install_saved_view_recall_effect(const state::PreferenceState& prefs,
                                      const state::HoldingsState& holdings) {
  auto applied = std::make_shared<bool>(false);
  // Applied directly: the saved views are loaded before the window's services (among them
  // the apply callback) are installed.
  reactive::create_effect([prefs, holdings, applied] {
    const auto rows = holdings.saved_views.get();
    if (*applied) return;
    for (const state::SavedViewRow& row : rows) {
      if (!row.starred || row.scope != "holdings") continue;
      // A view that cannot be applied still counts as recalled.
      *applied = true;
      reactive::untrack([&] { apply_saved_view(prefs, holdings, row.id); });
      return;
    }
  });
}

void install_saved_view_effects(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                                std::shared_ptr<animation::Scheduler> scheduler) {
  const bool recall = prefs.config.with_untracked([](const core::config::LayeredConfig& layers) {
    return core::config::get_holdings(layers).value_or({}).saved_views.recall_default_on_start;
  });
  if (recall) install_saved_view_recall_effect(prefs, holdings);
  install_saved_view_tracking_effect(prefs, holdings, std::move(scheduler));
}

}  // namespace vek::app::holdings
