/*
 * Turns configuration values and the search index's state into the switch values and texts that
 * two settings pages show. The functions keep no state between calls, so they can be called in any
 * order. A configuration read may hold no value, and the function that makes the read supplies the
 * fallback, so a missing key still gives the page something to show.
 */
#include "app/logic/pages/settings/pages.h"

#include <array>

#include "core/config/readers.h"
#include "data/dirs.h"
#include "data/held_folder.h"

namespace vek::app::settings {

namespace {
constexpr std::array<NotificationSwitch, 5> kSwitches = {{
    {"notifications.export", "Data export"},
    {"notifications.price_refresh", "Price refresh"},
    {"notifications.account_sync", "Account sync"},
    {"notifications.import", "Data import"},
    {"notifications.data_reset", "Data reset"},
}};

constexpr uint64_t kDefaultCacheSize = 200;
constexpr uint64_t kDefaultCacheTtl = 300;

// A read without a value becomes 0 first, so it and a configured 0 both end in the fallback: with
// 200 as fallback, 0 gives "200" and 50 gives "50".
std::string positive_or(const core::config::ConfigRead<uint64_t>& read, uint64_t fallback) {
  const uint64_t v = read.value_or(0);
  return std::to_string(v > 0 ? v : fallback);
}
}  // namespace

std::span<const NotificationSwitch> notification_switches() { return kSwitches; }

bool notification_switch_on(const core::config::LayeredConfig& layers, std::string_view key) {
  return core::config::get_bool(layers, key).value_or(true);
}

std::optional<std::filesystem::path> search_data_dir(const data::Env& env) {
  return data::paths::data_dir(env);
}

std::string index_location_text(bool has_index, const std::optional<std::filesystem::path>& data_dir) {
  if (!has_index) return "unavailable (no data directory)";
  if (!data_dir) return "auto";
  return data::held_folder::shown(*data_dir / "index");
}

std::string document_count_text(std::optional<uint64_t> committed) {
  if (!committed) return "\u2014";
  // Testing for 0 first keeps the unsigned subtraction from wrapping: 0 and 1 both give "0", 12
  // gives "11".
  return std::to_string(*committed > 0 ? *committed - 1 : 0);
}

std::string cache_size_text(const core::config::LayeredConfig& layers) {
  return positive_or(core::config::get_search_prefix_cache_size(layers), kDefaultCacheSize);
}

std::string cache_ttl_text(const core::config::LayeredConfig& layers) {
  return positive_or(core::config::get_u64(layers, kCacheTtlKey), kDefaultCacheTtl);
}

std::string section_placeholder_text(std::string_view label) {
  return "The " + std::string(label) + " settings are not available in this version yet.";
}

}  // namespace vek::app::settings
