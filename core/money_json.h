#pragma once
// The JSON text of currencies and money, as the money columns of the database keep it.

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/money.h"

namespace vek::core {

// The JSON form of a currency: exactly one of the 36 upper-case codes.
json::JResult<Currency> read_currency(const json::Value& v);

// {"amount":"12.50","currency":"GBP"}: compact, amount as decimal text with its scale.
std::string money_to_json(const Money& m);
void write_money(json::Writer& w, const Money& m);
// Takes the object in any member order or the two-element array [amount, currency].
json::JResult<Money> money_from_json(std::string_view text);
json::JResult<Money> read_money(const json::Value& v);

}  // namespace vek::core
