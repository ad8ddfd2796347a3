#pragma once
// Securities Yahoo recommends beside a company: the symbols of the recommendations answer
// and the quotes of the quote answer, in recommendation order. Unusable bodies give empty
// lists; nothing fails.

#include <string>
#include <string_view>
#include <vector>

#include "core/overview.h"

namespace vek::data::yahoo_overview {

inline constexpr size_t kMaxRelated = 6;

// The first six recommended symbols made only of A-Z, a-z, 0-9, "-", ".", "=" and "^",
// as sent (no case change, no de-duplication).
std::vector<std::string> parse_recommended_symbols(std::string_view body);

// One record per requested symbol the answer quotes (exact match; the later quote of a
// symbol given twice wins), in the order of `requested`; a symbol requested twice gives one
// record, at its first place.
std::vector<core::RelatedSecurity> parse_related_quotes(std::string_view body,
                                                        const std::vector<std::string>& requested);

// The symbols Yahoo accepts in a request: the character set above, not empty.
bool valid_symbol(std::string_view symbol);

}  // namespace vek::data::yahoo_overview
