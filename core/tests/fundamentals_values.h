#pragma once
// Short ways to write the dates and optional values of the fundamentals tests.

#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core::fundamentals_testing {

inline Date d(std::string_view text) { return *parse_date(text); }

// nullptr: no value.
inline std::optional<Decimal> opt(const char* v) {
  if (!v) return std::nullopt;
  return dec(v);
}

// "-" for no value.
inline std::string text(const std::optional<Decimal>& v) { return v ? v->to_string() : "-"; }

}  // namespace vek::core::fundamentals_testing
