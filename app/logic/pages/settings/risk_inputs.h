#pragma once
// The Performance and Allocation sections without a display: the keys, the texts their
// controls start from (fixed decimals, or the default where a key is missing or unreadable),
// the select choices and the page texts.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "core/config/config.h"

namespace vek::app::platform {
class Opener;
}  // namespace vek::app::platform

namespace vek::app::settings {

using components::SelectOption;

// ---- Performance ----
inline constexpr std::string_view kRiskFreeRateKey = "performance.risk_free_rate";
inline constexpr std::string_view kVarConfidenceKey = "performance.var_confidence";
inline constexpr std::string_view kSortinoTargetKey = "performance.sortino_target";

// The rate with 4 decimals (0 when missing or not a number), the Sortino target with 4 or
// empty.
std::string risk_free_rate_text(const core::config::LayeredConfig& layers);
std::string sortino_target_text(const core::config::LayeredConfig& layers);
// The confidence the risk figures compute with ("0.95" unset; a stored one held within
// 0.5..0.999), and the choices "0.90": "90%", "0.95": "95%", "0.99": "99%" with that one
// among them as "97.5%" when it is none of them.
std::string var_confidence_text(const core::config::LayeredConfig& layers);
std::vector<SelectOption> confidence_options(const core::config::LayeredConfig& layers);

inline constexpr std::string_view kRiskFreeNote =
    "Annual fraction used by Sharpe and Sortino (0.04 means 4%).";
inline constexpr std::string_view kConfidenceNote =
    "Confidence level for the VaR and CVaR KPIs. 99% looks further into the left tail than 95%, so it "
    "reports a larger potential loss.";
inline constexpr std::string_view kSortinoNote =
    "Annual target return for the Sortino ratio's downside deviation. Leave blank to use the risk-free rate "
    "above.";

// ---- Allocation ----
inline constexpr std::string_view kDefaultSchemeKey = "allocation.default_scheme";
inline constexpr std::string_view kExcludeCashKey = "ui.allocation_exclude_cash";
inline constexpr std::string_view kCenterSummaryKey = "allocation.center_summary";
inline constexpr std::string_view kDriftThresholdKey = "allocation.target_drift_threshold";
inline constexpr std::string_view kFilterPersistKey = "allocation.session_filter_persist";
inline constexpr std::string_view kFilterClearKey = "allocation.session_filter_clear_on_view_switch";

const std::vector<SelectOption>& scheme_options();
const std::vector<SelectOption>& center_summary_options();
std::vector<SelectOption> drift_threshold_options(const core::config::LayeredConfig& layers);

// The stored text, or the default when it is missing, unreadable or empty.
std::string scheme_text(const core::config::LayeredConfig& layers);
std::string center_summary_text(const core::config::LayeredConfig& layers);
// The threshold the drift banner compares with: "0.10" for a stored 0.1, so it matches its
// choice; "0.02" when missing or not a number; one that is no choice among the choices
// "1%", "2%", "5%", "10%" as its own ("3%").
std::string drift_threshold_text(const core::config::LayeredConfig& layers);
bool filter_persist_on(const core::config::LayeredConfig& layers);
bool filter_clear_on(const core::config::LayeredConfig& layers);

struct TargetClass {
  std::string_view id;
  std::string_view label;
  std::string key() const { return "allocation.targets." + std::string(id); }
};
const std::array<TargetClass, 5>& target_classes();
// The class's target with 2 decimals; empty when missing or not a number.
std::string target_text(const core::config::LayeredConfig& layers, const TargetClass& c);

// The configuration folder's classifications.toml; none when the folder is unknown.
std::optional<std::filesystem::path> classifications_path(
    const std::optional<std::filesystem::path>& config_dir);
// The path as shown, or "(config dir unavailable)".
std::string classifications_path_text(const std::optional<std::filesystem::path>& path);

// Reveals the file in the file manager (opens it when it is not a file) on a thread of its
// own; a failure is logged and raises "Couldn't open classifications.toml". Without a path
// nothing is handed to the opener: the line's "(config dir unavailable)" names no file.
void open_classifications_file(std::shared_ptr<platform::Opener> opener,
                               const std::optional<std::filesystem::path>& path, const std::string& shown);

inline constexpr std::string_view kTargetHint = "e.g. 0.60";

}  // namespace vek::app::settings
