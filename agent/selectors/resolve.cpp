/*
 * Checks a caller's words against a vocabulary row in two passes: the first stops at an unknown
 * value, and only when every value is known does the second pick the selection out of the row.
 */
#include "agent/selectors/resolve.h"

#include <algorithm>

#include "agent/log_text.h"

namespace vek::agent::selectors {

vek::Result<std::vector<std::string_view>, AgentError> resolve(
    const ParamVocabulary& row, const std::optional<std::vector<std::string>>& requested) {
  if (!requested || requested->empty())
    return std::vector<std::string_view>(row.defaults.begin(), row.defaults.end());
  for (const std::string& value : *requested) {
    const bool known = std::any_of(row.values.begin(), row.values.end(),
                                   [&](const VocabularyValue& v) { return v.value == value; });
    if (known) continue;
    std::string accepted;
    for (const VocabularyValue& v : row.values) {
      if (!accepted.empty()) accepted += ", ";
      accepted += v.value;
    }
    return Err(AgentError::invalid_params("unknown " + std::string(row.param) + " value '" + log_text(value) +
                                          "'; accepted: " + accepted));
  }
  // Walking the row, not the request, sets the order and drops repeats: with row values a, b, c, a
  // request for c, a, c yields a, c. The views do not refer to the request's strings.
  std::vector<std::string_view> out;
  for (const VocabularyValue& v : row.values)
    if (std::find(requested->begin(), requested->end(), v.value) != requested->end()) out.push_back(v.value);
  return out;
}

}  // namespace vek::agent::selectors
