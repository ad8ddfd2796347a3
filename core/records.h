#pragma once
// The portfolio's records: accounts, securities, holdings, transactions, tags, price
// bars and quotes, with their closed enumerations and stored keys, and the small rules
// that belong to them (input validation, the transaction signature, cash-like and sweep
// recognition, the listing filter, the default CSV column map).
//
// Transaction amounts keep the sign convention stated in core/money.h.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/error.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/money.h"
#include "core/name_rule.h"
#include "core/optional_text.h"
#include "core/result.h"

namespace vek::core {

// ---------------------------------------------------------------- enumerations

// Stored "brokerage", "roth_ira", "trad_ira", "401k", or "custom:" and the label.
struct AccountType {
  enum Kind : uint8_t { Brokerage, RothIra, TradIra, Plan401k, Custom };
  Kind kind = Brokerage;
  std::string label;  // only for Custom

  AccountType() = default;
  AccountType(Kind k) : kind(k) {}  // NOLINT: plain kinds convert implicitly
  static AccountType custom(std::string label) {
    AccountType t(Custom);
    t.label = std::move(label);
    return t;
  }

  std::string key() const;
  // Never fails: an unknown text (the empty text included) is kept as a custom label.
  static AccountType from_key(std::string_view text);

  friend bool operator==(const AccountType&, const AccountType&) = default;
};

// How an account is connected. Manual means not linked.
enum class LinkSource : uint8_t { SnapTrade, Plaid, Ofx, Manual };
using LinkedVia = LinkSource;
std::string_view key(LinkSource s);  // "snaptrade", "plaid", "ofx", "manual"
// Exactly "snaptrade", "plaid" or "ofx"; anything else reads as Manual.
LinkSource link_source_from_key(std::string_view text);

// Ledger: positions follow from transactions. Snapshot: positions are dated rows.
enum class Tracking : uint8_t { Ledger, Snapshot };
using AccountTracking = Tracking;
std::string_view key(Tracking t);  // "ledger", "snapshot"
// Only the exact text "snapshot" reads as Snapshot.
Tracking tracking_from_key(std::string_view text);

enum class SecurityType : uint8_t { Stock, Etf, MutualFund, Bond, Cash, Option, Other };
std::string_view key(SecurityType t);  // "stock", "etf", "mutual_fund", …
// Exact match; anything else reads as Stock.
SecurityType security_type_from_key(std::string_view text);

// ChartOnly: kept for research and charts only, out of holdings and allocation.
enum class SecurityKind : uint8_t { Held, ChartOnly };
std::string_view key(SecurityKind k);  // "held", "chart_only"
// Only the exact text "chart_only" reads as ChartOnly.
SecurityKind security_kind_from_key(std::string_view text);

// The order is fixed; it is also the order of filters and labels.
enum class TransactionKind : uint8_t { Buy, Sell, Dividend, Split, Interest, Fee, Transfer, Other };
std::span<const TransactionKind> all_transaction_kinds();
std::string_view key(TransactionKind k);             // "buy", "sell", …
std::string_view signature_name(TransactionKind k);  // "Buy", "Sell", …
// Exact and case-sensitive; any other text reads as Other.
TransactionKind transaction_kind_from_key(std::string_view text);

// Eight colours shared by tags, accounts and notes; the theme gives each its colour.
struct TagColor {
  enum Code : uint8_t { Red, Orange, Yellow, Green, Teal, Blue, Purple, Pink };
  static constexpr size_t kCount = 8;
  Code value = Red;

  constexpr TagColor() = default;
  constexpr TagColor(Code c) : value(c) {}  // NOLINT

  // Exact lower-case keys only.
  static std::optional<TagColor> parse(std::string_view text);
  static std::span<const TagColor> all();
  std::string_view key() const;

  friend constexpr bool operator==(TagColor a, TagColor b) { return a.value == b.value; }
  friend constexpr auto operator<=>(TagColor a, TagColor b) { return a.value <=> b.value; }
};

// The colour of a tag without one of its own: 64-bit FNV-1a of the Unicode-lower-cased
// name, modulo 8, as the colour's index. Stable across runs and machines.
TagColor automatic_tag_color(std::string_view name);

// ---------------------------------------------------------------- records

struct AccountInput;

struct Account {
  AccountId id;
  std::string institution;
  AccountType account_type;
  std::optional<std::string> nickname;
  LinkSource linked_via = LinkSource::Manual;
  Instant created_at{};
  Decimal cash_balance;
  Currency cash_currency = Currency::USD;
  std::string source;
  std::optional<std::string> display_name;
  std::optional<std::string> color;  // a TagColor key
  Tracking tracking = Tracking::Ledger;
  std::optional<std::string> account_number;

