#pragma once
// The per-operation switches that mute success toasts ("notifications.export" …).
// Failures always raise a toast; callers check a switch only before a success toast.

#include <string_view>

#include "core/config/config.h"

namespace vek::app::toast {

// True unless "notifications.<kind_key>" holds the boolean false.
bool notification_enabled(const core::config::LayeredConfig& config, std::string_view kind_key);

}  // namespace vek::app::toast
