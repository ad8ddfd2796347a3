#pragma once
// Finding the stored security an imported row names by its CUSIP: the third way a
// reviewed statement row is matched, after an exact and a case-blind ticker match.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/records.h"

namespace vek::data::import {

// The id of the first security (in list order) whose CUSIP, trimmed, equals the given
// text, trimmed, with A to Z compared without case; none for a blank text.
std::optional<std::string> security_id_by_cusip(std::string_view cusip,
                                                std::span<const core::Security> securities);

}  // namespace vek::data::import
