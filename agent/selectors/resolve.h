#pragma once
// Turns a tool's list-valued selecting parameter into the selection its body walks, against
// the parameter's vocabulary row.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/error.h"
#include "agent/vocabulary.h"
#include "core/result.h"

namespace vek::agent::selectors {

// Absent or empty: the row's defaults. Otherwise every requested value must be one of the
// row's values, compared byte for byte; the selection lists the requested values once each,
// in the row's order. The first unknown value fails with invalid_params naming it.
vek::Result<std::vector<std::string_view>, AgentError> resolve(
    const ParamVocabulary& row, const std::optional<std::vector<std::string>>& requested);

}  // namespace vek::agent::selectors
