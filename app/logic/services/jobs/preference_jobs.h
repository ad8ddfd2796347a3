#pragma once
// Preference writes and the work a preference change starts: one settings row per save
// (a failure is only logged, the window keeps what it shows), forgetting the remembered
// import column maps, and the snapshot rebuilt for a new base currency.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/window/state/signals.h"
#include "core/currency.h"
#include "log/log.h"

namespace vek::app::jobs {

// A settings row and what its failure logs: `failure` followed by the error's text.
struct SettingWrite {
  std::string key;
  std::string value;
  std::string_view failure;
  log::Level level = log::Level::Error;
  std::string_view target = kLogTarget;
};

// The failure texts of the preference savers, each followed by the error.
inline constexpr std::string_view kOverviewMetricPrefsFailure = "metric prefs save failed: ";
inline constexpr std::string_view kPerformanceMetricPrefsFailure = "performance metric prefs save failed: ";
inline constexpr std::string_view kSecurityModulesFailure = "security module prefs save failed: ";
inline constexpr std::string_view kSecurityHeaderStatsFailure = "security header stat prefs save failed: ";
inline constexpr std::string_view kTagDetailModulesFailure = "tag detail module prefs save failed: ";
inline constexpr std::string_view kOverviewUiPrefFailure = "overview ui pref save failed: ";
inline constexpr std::string_view kResearchControlsFailure = "research controls save failed: ";
inline constexpr std::string_view kPerformanceUiPrefFailure = "performance ui pref save failed: ";
inline constexpr std::string_view kChartUiPrefFailure = "chart ui pref save failed: ";
inline constexpr std::string_view kAllocationUiPrefFailure = "allocation ui pref save failed: ";

// Writes the row; on failure logs the write's line and nothing else.
void ui_pref_save_job(const JobEnv& env, const SettingWrite& write);

// Deletes every remembered column map and says how many in a "Column mappings" toast.
void forget_column_mappings_job(const JobEnv& env);

// What the window shows while figures are worked out in a new base (the window's
// `recomputing_in`); only the window's thread reads or writes it.
using RecomputingSignal = state::Signal<std::optional<core::Currency>>;

// Rebuilds the snapshot over the configured benchmark and the new base currency and posts
// it; a failed rebuild (it logs and tells why) posts no snapshot, and ends the window's wait
// for one in that base when given the signal of the wait.
void base_currency_snapshot_job(const JobEnv& env, const services::SnapshotRebuild& rebuild,
                                core::Currency base,
                                std::optional<RecomputingSignal> recomputing = std::nullopt);

}  // namespace vek::app::jobs
