#pragma once
// The label statement import shows for a stored account.

#include <string>

#include "core/records.h"

namespace vek::data::import {

// The display name when present (even blank), else the nickname when present, else the
// id. Nothing is trimmed.
std::string account_label_or_id(const core::Account& account);

}  // namespace vek::data::import
