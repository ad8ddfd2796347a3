#pragma once
// The account type as the aggregator reports it, which brokerage sync stores.

#include <optional>
#include <string>

#include "core/json.h"

namespace vek::data::snaptrade {

// `raw_type` trimmed when anything is left, else the string member "type" of a `meta`
// object, exactly as stored, when it is not blank; none otherwise. `meta` is null when
// the account has none.
std::optional<std::string> account_type_text(const std::optional<std::string>& raw_type,
                                             const core::json::Value* meta);

}  // namespace vek::data::snaptrade
