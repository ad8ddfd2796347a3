#pragma once
// The holdings page as a saved view sees it: the displayed columns, the page state read
// as a saved-view spec, and a spec written back into the page.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/support/config/holdings_columns.h"
#include "app/logic/window/state/holdings_state.h"
#include "app/logic/window/state/preference_state.h"
#include "core/config/sections.h"
#include "core/saved_view.h"

namespace vek::app::holdings {

// The displayed columns: the configured ones that name a known column (the trend only
// while sparklines are on), the sticky ones first, each group in configured order.
std::vector<config::HoldingsColumn> holdings_column_order(const core::config::HoldingsConfig& holdings);
// Their ids, as a saved view stores them.
std::vector<std::string> holdings_column_ids(const core::config::HoldingsConfig& holdings);

// The "holdings" table of the configuration signal (tracked); its defaults when missing or
// invalid.
core::config::HoldingsConfig holdings_config(const state::PreferenceState& prefs);

// The page's current state, read with tracking. Weight texts are trimmed and parsed; a
// blank or unparsable one is no bound. The sort is present only when the table has one on
// a displayed column.
core::SavedViewSpec current_view_spec(const state::PreferenceState& prefs,
                                      const state::HoldingsState& holdings);

// Writes the saved view's filters and mode into the page; the sort only while the table has a
// sort state, and none when the view's column is not displayed. The columns stay configured.
void apply_view_spec(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                     const core::SavedViewSpec& spec);

// The spec a stored text holds; none when it is not TOML or not a spec.
std::optional<core::SavedViewSpec> parse_view_spec(const std::string& text);

// Selects the saved view `id` (any scope, the first one listed): its spec applied when it
// reads, the view made the selected one and the page not dirty. An unknown id changes
// nothing.
void apply_saved_view(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                      const std::string& id);

// Timer actions that act only while `id` is still the selected view: the one drops the
// selection, the other applies the view's filters again.
std::function<void()> deselect_view_if_current(const state::HoldingsState& holdings, std::string id);
std::function<void()> reapply_view_if_current(const state::PreferenceState& prefs,
                                              const state::HoldingsState& holdings, std::string id,
                                              core::SavedViewSpec spec);

}  // namespace vek::app::holdings
