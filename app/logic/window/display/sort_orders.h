#pragma once
// The shared "is less than" orders of the window's lists, for a stable sort: ties the
// order does not break keep their input order. "Folded" names compare after full Unicode
// lower-casing, byte by byte. The tag order is tag_order in tag_helpers.h.

#include <cstdint>
#include <string_view>

#include "core/records.h"

namespace vek::app::main {

// "Cash", "Equity", "ETF", "Fixed Income", then every other text (exact match); texts of
// one rank are equal.
bool asset_class_order(std::string_view a, std::string_view b);

// Flag set first, then the folded name.
bool flagged_then_name_order(bool a_flag, std::string_view a_name, bool b_flag, std::string_view b_name);

// Larger count first, then the folded name.
bool count_then_name_order(int64_t a_count, std::string_view a_name, int64_t b_count,
                           std::string_view b_name);

// Account type (brokerage, Roth IRA, traditional IRA, 401(k), custom), then the nickname
// or else the kind's label, then the id; texts exact.
bool account_order(const core::Account& a, const core::Account& b);

}  // namespace vek::app::main
