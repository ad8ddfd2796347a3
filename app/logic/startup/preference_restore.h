#pragma once
// The window's preferences as a run starts with them: the ui, palette, sidebar, search,
// motion and allocation tables of the configuration with the persisted theme and the
// desktop's reduce-motion flag, and the lists, layouts, flags and research controls kept
// in the settings table. Nothing here fails: what is missing or does not read leaves the
// window state's default, silently (only an unknown theme is logged).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"
#include "core/theme/theme.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::app::startup {

// The configuration's preference tables into their signals; `themes` is the list the
// persisted `ui.theme` is looked up in (built-in themes first).
void apply_preference_records(const state::AppState& s, const core::config::LayeredConfig& layers,
                              std::vector<core::theme::Theme> themes);

// "<dimension>|<value>[|<label>]" with one of the six dimension names and a value; the
// label is "Filtered" when absent. None for anything else.
std::optional<state::SessionFilter> parse_session_filter(std::string_view text);

// The research controls of "security.module_state" applied to the layout signals. A text
// that does not read as the record (a repeated field included) applies the record's
// defaults, which clears the remembered peer sets.
void apply_research_controls(const state::LayoutState& layout, std::string_view text);

// Index of "movers", "flows", "trades" or "dividends"; none for any other text.
std::optional<uint32_t> performance_widget_index(std::string_view text);

// The widget timeframes of "performance.widget_timeframes": a JSON object of texts by
// widget name, where a widget missing or naming no timeframe (exact case) keeps its
// default and other keys are ignored. None when the text is not such an object (a value
// that is not a text included).
std::optional<std::array<std::string, 4>> performance_widget_timeframes(std::string_view text);

// Reads the settings-table preferences and the window's own flags in one round on the
// runtime (blocking the calling thread, which must not be one of its workers) into the
// window state, then installs the research controls' write-back, which writes only a
// changed record.
void restore_settings_preferences(const state::AppState& s, const data::RuntimeHandle& runtime,
                                  const data::SqliteRepository& repo);

}  // namespace vek::app::startup