  // The input an import proposes for an account a statement names.
  static AccountInput new_imported(std::string_view name, Currency currency);

  friend bool operator==(const Account&, const Account&) = default;
};

struct Security {
  SecurityId id;  // the upper-case ticker
  std::optional<std::string> ticker;
  std::optional<std::string> cusip;
  std::string name;
  SecurityType security_type = SecurityType::Stock;
  Currency currency = Currency::USD;
  std::string source;
  SecurityKind kind = SecurityKind::Held;
  std::optional<std::string> region;

  friend bool operator==(const Security&, const Security&) = default;
};

struct Holding {
  HoldingId id;  // account id, "-", security id
  AccountId account_id;
  SecurityId security_id;
  Decimal quantity;
  Money cost_basis;
  Instant as_of{};
  std::string source;
  std::optional<Money> basis_reported;
  // Of `quantity`, the shares no cost is known for (moved in without one, or a statement's
  // position without one): `cost_basis` is the other shares' alone, and their gain is not
  // counted as if they had cost nothing.
  Decimal shares_without_basis{};
  // When the position first came, kept as later reports re-date `as_of`; none for a row
  // written before the store kept it (its `as_of` is the best known).
  std::optional<Instant> arrived_at;

  friend bool operator==(const Holding&, const Holding&) = default;
};

struct Transaction {
  TransactionId id;
  AccountId account_id;
  SecurityId security_id;
  TransactionKind kind = TransactionKind::Other;
  Decimal quantity;
  Money price;
  Money amount;
  Date trade_date{};
  std::optional<Date> settle_date;
  std::string source;
  std::optional<Money> fees;
  OptionalText subtype;  // the institution's finer kind, e.g. a sweep
  // What the statement said of the row ("Opening deposit"), kept by an import. Read with
  // the row; the upserts never write it, so a sync's new version keeps it.
  OptionalText memo;

  friend bool operator==(const Transaction&, const Transaction&) = default;
};

struct Tag {
  TagId id;
  std::string name;  // as tag::normalize_name gives it
  std::optional<TagColor> color;
  std::optional<std::string> description;
  bool pinned = false;
  std::optional<uint32_t> sort_order;
  Instant created_at{};

  friend bool operator==(const Tag&, const Tag&) = default;
};

// An explicit lot choice of a sell.
struct LotDisposal {
  TransactionId sell_txn_id;
  LotId lot_txn_id;
  Decimal quantity;

  friend bool operator==(const LotDisposal&, const LotDisposal&) = default;
};

// One stored daily bar. Its date is the UTC calendar date of `ts`.
struct PriceBar {
  SecurityId security_id;
  Instant ts{};
  Decimal open;
  Decimal high;
  Decimal low;
  Decimal close;
  std::optional<Decimal> adjclose;
  int64_t volume = 0;
  std::string source;

  // adjclose when present, else close.
  const Decimal& price() const { return adjclose ? *adjclose : close; }

  friend bool operator==(const PriceBar&, const PriceBar&) = default;
};

// The latest quote of a security. Quotes read back from the store carry no currency.
struct Quote {
  SecurityId security_id;
  Instant ts{};
  Decimal last;
  std::optional<Decimal> bid;
  std::optional<Decimal> ask;
  Decimal day_change;
  std::string source;
  std::optional<Decimal> previous_close;
  std::optional<Currency> currency;

  friend bool operator==(const Quote&, const Quote&) = default;
};

// What an account is created from, by hand or by an import.
// Fields a form leaves out stay empty, so a partial initialiser names only what it sets.
struct AccountInput {
  std::string name;
  std::string institution{};
  std::optional<std::string> color{};           // a TagColor key
  std::optional<std::string> account_number{};  // blank input is none
  AccountType account_type{};
  Tracking tracking = Tracking::Ledger;
  Currency cash_currency = Currency::USD;

  friend bool operator==(const AccountInput&, const AccountInput&) = default;
};

// The criteria of the transaction listing; an unset criterion does not restrict.
struct TransactionFilter {
  std::vector<AccountId> account_ids;  // empty: all
  std::vector<TransactionKind> kinds;  // empty: all
  std::optional<std::string> search;   // ticker or name contains it; blank: no restriction
  std::optional<std::vector<SecurityId>> security_ids;
  // Inclusive bounds on the signed amount (see transaction::listing_amount).
  std::optional<Decimal> amount_min;
  std::optional<Decimal> amount_max;
  std::optional<Decimal> quantity_min;
  std::optional<Decimal> quantity_max;
  std::optional<Date> date_from;
  std::optional<Date> date_to;
  bool hide_sweeps = false;

