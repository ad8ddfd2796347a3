#pragma once
// The accounts' "is less than" order, for a stable sort.

#include "core/records.h"

namespace vek::core {

// Account type (brokerage, Roth IRA, traditional IRA, 401(k), custom), then the nickname
// or else the kind's label, then the id; texts exact.
bool account_order(const Account& a, const Account& b);

}  // namespace vek::core
