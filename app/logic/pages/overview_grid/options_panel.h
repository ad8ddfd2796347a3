#pragma once
// The widget options popover without a display: where its panel goes beside the pointer,
// when a measured height counts as a change, what it shows for a target, and what each
// option control reads, writes and looks like (selects, toggles, multiple choices, number
// and configuration fields, the metric chooser, the accounts and the symbols options).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/geometry.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::overview_grid {

using theme::StyleRecord;

// --- the popover ----------------------------------------------------------------------

inline constexpr double kOptionsPanelWidth = 300;
inline constexpr int32_t kOptionsPanelZ = 90;

// The panel's place in the page: left of the pointer (its right edge there), at the
// pointer's height, kept 10 px inside the page; `max_height` caps it at the page less 20
// (never below 120).
struct OptionsPlacement {
  double left = 0;
  double top = 0;
  double max_height = 0;
  friend bool operator==(const OptionsPlacement&, const OptionsPlacement&) = default;
};
// `at` is the target's window point, `origin` and `size` the page's; `measured` the
// panel's last measured height (0 before the first measurement).
OptionsPlacement options_popover_placement(state::WindowPoint at, Point origin, Point size, double measured);

// A resize of the panel to `top` .. `bottom`: the height is stored when it moved by more
// than half a pixel; true when stored.
bool track_popover_height(reactive::Signal<double> height, double top, double bottom);

// What the popover shows for the target: a copy of the first widget with its id and its
// catalog kind. None for no target, a widget no longer in the layout or an unknown kind.
// Reads the layout without subscribing.
struct OptionsPopoverContent {
  data::config::WidgetPref widget;
  const catalog::CardSpec* card = nullptr;
};
std::optional<OptionsPopoverContent> options_popover_content(
    const state::AppState& s, const std::optional<state::WidgetOptionsTarget>& target);
// "Risk & ratios options": the kind's title and " options".
std::string options_popover_title(const catalog::CardSpec& card);

