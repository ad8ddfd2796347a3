#pragma once
// The small pure rules that plan preparation and the commit share: matching the text a
// statement names an account by to a stored account, the tests on account-number-like
// text behind it, the id of a cash security, and the currency of each symbol. No I/O.
//
// Tokens: a text splits at every Unicode white-space character and at ( ) , / [ ];
// empty tokens never match. Comparisons are byte for byte unless said otherwise.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/import.h"
#include "core/records.h"

namespace vek::data::import_commit {

// A stored account a statement reference matched, and why: "id", "number", "last4" or
// "nickname" (a token of the nickname or institution).
struct AccountMatch {
  core::AccountId id;
  std::string reason;

  friend bool operator==(const AccountMatch&, const AccountMatch&) = default;
};

// The trimmed reference against the stored accounts, first rule that decides: empty
// never matches; an equal id; one account whose trimmed number equals it; one account
// whose number has its last four digits; (when it looks like an account number) one
// account whose nickname or institution has it as a token; one account whose nickname or
// institution has a masked number ending in its last four digits. Two or more accounts
// under the number, last-four or token rules give no match at all: a guess between two
// accounts would put rows in the wrong one.
std::optional<AccountMatch> match_account(std::string_view reference,
                                          std::span<const core::Account> accounts);

// The stored accounts a statement from `broker` may be matched to: those without a
// recorded broker and those of the same one (ASCII case ignored); `brokers` maps account
// ids to their recorded broker. A statement that names no broker may go to any.
std::vector<core::Account> accounts_of_broker(std::span<const core::Account> accounts,
                                              const std::map<std::string, std::string>& brokers,
                                              const std::optional<std::string>& broker);

// The last four characters of the trimmed text when they are all ASCII digits.
std::optional<std::string> last4_digits(std::string_view text);
// Longer than 4 bytes, at least one ASCII digit, nothing but ASCII letters, digits and "-".
bool looks_like_account_number(std::string_view text);
bool has_token(std::string_view word, std::string_view text);
// A token of zero or more of "*", "X", "x" followed by exactly the four digits.
bool has_masked_last4(std::string_view text, std::string_view digits);

// "CASH" when `bare`, else "CASH-" and the currency code. Callers ask for the bare id
// when no stored security holds it and the currency is the statement's.
core::SecurityId cash_security_id(core::Currency currency, bool bare);

// What the statement says of the account with this key; none when it says nothing.
const core::StatementAccount* statement_account(const core::ParsedStatement& statement, std::string_view key);

// The name a new account of the statement's account key takes: its broker and the last
// digits of its number.
std::string imported_name(const core::ParsedStatement& statement, std::string_view key);
// The account an import proposes to create for a statement account: named by
// imported_name, of the type the statement gives (a retirement plan's statement a 401(k)),
// in the currency the file names for the account, else `currency`.
core::AccountInput planned_account(const core::ParsedStatement& statement, std::string_view key,
                                   core::Currency currency);
// The draft without its number when that number is the statement's key and cannot be one.
core::AccountInput with_fit_number(core::AccountInput draft, std::string_view key);
// Why the account planned for the key would break the account rules; none when it would not.
std::optional<std::string> planned_account_fault(const core::ParsedStatement& statement,
                                                 std::string_view key);

// Each symbol to the currency of the first row (file order), then holding, naming it.
std::map<std::string, core::Currency> symbol_currency_map(const core::ParsedStatement& statement);

}  // namespace vek::data::import_commit
