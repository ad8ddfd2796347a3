#pragma once
// Lenient readers of Yahoo's quote-summary answers. A number may arrive bare or as an
// object {"raw": number, "fmt": text}; every reader takes both. A missing key, a null or a
// value of the wrong kind reads as absent, never as an error. A key given twice in one
// object reads as its last value, the way a map of the answer would keep it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/json.h"

namespace vek::data::yahoo_overview {

// The value of the key in an object: null when `object` is null, not an object, or lacks
// the key.
const core::json::Value* member(const core::json::Value* object, std::string_view key);

// member(), then the "raw" member when the value is an object holding one.
const core::json::Value* raw_member(const core::json::Value* object, std::string_view key);

// A JSON number of any kind, through a 64-bit float and its shortest decimal text (0.1
// reads as 0.1; integers past 2^53 lose their low digits). None outside the decimal range.
std::optional<core::Decimal> decimal_value(const core::json::Value* v);
// An integer of 0 or more; a float such as 1.5e9 or a negative value is none.
std::optional<uint64_t> count_value(const core::json::Value* v);
// An integer within the signed 64-bit range.
std::optional<int64_t> integer_value(const core::json::Value* v);
// A text of at least one byte, untrimmed.
std::optional<std::string> text_value(const core::json::Value* v);
// Integer seconds since 1970-01-01 UTC as their UTC calendar date.
std::optional<core::Date> epoch_date(const core::json::Value* v);

std::optional<core::Decimal> decimal_member(const core::json::Value* object, std::string_view key);
std::optional<uint64_t> count_member(const core::json::Value* object, std::string_view key);
std::optional<std::string> text_member(const core::json::Value* object, std::string_view key);
// A "%Y-%m-%d" text, or an object whose "raw" holds integer epoch seconds. A bare number
// is none.
std::optional<core::Date> date_member(const core::json::Value* object, std::string_view key);

bool is_object(const core::json::Value* v);
bool is_array(const core::json::Value* v);

// A currency code as Yahoo sends it; an unknown code is USD with one warning.
core::Currency yahoo_currency(std::string_view code);

}  // namespace vek::data::yahoo_overview
