#pragma once
// The accounts' "is less than" order, for a stable sort. The tag order is tag_order in
// tag_helpers.h.

#include "core/records.h"

namespace vek::app::window {

// Account type (brokerage, Roth IRA, traditional IRA, 401(k), custom), then the nickname
// or else the kind's label, then the id; texts exact.
bool account_order(const core::Account& a, const core::Account& b);

}  // namespace vek::app::window
