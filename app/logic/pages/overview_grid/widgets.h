#pragma once
// What the overview page and its widgets do and show beside the widget list's operations:
// opening a security from a row, option writes and preset choices on the next turn, the
// customize hint's dismissal, the layout view's derived symbols and history stamps, and
// the widgets' computed labels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/state/app_state.h"
#include "core/chart/time_range.h"
#include "core/config/config.h"
#include "core/json.h"
#include "core/theme/token.h"

namespace vek::app::overview_grid {

// Opens the security page for a symbol a widget shows: trimmed and upper-cased (ASCII);
// a blank symbol or the "—" placeholder opens nothing. A known security (ticker equal
// with ASCII case folded) gives its stored name, else `fallback_name` is shown. The
// page's back action leads to the Overview, the page left.
void open_security_from_widget(const state::AppState& s, std::string_view symbol,
                               std::string_view fallback_name);

// Stores one option of a widget on the next turn, after the handler that asked has
// returned; a widget removed meanwhile gets nothing, and the layout is saved either way.
void set_widget_option_later(const state::AppState& s, const Deferral& later, std::string id, std::string key,
                             core::json::Value value);

// The preset switcher: the choice is set and saved under "overview.preset" at once, the
// preset applied on the next turn.
void on_preset_click(const state::AppState& s, const Deferral& later, const std::string& name);

// The gear's outline, 24 × 24 strokes of 1.8 in currentColor with round caps and joins.
std::string_view gear_icon_svg();
// The gear's click: the widget's options show below the button, hung from its right edge
// 6 below its bottom edge (window coordinates, read at the click), replacing any other
// widget's options. Nothing is closed here.
void open_widget_options(const state::AppState& s, std::string widget_id, double button_right,
                         double button_bottom);

// The grid's "Widget options" menu entry: on the next turn, the widget's options show at
// the menu's point.
void widget_options_deferred(const state::AppState& s, const Deferral& later, std::string widget_id, double x,
                             double y);
// A row of the grid's metric menu: on the next turn the metric is shown or hidden (and the
// strip saved), then the menu is built again by `rebuild_menu`.
void metric_toggle_deferred(const state::AppState& s, const Deferral& later, std::string metric_id,
                            std::function<void()> rebuild_menu);

// The customize hint's "Dismiss": seen from now on, and "customize.hint_seen" saved as
// "true" when the window has an overview setting saver.
void dismiss_customize_hint(const state::AppState& s);

// The texts of the "symbols" arrays of the visible "market" widgets, in layout order, as
// written (other elements skipped, repeats kept).
std::vector<std::string> market_widget_symbols(const std::vector<data::config::WidgetPref>& layout);
// The same, reading the layout with tracking.
std::vector<std::string> market_widget_symbols(state::Signal<std::vector<data::config::WidgetPref>> layout);

// The symbols of the portfolio's positions, ASCII upper-cased, each once (sorted); value-only
// positions have none.
std::vector<std::string> held_symbols(const state::PortfolioSnapshot& snapshot);
// Stores the list when it differs from the one held (length or any element), so readers
// hear only of a real change; true when stored.
bool store_if_changed(state::Signal<std::vector<std::string>> target, std::vector<std::string> next);

// Stamps of the three history entries the performance widgets draw: the portfolio's
// total, its investment line and the benchmark's; none where the cache has no entry.
struct HistoryStamps {
  std::optional<uint64_t> total;
  std::optional<uint64_t> investment;
  std::optional<uint64_t> benchmark;
  friend bool operator==(const HistoryStamps&, const HistoryStamps&) = default;
};
// Changes whenever the entry's points or bars change.
uint64_t series_stamp(const state::CachedSeries& series);
// The stamps made so far, by entry: an entry is never changed once published, so a cache
// that replaced other entries is stamped without reading these again. It holds the entries
// it stamped, so a new entry never takes the address of one it knows.
struct StampMemo {
  std::map<state::SeriesKey, std::pair<state::SeriesEntry, uint64_t>> by_key;
};
// The benchmark's entry is the one its history is stored under (the symbol trimmed and
// upper-cased between "__benchmark_" and "__").
HistoryStamps history_stamps(const state::SeriesCache& cache, std::string_view benchmark,
                             StampMemo* memo = nullptr);
// The same over the window's cache and the benchmark of its portfolio history, both read
// with tracking.
HistoryStamps history_stamps(const state::AppState& s, StampMemo* memo = nullptr);

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid::widgets {

// "vs SPY · 1 year · rf 4.00%": the benchmark (trimmed; "benchmark" when blank), the
// period label, and the configured risk-free rate in percent.
std::string risk_subtitle(std::string_view benchmark, std::string_view period,
                          const core::config::LayeredConfig& config);
// The same for the benchmark the portfolio's figures use, reading the snapshot and the
// configuration with tracking.
std::string risk_subtitle(const state::AppState& s, std::string_view period);

// The performance widget's four summary tiles.
enum class StatTile : uint8_t { Period, Annualized, MoneyWeighted, MaxDrawdown };
// "TIME-WEIGHTED", "ANNUALIZED", "MONEY-WEIGHTED", "MAX DRAWDOWN", as the Performance page's
// metrics name them.
std::string_view stat_tile_label(StatTile tile);
// The label with the range the card reads ("ANNUALIZED · 1Y"): the header's figures beside
// it are the whole history's.
std::string stat_tile_caption(StatTile tile, core::TimeRange range);

struct StatTileValue {
  std::string text;
  core::theme::ThemeToken color = core::theme::ThemeToken::TextTertiary;
  friend bool operator==(const StatTileValue&, const StatTileValue&) = default;
};
// Returns are fractions shown × 100, at the one place of every return and drawdown tile
// ("+12.3%"); the maximum drawdown is stored in percent and shown as it is, never with "+".
// A figure that reads 0.0% has no sign; figures take the gain, loss or neutral colour by
// the sign shown. An absent (or not finite) figure is "—" in the tertiary colour. The
// money-weighted return arrives as its decimal's double.
StatTileValue stat_tile_value(StatTile tile, std::optional<double> value);

// Under a return chart: "Return excludes 1 snapshot account", "… 2 snapshot accounts";
// empty while values are shown or no account is left out.
std::string snapshot_exclusion_note(bool returns_shown, size_t snapshot_accounts);

struct BodySize {
  double width = 0;
  double height = 0;
  friend bool operator==(const BodySize&, const BodySize&) = default;
};
// A widget body's laid-out size: stored (and its readers told) when both sides are
// positive and one moved by more than half a pixel; true when stored.
bool track_body_size(state::Signal<BodySize> stored, double width, double height);

// The allocation body's size step: the bucket of the size held (read with tracking),
// written only when it differs, so readers hear only of a 4-pixel step crossed; true when
// written.
bool size_bucket_effect(state::Signal<BodySize> size, state::Signal<SizeBucket> bucket);

}  // namespace vek::app::overview_grid::widgets
