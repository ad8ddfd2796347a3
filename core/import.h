#pragma once
// The plan of a statement import: which account and security every statement row goes
// to, and whether it is new, already stored, left out, or needs the user's decision.
// The plan is rebuilt from the staged plan on every change of decisions; nothing is
// written before the commit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/records.h"

namespace vek::core {

// ---------------------------------------------------------------- parsed statement

// One transaction of a statement. Amounts follow the sign convention of core/money.h.
struct StatementRow {
  std::string reference;  // row number (CSV) or the institution's transaction id (OFX)
  std::string account;    // the statement's account key
  std::string symbol;     // upper-case symbol, or "CASH" for cash alone
  Decimal quantity;       // negative for sells
  Decimal price;
  Decimal amount;
  Date trade_date{};
  std::optional<Date> settle_date;
  TransactionKind kind = TransactionKind::Other;
  Currency currency = Currency::USD;
  std::string memo{};  // what the statement says of the row ("Opening deposit"); "" for nothing

  friend bool operator==(const StatementRow&, const StatementRow&) = default;
};

// One position of a statement.
struct StatementHolding {
  std::string account;
  std::string symbol;
  Decimal quantity;
  Decimal cost_basis;  // zero means unknown
  // Set where the file gave no cost and the statement's own rows gave one: then
  // `shares_without_basis` are the shares of `quantity` those rows give no cost for.
  bool cost_from_rows = false;
  Decimal shares_without_basis{};
  LocalDateTime as_of{};
  Currency currency = Currency::USD;
  // The statement's own price of one unit as of `as_of`, and the position's market value;
  // none where the file gives none.
  std::optional<Decimal> price{};
  std::optional<Decimal> market_value{};

  friend bool operator==(const StatementHolding&, const StatementHolding&) = default;
};

struct StatementSecurity {
  std::string symbol;
  std::optional<std::string> name;
  std::optional<std::string> cusip;
  std::optional<SecurityType> kind{};  // what the file says the security is

  friend bool operator==(const StatementSecurity&, const StatementSecurity&) = default;
};

// What a statement says of one of its accounts beyond its rows.
struct StatementAccount {
  std::string key;                       // the statement's account key
  std::optional<std::string> broker_id;  // the institution that issued the statement
  std::optional<AccountType> account_type;
  std::optional<Decimal> cash;  // the cash balance the statement reports
  Currency cash_currency = Currency::USD;
  // The currency the file names for this account alone (each statement of an OFX file has
  // its own); none when the statement's applies.
  std::optional<Currency> currency;
  // Figures the statement states for the account (its cash, a position's price or value)
  // that do not read, each as the review and the commit tell it: "Cash balance unreadable:
  // "18,O73.98" — the account's cash is not changed". The account and its rows are kept.
  std::vector<std::string> unreadable_figures{};

  friend bool operator==(const StatementAccount&, const StatementAccount&) = default;
};

// A security name of the statement the name rule made another (see
// with_names_cleaned): what the file said, what is kept (none: nothing that shows was left),
// and why, in the rule's words ("it contains text direction characters (U+202E)").
struct RenamedSecurity {
  std::string symbol;
  std::string given;
  std::optional<std::string> kept;
  std::string reason;

  friend bool operator==(const RenamedSecurity&, const RenamedSecurity&) = default;
};

// A row memo the name rule cleaned (see with_names_cleaned): the row's reference and why,
// in the rule's words.
struct CleanedMemo {
  std::string reference;
  std::string reason;

  friend bool operator==(const CleanedMemo&, const CleanedMemo&) = default;
};

// How the reader read the file's bytes as text.
enum class StatementEncoding : uint8_t { Utf8, Utf16, Windows1252 };

struct StatementHeader {
  std::vector<std::string> columns;
  std::vector<std::optional<std::string>> fields;  // the field key of each column

  friend bool operator==(const StatementHeader&, const StatementHeader&) = default;
};

// What a statement reader produced; shared read-only by the plan, the review and the commit.
struct ParsedStatement {
  std::string format;  // "csv" or "ofx"
  std::string file_sha256;
  std::string source_name;
  std::vector<std::string> accounts;
  std::vector<StatementAccount> account_details;  // at most one per account key
  std::vector<StatementRow> rows;
  std::vector<StatementHolding> holdings;
  std::vector<StatementSecurity> securities;
  std::vector<std::string> tickers;
  std::string layout;
  // The currency the file names for the whole statement (an OFX default currency, an
  // activity statement's base currency); none when only its rows say.
  std::optional<Currency> currency;
  std::vector<std::string> warnings;
  // Warnings met beyond the kept ones; a warning may stand for many skipped rows (every
  // transaction of a bank statement), so `skipped` does not tell how many there were.
  uint64_t more_warnings = 0;
  std::optional<StatementHeader> header;
  // The key the reader gave rows whose file names no account (after the file's name), when
  // any row took it; the review says the account was named so.
  std::optional<std::string> unnamed_account;
  uint64_t skipped = 0;
  // Of `skipped`, the rows and positions that read but were left out by a rule (a ticker or
  // an account the rules refuse); the others did not read.
  uint64_t left_out = 0;
  // Row number (as warnings quote it) to the 1-based file line where that row's record
  // starts, so a warning can point into the file; filled by the CSV readers only.
  std::map<uint64_t, uint64_t> row_lines;
  // The security names the name rule changed, in the order of `securities`.
  std::vector<RenamedSecurity> renamed_securities;
  // Row memos that held what does not show or reverses the text, cleaned as names are.
  std::vector<CleanedMemo> cleaned_memos;
  StatementEncoding encoding = StatementEncoding::Utf8;
  // Bytes of the file that read as no character; each stood as U+FFFD in the text read, and
  // the names and memos holding one were cleaned.
  uint64_t bytes_not_text = 0;

