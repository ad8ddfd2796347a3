#pragma once
// Instants written as RFC 3339 text in the store tests.

#include "core/datetime.h"

namespace vek::data::testing {

inline core::Instant instant(const char* text) { return *core::parse_rfc3339(text); }

}  // namespace vek::data::testing
