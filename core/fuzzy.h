#pragma once
// The fuzzy matcher of pickers and palettes: every character of the query must occur in the
// candidate in the same order, not necessarily adjacent. Smart case: case is ignored unless
// the query holds an upper-case letter. A match scores higher when its characters run
// together, start words, and start early.

#include <optional>
#include <string_view>

namespace vek::core::fuzzy {

// None when the candidate does not hold the query's characters in order; an empty query
// matches everything with score 0.
std::optional<int> match_score(std::string_view query, std::string_view candidate);

}  // namespace vek::core::fuzzy
