#pragma once
// How an account is named in the window: the names the agent gives it too (core).

#include "core/account_labels.h"

namespace vek::app::window {

using core::account_display_name;
using core::account_kind_label;
using core::distinct_account_names;

}  // namespace vek::app::window
