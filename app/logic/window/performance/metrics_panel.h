#pragma once
// The nineteen return and risk metrics of a performance window as the pages show them: an
// id, a label, a text read from the metrics signal (money in the currency the figures are in, masked
// while amounts are hidden) and, for the ten signed ones, a gain flag. The overview's
// metric catalogue adds sixteen of them to its own list.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/performance/series.h"
#include "core/config/config.h"
#include "core/money_fmt.h"
#include "data/config/pref_lists.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

// One metric as a page shows it. The sources read signals, so a view that calls them inside
// a binding follows the value; copies share them.
struct MetricEntry {
  std::string_view id;
  std::string_view label;
  std::shared_ptr<const std::function<std::string()>> value;
  // Present for signed values: true draws a gain, false a loss.
  std::shared_ptr<const std::function<bool()>> sign;
  // A caption that follows the figures (VaR's confidence); `label` when absent.
  std::shared_ptr<const std::function<std::string()>> caption;
  // A line the tile's tooltip reads as it opens (what a count counts); none when absent.
  std::shared_ptr<const std::function<std::string()>> hint;
};

// The places of every return, drawdown and risk percent on the tiles that show them side by
// side (this page's, the overview's metric, performance and risk tiles), the agent's too.
inline constexpr uint32_t kReturnPlaces = core::money_fmt::kReturnPlaces;

// The texts of one figure; "—" when absent or not finite.
std::string signed_percent_text(std::optional<double> fraction);  // "+5.2%", "-3.1%"
// The maximum drawdown, kept in percent: "-1.3%"; never a "+", and a fall too small to
// show reads "0.0%".
std::string drawdown_percent_text(std::optional<double> percent);
std::string percent_text(std::optional<double> fraction);  // "18.3%"
std::string ratio_text(std::optional<double> value);       // "1.23"
// The confidence as a percent in its shortest form: a fraction (at most 1) is scaled, a
// percent kept; 0.95 and 95 both give "95", 0.995 gives "99.5".
std::string confidence_percent_text(double confidence);
// The caption a page shows: "VaR (99%, 1d)" at a confidence of 0.99.
std::string metric_label(const MetricEntry& entry);

// The nineteen in definition order: total_return, annualized, xirr, max_drawdown,
// volatility, net_contributions, market_gain, dividends, alpha, sharpe, sortino, beta,
// info_ratio, var_95, cvar_95, calmar, period_change, start_value, end_value. The gain
// flags are signals kept in step with the metrics by one effect of the current scope;
// true while a value is absent or not negative.
std::vector<MetricEntry> return_metrics_panel(reactive::Signal<PerformanceMetrics> metrics);

// The catalogue entries of the shown prefs, in the prefs' order: hidden prefs and ids the
// catalogue lacks are skipped, repeats kept; of two entries with one id the later wins.
std::vector<MetricEntry> visible_metric_entries(const std::vector<MetricEntry>& catalog,
                                                const std::vector<data::config::MetricPref>& prefs);
// The entries of the shown preferences, in preference order; ids none of them has are
// skipped. Reads the list tracked, so a keyed list over it follows every change.
std::vector<MetricEntry> visible_metrics(const reactive::Signal<std::vector<data::config::MetricPref>>& prefs,
                                         const std::vector<MetricEntry>& entries);

}  // namespace vek::app::performance
