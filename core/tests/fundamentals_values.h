#pragma once
// Short ways to write the dates and optional values of the fundamentals tests.

#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"

namespace {

inline vek::core::Date d(std::string_view text) { return *vek::core::parse_date(text); }

// nullptr: no value.
inline std::optional<vek::core::Decimal> opt(const char* v) {
  if (!v) return std::nullopt;
  return vek::core::dec(v);
}

// "-" for no value.
inline std::string text(const std::optional<vek::core::Decimal>& v) { return v ? v->to_string() : "-"; }

}  // namespace