  bool is_empty() const;

  friend bool operator==(const TransactionFilter&, const TransactionFilter&) = default;
};

// The CSV header of each statement field.
struct CsvColumnMap {
  std::string ticker = "ticker";
  std::string kind = "type";
  std::string quantity = "quantity";
  std::string price = "price";
  std::string amount = "amount";
  std::string date = "date";
  std::string date_format = "%Y-%m-%d";
  std::optional<std::string> currency;
  std::optional<std::string> account;
  std::optional<std::string> settle_date;
  // The column read as each row's memo (and, as a description, a new security's name).
  std::optional<std::string> memo;
  // Set by the review: only the columns named here are read, even where every name is the
  // default one, so a column the person set to Ignore is read for nothing.
  bool reviewed = false;

  static CsvColumnMap defaults() { return {}; }

  friend bool operator==(const CsvColumnMap&, const CsvColumnMap&) = default;
};

// Stored form: an object with the twelve keys; an object without "memo" or "reviewed", or an
// array of the first ten or eleven values, is read without what it lacks (no memo column, not
// reviewed).
std::string csv_column_map_to_json(const CsvColumnMap& map);
void write_csv_column_map(json::Writer& w, const CsvColumnMap& map);
json::JResult<CsvColumnMap> read_csv_column_map(const json::Value& v);

// ---------------------------------------------------------------- rules

namespace account {
inline constexpr size_t kMaxNameChars = 120;
inline constexpr size_t kMaxInstitutionChars = 120;
// The longest account numbers in use (IBANs) have 34 characters.
inline constexpr size_t kMaxAccountNumberChars = 34;
// What an id made up for an account without a free number starts with, a digest after it:
// its digits are no account number.
inline constexpr std::string_view kMadeUpIdPrefix = "manual-";
// A name, trimmed: present, at most 120 characters, no control characters, nothing that
// reverses the text, and something that shows (not only zero-width characters).
Result<Unit, CoreError> check_name(std::string_view name);
// The first failing rule, as InvalidInput with its message; the input is not changed. The
// institution and the account number take no control characters, nothing that reverses the
// text, and at most 120 and 34 characters.
Result<Unit, CoreError> validate(const AccountInput& input);
}  // namespace account

namespace ticker {
inline constexpr size_t kMaxChars = 32;
// A typed ticker, trimmed: present, at most 32 characters, each a printable ASCII character
// or a letter (no control characters, invisible characters or emoji).
Result<Unit, CoreError> validate(std::string_view ticker);
}  // namespace ticker

namespace tag {
// Trimmed, one leading "#" dropped, trimmed again; empty fails, and so does a name the name
// rule refuses.
Result<std::string, CoreError> normalize_name(std::string_view name);
}  // namespace tag

namespace transaction {
// The deduplication key of a stored transaction:
// account|date|Kind|security|quantity (5 places)|amount in cents. Both numbers keep their
// sign, so a trade and its reversal (negative quantity and amount) never share a key.
std::string signature(const AccountId& account, Date trade_date, TransactionKind kind,
                      const SecurityId& security, const Decimal& quantity, const Decimal& amount);
std::string signature(const Transaction& t);
// The key stored for the n-th (from 1) of identical transactions written together: the
// signature itself for the first, the signature, "#" and n for later ones ("…#2").
std::string signature_key(std::string_view signature, uint64_t occurrence);
// The cash effect the listing filters, sorts and sums by, money in positive: buys and fees
// negative, sells, dividends and interest positive, splits 0, and transfers and other kinds
// the stored amount negated (a stored amount is positive when cash leaves the account).
Decimal listing_amount(TransactionKind kind, const Decimal& amount);
}  // namespace transaction

namespace holding {
// The shares of the holding no cost is known for, never more than it holds: none when a
// broker reported its basis (which covers every share).
Decimal shares_without_basis(const Holding& h);
// The value of those of `value` (the whole holding's): left out of its gain, as their cost
// is not in its cost basis. Zero when every share has its cost; none past the decimal range.
std::optional<Decimal> value_without_basis(const Holding& h, const Decimal& value);
}  // namespace holding

namespace sweep {
bool is_cash_like_security(const Security& security);
// Kind Other with a subtype whose ASCII upper case contains "SWEEP".
bool is_sweep_transaction(TransactionKind kind, const OptionalText& subtype);
}  // namespace sweep

}  // namespace vek::core
