#pragma once
// The window side of the configuration: the layers as start-up and the views load them,
// and the few settings read straight from them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/config.h"
#include "core/currency.h"

namespace vek::app::config {

// The merged layers of the configuration folder. A file that cannot be read (too large,
// bad TOML, unreadable) is an empty layer, warned about once per run as "configuration
// file not read: {}"; the other layers stand. Never fails.
core::config::LayeredConfig load_or_empty();
// The same for the layers of that folder.
core::config::LayeredConfig load_or_empty(const std::filesystem::path& folder);
// The same, with the messages of the files not read, in layer order.
core::config::LayeredConfig load_or_empty(const std::filesystem::path& folder,
                                          std::vector<std::string>& problems);

// `general.base_currency` as a currency code; USD when missing, not text or not a code.
core::Currency base_currency(const core::config::LayeredConfig& layers);

// `charts.benchmark_symbol` trimmed and upper-cased; "SPY" when missing, not text or empty.
std::string benchmark_symbol(const core::config::LayeredConfig& layers);

// The two readers after loading the configuration files afresh.
core::Currency load_base_currency();
std::string load_benchmark_symbol();

// A switch of the chart settings and its value when missing or not a boolean. The chart
// panes, new workspaces and Settings each read a switch through its one record, so a
// Settings row starts from what the chart draws.
struct SwitchKey {
  std::string_view key;
  bool fallback;
};
inline constexpr SwitchKey kShowGrid{"charts.show_grid", true};
inline constexpr SwitchKey kCrosshairSync{"charts.default_crosshair_sync", true};
inline constexpr SwitchKey kClipNonPositive{"charts.types.log_line.clip_non_positive", true};
inline constexpr SwitchKey kFibExtendToEnd{"charts.drawings.fib.extend_to_end", false};
bool switch_setting(const core::config::LayeredConfig& layers, SwitchKey key);

// The folder a workspace export or import starts in; empty when unset or not text.
inline constexpr std::string_view kExportDirectoryKey = "workspaces.export.default_directory";
std::string export_default_directory(const core::config::LayeredConfig& layers);

}  // namespace vek::app::config
