/*
 * Reads the "performance" value from the merged configuration layers, as an array or a table, and
 * turns it into bounded risk settings; nothing is kept between calls.
 */
#include "app/logic/window/performance/settings.h"

#include <algorithm>

#include "core/config/readers.h"

namespace vek::app::performance {

namespace {
// The sequence form: the fields in declaration order, missing trailing ones defaulted.
std::optional<core::config::PerformanceConfig> from_array(const core::config::ConfigArray& items) {
  // An empty array passes and keeps the defaults; a fourth item rejects the whole array.
  if (items.size() > 3) return std::nullopt;
  core::config::PerformanceConfig c;
  for (size_t i = 0; i < items.size(); ++i) {
    auto number = core::config::to_f64(items[i]);
    // One item that does not convert discards those already read, so the caller gets full
    // defaults, not a half-read record.
    if (!number) return std::nullopt;
    if (i == 0) c.risk_free_rate = *number;
    if (i == 1) c.var_confidence = *number;
    if (i == 2) c.sortino_target = *number;
  }
  return c;
}
}  // namespace

core::config::PerformanceConfig performance_config(const core::config::LayeredConfig& config) {
  // Held in a local because `value` points into it.
  const core::config::ConfigTable merged = config.merged();
  const core::config::ConfigValue* value = core::config::get_dotted(merged, "performance");
  if (!value) return {};
  if (const core::config::ConfigArray* items = value->as_array())
    return from_array(*items).value_or(core::config::PerformanceConfig{});
  auto read = core::config::read_performance(*value);
  return read ? *read : core::config::PerformanceConfig{};
}

RiskSettings risk_settings(const core::config::PerformanceConfig& config) {
  RiskSettings r;
  r.risk_free_rate = config.risk_free_rate;
  // NaN is below every bound: it takes the lower one.
  r.var_confidence = config.var_confidence >= 0.5 ? std::min(config.var_confidence, 0.999) : 0.5;
  // An unset target follows the rate: 0.03 gives 0.03, while an explicit 0 stays 0.
  r.sortino_target = config.sortino_target.value_or(config.risk_free_rate);
  return r;
}

RiskSettings risk_settings(const core::config::LayeredConfig& config) {
  return risk_settings(performance_config(config));
}

}  // namespace vek::app::performance