  friend bool operator==(const ParsedStatement&, const ParsedStatement&) = default;
};

// ---------------------------------------------------------------- plan

namespace import {

// An existing account a decision may point to.
struct KnownAccount {
  static constexpr uint8_t kSnapshotBit = 1;

  AccountId id;
  std::string label;
  std::string institution;
  std::string account_type;  // its stored key, for display
  std::optional<std::string> color;
  uint8_t tracking = 0;  // bit 0 set for snapshot-tracked accounts
  bool linked = false;   // connected to a brokerage
  // Kept by snapshots, added by hand and still empty (no transaction, holding or dated
  // position): transactions imported into it switch it to the ledger.
  bool switchable = false;

  bool is_snapshot() const { return (tracking & kSnapshotBit) != 0; }
  friend bool operator==(const KnownAccount&, const KnownAccount&) = default;
};

// What a statement account becomes: an existing account, or one the commit creates.
struct AccountChoice {
  struct Existing {
    AccountId id;
    friend bool operator==(const Existing&, const Existing&) = default;
  };
  struct New {
    AccountInput account;
    friend bool operator==(const New&, const New&) = default;
  };
  std::variant<Existing, New> v;

  static AccountChoice existing(AccountId id) { return {Existing{std::move(id)}}; }
  static AccountChoice create(AccountInput account) { return {New{std::move(account)}}; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }

  friend bool operator==(const AccountChoice&, const AccountChoice&) = default;
};

// What a symbol becomes: an existing security, a new one under the row's own symbol, or
// skipped (its rows are left out).
struct SecurityChoice {
  struct Existing {
    SecurityId id;
    friend bool operator==(const Existing&, const Existing&) = default;
  };
  struct New {
    std::optional<std::string> name;  // none: named by its symbol
    SecurityType security_type = SecurityType::Stock;
    Currency currency = Currency::USD;
    friend bool operator==(const New&, const New&) = default;
  };
  struct Skip {
    friend bool operator==(const Skip&, const Skip&) = default;
  };
  std::variant<Existing, New, Skip> v;

  static SecurityChoice existing(SecurityId id) { return {Existing{std::move(id)}}; }
  static SecurityChoice create(New n) { return {std::move(n)}; }
  static SecurityChoice skip() { return {Skip{}}; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }

  friend bool operator==(const SecurityChoice&, const SecurityChoice&) = default;
};

struct PlannedAccount {
  std::string key;  // the statement's account key
  AccountChoice default_choice;
  std::optional<std::string> match_reason;  // how an existing account was matched
  uint64_t transactions = 0;
  uint64_t positions = 0;

  friend bool operator==(const PlannedAccount&, const PlannedAccount&) = default;
};

struct LookupCandidate {
  std::string name;
  std::optional<std::string> detail;
  SecurityType kind = SecurityType::Stock;

  friend bool operator==(const LookupCandidate&, const LookupCandidate&) = default;
};

struct PlannedSecurity {
  std::string key;  // the cleaned symbol
  std::optional<std::string> description;
  std::optional<LookupCandidate> lookup_candidate;
  SecurityChoice default_choice;
  uint64_t row_count = 0;
  // What proposed it: "ticker", "cusip" or "lookup"; none when it comes from the file alone.
  std::optional<std::string> match_source{};

  friend bool operator==(const PlannedSecurity&, const PlannedSecurity&) = default;
};

enum class RowKind : uint8_t { Transaction = 0, Position = 1 };
// A row of the statement: its kind and its index among the rows of that kind.
using RowRef = std::pair<RowKind, uint64_t>;

struct ImportDecisions {
  std::optional<CsvColumnMap> column_map;
  std::map<std::string, AccountChoice> account_overrides;
  std::map<std::string, SecurityChoice> security_overrides;
  std::set<RowRef> excluded_rows;
  bool lookup_online = true;

  friend bool operator==(const ImportDecisions&, const ImportDecisions&) = default;
};

struct RowStatus {
  enum Kind : uint8_t {
    New = 0,           // will be written
    Duplicate = 1,     // already stored (a transaction, or a holding with the same id)
    NeedsAccount = 2,  // detail: the account key
    NeedsSymbol = 3,   // detail: the symbol
    WrongMode = 4,     // a transaction for a snapshot-tracked account; detail: the account key
    Excluded = 5,      // left out by the user or by a skip decision
  };
  Kind kind = New;
  std::string detail;

