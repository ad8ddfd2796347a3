/*
 * Looks up a kind's switch in the layered configuration and takes a missing value as switched on.
 */
#include "app/logic/kit/toast/notifications.h"

#include <string>

#include "core/config/readers.h"

namespace vek::app::toast {

bool notification_enabled(const core::config::LayeredConfig& config, std::string_view kind_key) {
  return core::config::get_bool(config, "notifications." + std::string(kind_key)).value_or(true);
}

}  // namespace vek::app::toast
