#pragma once
// The one stored form of every kind of value, and the shared decoders that read them
// back. Used by every store's row decoder, by the agent's read-only row readers and by
// the vault reconcile, so that one stored text reads the same everywhere.
//
//   decimal      TEXT, the decimal's own text with its scale ("1234.50")
//   money        TEXT, {"amount":"1234.50","currency":"USD"} (repo/money_text.h)
//   currency     TEXT, the three-letter code ("GBX" for pence)
//   instant      TEXT, RFC 3339 in UTC with "+00:00" and a fraction of 0, 3, 6 or 9
//                digits, so that stored instants compare chronologically as text
//   date         TEXT, "%Y-%m-%d"
//   flag         INTEGER 1 or 0; any non-zero value reads as true
//   absent value NULL
//
// Decoders of decimals, instants and dates fail the row with CoreError::InvalidInput
// ("malformed decimal value \"x\": reason"); currency, security type and account type
// never fail.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/error.h"
#include "core/currency.h"
#include "core/records.h"
#include "core/result.h"
#include "data/sql.h"

namespace vek::data::repo {

template <class T>
using RepoResult = vek::Result<T, core::CoreError>;

// The error of a repository operation whose statement failed: InvalidInput carrying
// SQLite's message.
core::CoreError db_error(const sql::Error& e);
// A column that is missing or of another storage class.
core::CoreError decode_error(std::string message);
core::CoreError decode_error(const sql::Error& e);

// The current UTC time as timestamp text, and the same form for any instant.
std::string now_rfc3339();
std::string timestamp_text(core::Instant t);

// A text in double quotes with quotes, backslashes and control characters escaped, as
// error messages quote stored values.
std::string quote_text(std::string_view text);

RepoResult<core::Decimal> parse_decimal(std::string_view text);
// RFC 3339 with any offset, converted to UTC.
RepoResult<core::Instant> parse_instant(std::string_view text);
RepoResult<core::Date> parse_date(std::string_view text);

// Lenient: see core::Currency::parse. An unknown code reads as USD, with one warning
// per distinct text for the life of the process.
core::Currency parse_stored_currency(std::string_view text);
// Exact match of the seven texts; anything else reads as Stock.
core::SecurityType parse_security_type(std::string_view text);
// Exact match of the four texts; "custom:" and a label, or any other text kept whole
// as a custom label.
core::AccountType parse_account_type(std::string_view text);

// Columns by name: id, name, color, description, pinned, sort_order, created_at.
RepoResult<core::Tag> tag_from_row(const sql::Row& row);
// Every row or the first error: a listing fails as a whole.
RepoResult<std::vector<core::Tag>> collect_tags(const std::vector<sql::Row>& rows);
// Columns sell_txn_id, lot_txn_id, quantity.
RepoResult<std::vector<core::LotDisposal>> lot_disposals_from_rows(const std::vector<sql::Row>& rows);

}  // namespace vek::data::repo

namespace vek::data::snaptrade_flow {

// The latest trade date of the brokerage rows of each account, as stored.
struct LatestTradeDate {
  std::string account_id;
  std::string latest;
  friend bool operator==(const LatestTradeDate&, const LatestTradeDate&) = default;
};

inline constexpr std::string_view kLatestTradeDateSql =
    "SELECT account_id, MAX(trade_date) AS latest FROM transactions "
    "WHERE source = 'snaptrade' GROUP BY account_id";

// Rows of kLatestTradeDateSql; a row whose `latest` is NULL is skipped.
vek::Result<std::vector<LatestTradeDate>, core::CoreError> latest_trade_date_rows(const std::vector<sql::Row>& rows);

}  // namespace vek::data::snaptrade_flow
