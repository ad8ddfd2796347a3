#pragma once
// The money columns of holdings (cost_basis, basis_reported) and transactions (price,
// amount, fees): a Money as {"amount":"1234.50","currency":"USD"}, fixed to the byte.

#include <string>
#include <string_view>

#include "core/money.h"
#include "data/stored/error.h"

namespace vek::data::stored {

// The stored text; the amount keeps its scale. Cannot fail.
std::string money_to_json(const core::Money& m);

// Also takes the members in either order, skips unknown members, and takes the array
// [amount, currency]. The currency must be one of the codes exactly ("GBX", not "GBp").
// Any failure is a decoding error "malformed money value \"<text>\": <reason>".
Result<core::Money> parse_money(std::string_view text);

}  // namespace vek::data::stored
