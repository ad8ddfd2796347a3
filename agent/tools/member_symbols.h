#pragma once
// The member symbols an agent gives the tag tool, in the form tags store them.

#include <string>
#include <vector>

#include "agent/error.h"
#include "core/result.h"

namespace vek::agent::tools {

// Each symbol trimmed of white space and ASCII upper-cased; valid when 1 to 15 bytes of
// ASCII letters, digits and "-", ".", "=", "^". The first invalid one fails the whole list
// with "invalid ticker '<symbol as given>'", its control characters written escaped.
vek::Result<std::vector<std::string>, AgentError> normalize_member(const std::vector<std::string>& symbols);

}  // namespace vek::agent::tools