// The panel at its place: 300 wide, the cap, 1 px BorderDefault (read straight from the
// theme's colours), radius 9, BgElevated.
StyleRecord options_popover_style(const OptionsPlacement& placement);
// 11 (fixed), strong, secondary; 13 × 7 padding and a BorderSubtle rule below.
StyleRecord options_title_style();
// The controls' column: gaps 2, 5 above and below.
StyleRecord options_column_style();

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid::options {

// --- reading an option ----------------------------------------------------------------

// A Toggle is on only for a JSON true; the string "true", a number or no value read off.
bool toggle_value(const WidgetOptions& options, std::string_view key);
// The (value, label) choices of a Select, MultiSelect or ConfigSelect, in catalog order.
std::vector<components::SelectOption> select_choices(const catalog::CardOptionSpec& spec);
// The choices of a configuration-backed select: a numeric one also lists the number in
// effect as its own choice ("97%") when it is none of them, so the control shows what the
// card computes with (the VaR confidence as the risk figures hold it within 0.5..0.999).
std::vector<components::SelectOption> config_select_choices(const core::config::LayeredConfig& config,
                                                            const catalog::CardOptionSpec& spec);
// The current choice of a configuration-backed select: a numeric one is the value of the
// choice for the number in effect (the stored one, else the option's own); a text one is the
// stored text, whatever it is; the first choice otherwise (missing or unreadable setting),
// empty without choices.
std::string config_choice_value(const core::config::LayeredConfig& config,
                                const catalog::CardOptionSpec& spec);

// A configuration-backed select as its row builds it.
struct ConfigChoiceField {
  std::string key;  // the dotted configuration key
  bool numeric = false;
  reactive::Signal<std::string> value;                   // the select's
  reactive::Signal<core::config::LayeredConfig> config;  // the window's; reloaded after a write
  std::filesystem::path folder;                          // empty: the run's configuration folder
  // Runs the file's write away from the window's thread, after the writes posted before it;
  // empty: at once.
  std::function<void(std::function<void()>)> post = nullptr;
};
// A row chosen: the select shows it; it goes into the window's configuration at once (as a
// float when numeric, and then only when it reads as a finite number) and is written to
// user.toml where the field posts it. A failed write is logged and raises "Couldn't save
// setting"; the select and the run keep the choice.
void write_config_choice(const ConfigChoiceField& field, const std::string& chosen);

// --- the metric chooser ---------------------------------------------------------------

inline constexpr std::string_view kMetricSearchPlaceholder = "Search metrics...";
inline constexpr double kMetricListHeight = 420;
inline constexpr double kSelectMinWidth = 274;
// The 26 overview metrics, in catalog order.
std::vector<components::SelectOption> metric_chooser_options();
// The trigger's text: the metric's label, else the stored id itself (nothing for none).
std::string metric_trigger_text(std::string_view metric);

// --- the accounts option --------------------------------------------------------------

inline constexpr std::string_view kAllAccounts = "All accounts";
// Every account of the portfolio as (id, display name), in the portfolio's order: the
// accounts the window's snapshot names, else the stored accounts named by their display
// rules (the window fills only the snapshot).
std::vector<components::SelectOption> account_choices(const state::PortfolioSnapshot& snapshot,
                                                      const std::vector<core::Account>& accounts);

// --- the symbols option ---------------------------------------------------------------

// A symbol search hit as the option shows it.
struct SymbolHit {
  std::string symbol;
  std::string name;
  std::optional<std::string> subtext;
  friend bool operator==(const SymbolHit&, const SymbolHit&) = default;
};
inline constexpr size_t kMaxSymbolHits = 8;
inline constexpr size_t kShownSymbolHits = 6;
inline constexpr std::string_view kSymbolPlaceholder = "Add symbol or name";
inline constexpr std::string_view kNoSymbolMatches = "No matches. Press Enter to add it as typed.";
inline constexpr std::string_view kSuggestionsCaption = "Suggestions";

// The hits for the query, as a signal kept by the calling scope: at most eight, none for a
// blank query. Answered from the symbols the window knows (ticker prefixes first, then
// names holding the text, each symbol once) until the shared symbol search serves it.
reactive::Signal<std::vector<SymbolHit>> symbol_hits(const state::AppState& s,
                                                     reactive::Signal<std::string> query);
// The symbols the window knows with their names: the snapshot's positions, then the
// stored securities.
std::vector<SymbolHit> known_symbols(const state::PortfolioSnapshot& snapshot,
                                     const std::vector<core::Security>& securities);
// The same from the window state, read with tracking.
std::vector<SymbolHit> known_symbols(const state::AppState& s);
// The rule above over known symbols, for a query as typed.
std::vector<SymbolHit> known_symbol_hits(const std::vector<SymbolHit>& known, std::string_view query);
std::vector<std::string> hit_symbols(const std::vector<SymbolHit>& hits);

// What the results area shows: nothing for a blank query, the no-matches line without
// hits, else the first six hits.
enum class SymbolResults : uint8_t { Nothing, NoMatches, Rows };
SymbolResults symbol_results(std::string_view query, size_t hit_count);

// The chips offered while the query is blank: the fixed list, less the symbols chosen.
struct SymbolSuggestion {
  std::string_view symbol;
  std::string_view label;
};
std::vector<SymbolSuggestion> symbol_suggestions(std::string_view query,
                                                 const std::vector<std::string>& chosen);

// The name a chosen row shows: the known symbol's name (exact), else empty.
using SymbolNames = std::map<std::string, std::string, std::less<>>;
SymbolNames symbol_names(const std::vector<SymbolHit>& known);
std::string symbol_name_text(const SymbolNames& names, std::string_view symbol);

// --- looks of the controls ------------------------------------------------------------

// A control's block: full width, gaps `gap`, 13 × 6 padding.
StyleRecord option_block_style(double gap);
// The Toggle's row: full width, centred, 13 × 6 padding.
StyleRecord toggle_row_style();
StyleRecord full_width_style();
// A row of a multiple choice or the accounts list: gaps 6, 3 above and below, radius 5,
// the pointing hand, BgSelected on hover.
StyleRecord multi_select_row_style();
// 14 wide, never shrunk, 10, accent.
StyleRecord check_mark_style();
// 12, primary.
StyleRecord choice_label_style();
// 10, strong, tertiary, 13 at the sides, 10 above, 2 below.
StyleRecord heading_style();
// The number field and the symbol input: BgSurface, 1 px BorderDefault, radius 5,
// BorderFocus while focused.
StyleRecord number_input_style();
StyleRecord symbol_input_style();
// The metric chooser's trigger: the outline button at least 274 wide.
StyleRecord metric_trigger_style();
// The symbol search hits: the row (BgSelected while highlighted), its symbol (monospace
// 11, 64 wide), name (11, secondary, ellipsis) and subtext (9, tertiary).
StyleRecord hit_row_style(bool highlighted);
StyleRecord hit_symbol_style();
StyleRecord hit_name_style();
StyleRecord hit_subtext_style();
StyleRecord no_matches_style();
// A chosen symbol's row: gaps 6, padding 2; its symbol (monospace 11.5, primary straight
// from the theme's colours), name (10, tertiary, ellipsis) and the remove "×" (11,
// tertiary, negative on hover).
StyleRecord chosen_row_style();
StyleRecord chosen_symbol_style();
StyleRecord chosen_name_style();
StyleRecord remove_symbol_style();

}  // namespace vek::app::overview_grid::options
