#pragma once
// The one stored form of every kind of value, and the shared decoders that read them
// back. Used by every store's row decoder, by the one-time repairs, by the agent's
// read-only row readers and by the vault reconcile, so that one stored text reads the
// same everywhere.
//
//   decimal      TEXT, the decimal's own text with its scale ("1234.50")
//   money        TEXT, {"amount":"1234.50","currency":"USD"} (stored/money_text.h)
//   currency     TEXT, the three-letter code ("GBX" for pence)
//   instant      TEXT, RFC 3339 in UTC with "+00:00" and a fraction of 0, 3, 6 or 9
//                digits, so that stored instants compare chronologically as text
//   date         TEXT, "%Y-%m-%d"
//   flag         INTEGER 1 or 0; any non-zero value reads as true
//   absent value NULL
//
// Decoders of decimals, instants and dates fail with a decoding error ("malformed
// decimal value \"x\": reason"); currency, security type and account type never fail.

#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"
#include "data/stored/error.h"

namespace vek::data::stored {

// The current UTC time as timestamp text, and the same form for any instant.
std::string now_rfc3339();
std::string timestamp_text(core::Instant t);

// A text in double quotes with quotes, backslashes and control characters escaped, as
// error messages quote stored values.
std::string quote_text(std::string_view text);

Result<core::Decimal> parse_decimal(std::string_view text);
// RFC 3339 with any offset, converted to UTC.
Result<core::Instant> parse_instant(std::string_view text);
Result<core::Date> parse_date(std::string_view text);

// Lenient: see core::parse_currency. An unknown code reads as USD, with one warning
// per distinct text for the life of the process.
core::Currency parse_stored_currency(std::string_view text);
// Exact match of the seven texts; anything else reads as Stock.
core::SecurityType parse_security_type(std::string_view text);
// Exact match of the four texts; "custom:" and a label, or any other text kept whole
// as a custom label.
core::AccountType parse_account_type(std::string_view text);

}  // namespace vek::data::stored
