#pragma once
// The typed bound of the transactions page's amount and quantity filters, read as a number.
// (A CSV field is quoted by the shared writer, csv_export::escape_field.)

#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"

namespace vek::app::transactions {

// A currency symbol or other prefix typed before the number is skipped ("$1,250.50" gives
// 1250.50, "USD 300" gives 300), and a comma only groups thousands ("1,5" is no bound);
// anything after the number makes the text no bound ("100 USD"), and so does a sign before
// the prefix ("-$50"). Empty and unreadable texts are no bound.
std::optional<core::Decimal> parse_bound(std::string_view text);
// Why the text gives no bound, as a clause ("it is not a number"); none when it reads or is
// blank.
std::optional<std::string> bound_refusal(std::string_view text);

}  // namespace vek::app::transactions
