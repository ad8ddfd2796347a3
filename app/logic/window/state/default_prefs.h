#pragma once
// The built-in order and folding of the window's customisable lists (KPI strip,
// performance panel, security header and modules, tag detail modules, overview layouts),
// the two rules that merge a saved list with the registered one, small helpers the pages
// use beside them, and the readers that turn the holdings settings' defaults into the
// page's values. Every list is a fresh one the caller owns.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/window/state/records.h"
#include "core/json.h"
#include "core/lots.h"
#include "data/config/pref_lists.h"

namespace vek::app::window {

std::vector<data::config::MetricPref> default_overview_metric_prefs();     // 26, four shown
std::vector<data::config::MetricPref> default_performance_metric_prefs();  // 19, six shown
std::vector<data::config::MetricPref> default_security_header_stats();     // 17, four shown
std::vector<data::config::MetricPref> default_security_modules();          // 13, five folded
std::vector<data::config::MetricPref> default_tag_detail_modules();        // 9

// "Research" and "Focus" (exact) have layouts of their own; any other name gives the
// default layout.
std::vector<data::config::WidgetPref> default_overview_layout(std::string_view preset);

// A visible widget; a later option of the same name replaces an earlier one.
data::config::WidgetPref widget_pref(
    std::string_view id, std::string_view kind, data::config::WidgetSize size,
    std::span<const std::pair<std::string_view, core::json::Value>> options = {});

// The performance widgets' timeframes in widget order: "1M", "YTD", "3M", "1Y".
std::array<std::string, 4> default_performance_widget_timeframes();

// "revenue", "net_income", "eps_diluted".
std::vector<std::string> default_financials_metrics();

// The saved entries that are still registered, in saved order with their own flags
// (repeats kept), then the registered ones the saved list lacks, hidden and with their
// registered folding. When no saved entry survives, the registered list as it is. An
// empty registered list gives an empty list.
std::vector<data::config::MetricPref> reconcile_metric_prefs(
    std::span<const data::config::MetricPref> saved, std::span<const data::config::MetricPref> registered);
// The same, except that a module new to the saved list keeps both registered flags.
std::vector<data::config::MetricPref> reconcile_module_prefs(
    std::span<const data::config::MetricPref> saved, std::span<const data::config::MetricPref> registered);

// (symbol, name) of each symbol's first row with a name; rows without a name are skipped
// and take nothing.
std::vector<std::pair<std::string, std::string>> unique_symbol_names(std::span<const state::HoldingRow> rows);

using StringListMap = std::unordered_map<std::string, std::vector<std::string>>;

// "all" in any letter case or a blank value: every item (the empty list); else the
// trimmed value alone.
std::vector<std::string> parse_filter_value(std::string_view text);
// The weight filter's text: the shortest decimal form above 0 (2.5, 5), else empty.
std::string min_weight_text(double threshold_pct);
// ASCII case ignored: "lifo", "specific_id" or "specificid"; anything else is FIFO.
core::LotMethod parse_lot_method(std::string_view text);

using DrawerRange = state::DrawerRange;
// ASCII case ignored: "5Y", "MAX"; anything else is one year.
DrawerRange parse_drawer_range(std::string_view text);

}  // namespace vek::app::window
