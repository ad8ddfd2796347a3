#pragma once
// The window state of the customisable lists and the research controls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/state/shared_records.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/time_range.h"
#include "data/config/pref_lists.h"

namespace vek::app::state {

// The customisable lists and the security page's research controls.
struct LayoutState {
  Signal<std::vector<data::config::MetricPref>> overview_metric_prefs;
  Signal<std::vector<data::config::MetricPref>> performance_metric_prefs;
  Signal<std::vector<data::config::MetricPref>> security_modules;
  Signal<bool> header_stats_minimized;
  Signal<std::vector<data::config::MetricPref>> security_header_stats;
  Signal<uint8_t> security_price_range;
  Signal<uint8_t> security_statement_freq;
  Signal<std::vector<std::string>> financials_metrics;
  Signal<std::string> valuation_multiple;
  Signal<std::map<std::string, PeerSetChoice>> peer_sets;  // by upper-cased ticker
  Signal<std::string> scatter_x;                           // scatter metric keys
  Signal<std::string> scatter_y;
  Signal<std::vector<data::config::MetricPref>> tag_detail_modules;
  Signal<bool> performance_metrics_minimized;
  Signal<bool> performance_widgets_visible;
  Signal<uint32_t> performance_widget_selected;
  // One timeframe name per widget, in widget order (movers, flows, trades, dividends).
  Signal<std::array<std::string, 4>> performance_widget_timeframes;
  Signal<bool> performance_trades_chart;
  // The allocation page's chart kinds, asset classes and sectors (0 donut, 1 bar, 2 treemap).
  Signal<size_t> allocation_chart_kind;
  Signal<size_t> allocation_sector_chart_kind;
  Signal<std::vector<data::config::WidgetPref>> overview_layout;
  Signal<std::string> overview_preset;
  Signal<bool> customize_hint_seen;
  Signal<bool> widget_gallery_open;  // the overview's widget gallery is shown
  Signal<bool> customize_overview;   // the overview is in its customising mode
  Signal<std::optional<WidgetOptionsTarget>> widget_options_target;  // none: no options popover
  Signal<bool> metric_chooser_open;                                  // the overview's metric chooser is shown
  // A range an outside request (an agent's) asks the performance page to show: the page
  // applies it once, when it is shown or as it opens, and clears it.
  Signal<std::optional<core::TimeRange>> performance_range_request;
  // The security page's price chart range; kept while the window lives, never saved.
  Signal<DrawerRange> security_chart_range;
};

}  // namespace vek::app::state
