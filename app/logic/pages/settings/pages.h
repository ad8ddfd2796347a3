#pragma once
// What the Notifications and Search pages of the settings window show: the five switches
// that mute success notices, where the search index lives and how many documents it holds,
// and the two settings of the search results cache.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/config/config.h"
#include "data/env.h"

namespace vek::app::settings {

struct NotificationSwitch {
  std::string_view key;
  std::string_view label;
};
// "Data export", "Price refresh", "Account sync", "Data import", "Data reset".
std::span<const NotificationSwitch> notification_switches();
// The switch's value: the key's boolean, on when it is missing or not a boolean.
bool notification_switch_on(const core::config::LayeredConfig& layers, std::string_view key);

inline constexpr std::string_view kNotificationsNote =
    "Failures always raise a toast. These toggles only suppress success notifications for the listed "
    "operations.";

// The folder the index lives under: the run's data folder (data::paths::data_dir), reached
// through the folder the run holds, so it is the one the index is in wherever it was moved.
std::optional<std::filesystem::path> search_data_dir(const data::Env& env = data::Env::process());
// With an index: the data folder's `index` where a person finds it, or "auto" without a data
// folder; without one: "unavailable (no data directory)".
std::string index_location_text(bool has_index, const std::optional<std::filesystem::path>& data_dir);
// The documents less the schema marker, never below 0; "—" without an index.
std::string document_count_text(std::optional<uint64_t> committed);

inline constexpr std::string_view kCacheSizeKey = "search.prefix_cache_size";
inline constexpr std::string_view kCacheTtlKey = "search.prefix_cache_ttl_sec";
// A positive configured value as its decimal text, else the default's.
std::string cache_size_text(const core::config::LayeredConfig& layers);
std::string cache_ttl_text(const core::config::LayeredConfig& layers);

inline constexpr std::string_view kIndexDescription =
    "The on-disk index powers local-first symbol lookups. Rebuilding wipes and repopulates it from your "
    "current securities and accounts; useful after a schema change or a corrupted segment.";

// The page of a section that has none yet.
std::string section_placeholder_text(std::string_view label);

}  // namespace vek::app::settings
