/*
 * Loads the configuration layers and reads single settings out of them, with a default standing in
 * for a value that is missing or of the wrong type. Each load_ reader goes through load_or_empty
 * and so loads the folder again; a caller that needs several settings can load once and hand the
 * same layers to each reader. The set of problems already warned about is the only state kept
 * between calls.
 */
#include "app/logic/support/config/config.h"

#include <mutex>
#include <set>

#include "app/logic/support/config/log_target.h"
#include "core/config/readers.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::config {

core::config::LayeredConfig load_or_empty() { return load_or_empty(data::config::config_folder()); }

core::config::LayeredConfig load_or_empty(const std::filesystem::path& folder) {
  std::vector<std::string> problems;
  return load_or_empty(folder, problems);
}

core::config::LayeredConfig load_or_empty(const std::filesystem::path& folder,
                                          std::vector<std::string>& problems) {
  auto read = data::config::read_layers_each(folder);
  for (const std::string& problem : read.problems) {
    // The layers are read often; one warning per problem is enough.
    static std::mutex mu;
    static std::set<std::string> told;
    std::lock_guard lock(mu);
    // insert reports true only for a message not seen before. The whole message is the key, so a
    // second, different problem with the same file is still logged.
    if (told.insert(problem).second) vek::log::warn(kLogTarget, "configuration file not read: " + problem);
  }
  // Replaces what the caller's vector held, and includes problems whose warning was skipped as a
  // repeat.
  problems = std::move(read.problems);
  return std::move(read.layers);
}

core::Currency base_currency(const core::config::LayeredConfig& layers) {
  auto read = core::config::get_string(layers, "general.base_currency");
  const std::string* text = read.get();
  if (!text) return core::Currency::USD;
  return core::parse_currency(*text).value_or(core::Currency::USD);
}

std::string benchmark_symbol(const core::config::LayeredConfig& layers) {
  auto read = core::config::get_string(layers, "charts.benchmark_symbol");
  const std::string* text = read.get();
  if (!text) return "SPY";
  std::string_view trimmed = core::unicode::trim(*text);
  // A view into the string held by `read`, which must outlive it. " qqq " gives "QQQ", and text of
  // blanks alone falls back like a missing key.
  if (trimmed.empty()) return "SPY";
  return core::unicode::to_upper(trimmed);
}

core::Currency load_base_currency() { return base_currency(load_or_empty()); }

std::string load_benchmark_symbol() { return benchmark_symbol(load_or_empty()); }

bool switch_setting(const core::config::LayeredConfig& layers, SwitchKey key) {
  return core::config::get_bool(layers, key.key).value_or(key.fallback);
}

std::string export_default_directory(const core::config::LayeredConfig& layers) {
  return core::config::get_string(layers, kExportDirectoryKey).value_or(std::string());
}

}  // namespace vek::app::config