  friend bool operator==(const RowStatus&, const RowStatus&) = default;
};

struct PlanRow {
  RowKind kind = RowKind::Transaction;
  uint64_t index = 0;
  RowStatus status;

  friend bool operator==(const PlanRow&, const PlanRow&) = default;
};

struct ImportPlan {
  std::vector<KnownAccount> known_accounts;
  std::vector<PlannedAccount> accounts;
  std::vector<PlannedSecurity> securities;
  std::vector<PlanRow> rows;  // transaction rows, then position rows, in statement order
  ImportDecisions decisions;
  std::shared_ptr<const ParsedStatement> statement;
  std::unordered_map<std::string, uint64_t> existing_signature_counts;
  std::unordered_set<std::string> existing_signature_keys;  // plain and "#n" keys
  std::unordered_set<std::string> existing_holding_ids;
  std::map<Currency, SecurityId> cash_securities;
  // The switchable accounts (ids) a transaction row goes to, left out rows aside: the
  // commit switches each to the ledger before it writes the rows.
  std::set<std::string> ledger_switches;
  // The stored share moves of the positions that follow their account's ledger (neither
  // linked to a brokerage nor kept by snapshots), by holding id, in no particular order.
  std::shared_ptr<const std::map<std::string, std::vector<Transaction>>> ledger_moves;
  // The stored positions a brokerage sync did not write, by holding id.
  std::shared_ptr<const std::map<std::string, Holding>> stored_positions;

  uint64_t new_transactions = 0;
  uint64_t duplicate_transactions = 0;
  uint64_t new_positions = 0;
  uint64_t existing_positions = 0;
  // Positions outside the statement's own that its new trades change in a ledger account:
  // the commit's follow of the ledger writes them, so they are holdings it changes too. A
  // position whose ledger sells shares it never held is left alone, and not counted.
  uint64_t moved_positions = 0;
  // Of `new_positions`, those whose stored row holds what the statement states already: the
  // commit dates them again and changes nothing.
  uint64_t unchanged_positions = 0;
  uint64_t excluded_rows = 0;
  uint64_t needs_attention = 0;
  bool ready = false;

  // Carried over from the staged plan by every rebuild.
  std::optional<std::vector<std::string>> header_row;
  uint64_t file_skipped = 0;
  // How many transactions of this statement file were stored when the plan was made: a
  // commit that finds another number knows the database changed since.
  uint64_t stored_file_rows = 0;
  Currency currency = Currency::USD;

  // The staged plan rebuilt with these decisions: fresh rows, counters and readiness;
  // everything else as staged. The staged plan is not changed.
  static ImportPlan build(const ImportPlan& staged, const ImportDecisions& decisions);
  // The choice in force: the override, else the planned default, else none.
  std::optional<AccountChoice> account_choice(std::string_view account_key) const;
  std::optional<SecurityChoice> security_choice(std::string_view symbol) const;
};

// The symbol of a statement cell: trimmed, quotes stripped, ASCII upper case; none for
// an empty cell and for placeholders such as N/A or CASH.
std::optional<std::string> normalize_symbol_cell(std::string_view cell);

// The statement without its rows and positions whose symbol no security may take (see
// ticker::validate): each is left out with a warning that says why and counted as skipped,
// so a bad cell never becomes a security and the other rows still import.
ParsedStatement without_bad_tickers(ParsedStatement statement);

// The statement without the accounts `fault` gives a reason against (an account the rules
// refuse to create), nor their rows and positions: each row and position left out with a
// warning that says why and counted as skipped, so the other accounts still import.
using AccountFault = std::function<std::optional<std::string>(const std::string& key)>;
ParsedStatement without_faulty_accounts(ParsedStatement statement, const AccountFault& fault);

// The statement with each security name the name rule refuses cleaned where that keeps its
// meaning (core::name_rule::clean) or dropped, so the security is named by its ticker or a
// look-up; each change is listed in `renamed_securities`. A row's memo that holds what does
// not show or reverses the text is cleaned the same way, at any length (it is shown under
// the symbol, and a CSV file's memo is the description that names it), and listed in
// `cleaned_memos`. U+FFFD, where the reader found bytes or a character reference that read
// as no character, goes too.
ParsedStatement with_names_cleaned(ParsedStatement statement);

// A sale's shares positive like a buy's (statements write them negative); only a
// transfer's sign says which way the shares moved.
inline Decimal stored_quantity(TransactionKind kind, const Decimal& quantity) {
  return kind == TransactionKind::Transfer ? quantity : quantity.abs();
}

// The transaction a statement's row is stored as, in the account and security it went to.
Transaction statement_transaction(const ParsedStatement& statement, const StatementRow& row,
                                  const AccountId& account, const SecurityId& security);

}  // namespace import
}  // namespace vek::core
