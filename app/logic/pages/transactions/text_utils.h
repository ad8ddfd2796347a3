#pragma once
// Two small texts of the transactions page others rely on: the typed bound of the amount
// and quantity filters read as a number, and one field of a CSV line.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/csv_export/csv_export.h"
#include "core/decimal.h"

namespace vek::app::transactions {

// A currency symbol or other prefix typed before the number is skipped ("$1,250.50" gives
// 1250.50, "USD 300" gives 300), and thousands commas go; anything after the number makes
// the text no bound ("100 USD"), and so does a sign before the prefix ("-$50"). Empty and
// unreadable texts are no bound.
std::optional<core::Decimal> parse_bound(std::string_view text);

// Every CSV the application writes quotes its fields one way: the shared writer's.
inline std::string csv_escape(std::string_view field) { return csv_export::escape_field(field); }

}  // namespace vek::app::transactions
