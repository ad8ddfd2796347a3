#pragma once
// Two labels of an account that brokerage sync and statement import ask for.

#include <optional>
#include <string>

#include "core/json.h"
#include "core/records.h"

namespace vek::data::snaptrade {

// The account type as the aggregator reports it: `raw_type` trimmed when anything is
// left, else the string member "type" of a `meta` object, exactly as stored, when it is
// not blank; none otherwise. `meta` is null when the account has none.
std::optional<std::string> account_type_text(const std::optional<std::string>& raw_type,
                                             const core::json::Value* meta);

}  // namespace vek::data::snaptrade

namespace vek::data::import {

// The display name when present (even blank), else the nickname when present, else the
// id. Nothing is trimmed.
std::string account_label_or_id(const core::Account& account);

}  // namespace vek::data::import
