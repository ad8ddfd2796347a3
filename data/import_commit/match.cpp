/*
 * Ties a statement's account references to stored accounts and drafts the accounts that have none.
 * match_account tries tests from strongest to weakest, from exact id down to a masked ending in a
 * name, and stops at the first one that finds a single account or several. The draft helpers look
 * up the statement's details by key and fall back to the layout's broker or the caller's currency
 * where the details are silent. Nothing here writes to the database or keeps state between calls.
 */
#include "data/import_commit/match.h"

#include <vector>

#include "core/unicode.h"
#include "data/import/account_label.h"

namespace vek::data::import_commit {

namespace {
namespace match_detail {

bool is_separator(int32_t c) {
  switch (c) {
    case '(':
    case ')':
    case ',':
    case '/':
    case '[':
    case ']': return true;
    // A negative value from next_scalar is no separator, so it stays inside its token and never
    // reaches the cast.
    default: return c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c));
  }
}

// Neighbouring separators yield empty tokens: "Joint (x1234)" gives "Joint", "", "x1234", "". The
// views point into the text, which must outlive them.
std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    // next_scalar moves i past the character, which may be several bytes, so its start is kept to
    // end the token before it.
    const size_t at = i;
    const int32_t c = core::unicode::next_scalar(text, i);
    if (is_separator(c)) {
      out.push_back(text.substr(start, at - start));
      start = i;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool names_have(const core::Account& a, auto&& test) {
  return (a.nickname && test(*a.nickname)) || test(a.institution);
}

// The one account the predicate accepts; none for zero, and `ambiguous` set for more.
const core::Account* only_one(std::span<const core::Account> accounts, bool& ambiguous, auto&& accept) {
  const core::Account* found = nullptr;
  for (const core::Account& a : accounts) {
    if (!accept(a)) continue;
    if (found) {
      ambiguous = true;
      return nullptr;
    }
    found = &a;
  }
  return found;
}

}  // namespace match_detail
}  // namespace

std::optional<std::string> last4_digits(std::string_view text) {
  const std::string_view t = core::unicode::trim(text);
  if (t.size() < 4) return std::nullopt;
  const std::string_view tail = t.substr(t.size() - 4);
  // Four ASCII digits are four whole characters, so no boundary can fall inside them.
  for (char c : tail)
    if (!match_detail::is_ascii_digit(c)) return std::nullopt;
  return std::string(tail);
}

// Requires more than four characters, at least one digit, and otherwise only ASCII letters and
// hyphens: "Z12-345" passes, "Checking" and "1234" do not.
bool looks_like_account_number(std::string_view text) {
  if (text.size() <= 4) return false;
  bool digit = false;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (match_detail::is_ascii_digit(c))
      digit = true;
    else if (!letter && c != '-')
      return false;
  }
  return digit;
}

bool has_token(std::string_view word, std::string_view text) {
  // Without this an empty word would equal the empty tokens between neighbouring separators.
  if (word.empty()) return false;
  for (std::string_view t : match_detail::tokens(text))
    if (t == word) return true;
  return false;
}

bool has_masked_last4(std::string_view text, std::string_view digits) {
  for (std::string_view t : match_detail::tokens(text)) {
    // The length test comes first because the substr below subtracts four from an unsigned size.
    if (t.size() < 4 || !t.ends_with(digits) || digits.size() != 4) continue;
    const std::string_view mask = t.substr(0, t.size() - 4);
    // An empty mask passes too, so "1234", "x1234" and "**1234" all match the digits 1234, while
    // "51234" does not.
    if (mask.find_first_not_of("*Xx") == std::string_view::npos) return true;
  }
  return false;
}

std::optional<AccountMatch> match_account(std::string_view reference,
                                          std::span<const core::Account> accounts) {
  namespace md = match_detail;
  const std::string_view r = core::unicode::trim(reference);
  if (r.empty()) return std::nullopt;
  for (const core::Account& a : accounts)
    if (a.id.str() == r) return AccountMatch{a.id, "id"};

  // Set by only_one and not cleared. Each pass returns once it is set, so the next pass starts
  // with it false.
  bool ambiguous = false;
  auto decide = [&](const core::Account* a, const char* reason) -> std::optional<AccountMatch> {
    if (a) return AccountMatch{a->id, reason};
    return std::nullopt;
  };

  const core::Account* by_number = md::only_one(accounts, ambiguous, [&](const core::Account& a) {
    return a.account_number && core::unicode::trim(*a.account_number) == r;
  });
  // Several hits end the search with no match; a weaker test must not choose between accounts that
  // a stronger one could not separate.
  if (by_number || ambiguous) return decide(by_number, "number");

  const auto last4 = last4_digits(r);
  if (last4) {
    const core::Account* by_last4 = md::only_one(accounts, ambiguous, [&](const core::Account& a) {
      // last4 holds a value here, so a stored number without a four-digit ending compares unequal.
      return a.account_number && last4_digits(*a.account_number) == last4;
    });
    if (by_last4 || ambiguous) return decide(by_last4, "last4");
  }

  if (looks_like_account_number(r)) {
    const core::Account* by_token = md::only_one(accounts, ambiguous, [&](const core::Account& a) {
      return md::names_have(a, [&](const std::string& text) { return has_token(r, text); });
    });
    if (by_token || ambiguous) return decide(by_token, "nickname");
  }

  // Last resort for a reference ending in four digits: "5551234" can match the nickname "Joint
  // (x1234)".
  if (last4) {
    const core::Account* by_mask = md::only_one(accounts, ambiguous, [&](const core::Account& a) {
      return md::names_have(a, [&](const std::string& text) { return has_masked_last4(text, *last4); });
    });
    return decide(by_mask, "nickname");
  }
  return std::nullopt;
}

core::SecurityId cash_security_id(core::Currency currency, bool bare) {
  if (bare) return core::SecurityId("CASH");
  return core::SecurityId("CASH-" + std::string(core::code(currency)));
}

// Drops an account only when its recorded broker differs from the given one, ignoring ASCII case.
// Accounts with no recorded broker stay, and without a given broker all stay.
std::vector<core::Account> accounts_of_broker(std::span<const core::Account> accounts,
                                              const std::map<std::string, std::string>& brokers,
                                              const std::optional<std::string>& broker) {
  std::vector<core::Account> out;
  for (const core::Account& a : accounts) {
    auto recorded = brokers.find(a.id.str());
    if (broker && recorded != brokers.end() &&
        core::unicode::ascii_upper(recorded->second) != core::unicode::ascii_upper(*broker))
      continue;
    out.push_back(a);
  }
  return out;
}

// Returns a pointer into the statement, valid only while its account_details are unchanged, or
// null when no entry has the key.
const core::StatementAccount* statement_account(const core::ParsedStatement& statement,
                                                std::string_view key) {
  for (const core::StatementAccount& a : statement.account_details)
    if (a.key == key) return &a;
  return nullptr;
}

std::string imported_name(const core::ParsedStatement& statement, std::string_view key) {
  const core::StatementAccount* a = statement_account(statement, key);
  std::optional<std::string> broker =
      a && a->broker_id ? a->broker_id : import::layout_broker(statement.layout);
  return import::imported_account_name(broker, key);
}

core::AccountInput planned_account(const core::ParsedStatement& statement, std::string_view key,
                                   core::Currency currency) {
  const core::StatementAccount* a = statement_account(statement, key);
  // The currency in the statement's own details wins over the one passed in.
  core::AccountInput out = core::Account::new_imported(key, a && a->currency ? *a->currency : currency);
  if (a && a->account_type) out.account_type = *a->account_type;
  out.name = imported_name(statement, key);
  return out;
}

core::AccountInput with_fit_number(core::AccountInput draft, std::string_view key) {
  // The statement's key stands in for a number; a key that cannot be one is not kept as one.
  if (draft.account_number && *draft.account_number == key && !core::account::validate(draft))
    draft.account_number.reset();
  return draft;
}

std::optional<std::string> planned_account_fault(const core::ParsedStatement& statement,
                                                 std::string_view key) {
  // USD only fills in where the details give no currency. An unfit number is dropped first, so it
  // is not reported as a fault if the draft is valid without it.
  const core::AccountInput draft = with_fit_number(planned_account(statement, key, core::Currency::USD), key);
  auto checked = core::account::validate(draft);
  if (checked) return std::nullopt;
  return checked.error().fmt();
}

std::map<std::string, core::Currency> symbol_currency_map(const core::ParsedStatement& statement) {
  std::map<std::string, core::Currency> out;
  // try_emplace keeps the first currency seen, and rows go before holdings: a symbol with a USD
  // row and a EUR holding maps to USD.
  for (const core::StatementRow& row : statement.rows) out.try_emplace(row.symbol, row.currency);
  for (const core::StatementHolding& h : statement.holdings) out.try_emplace(h.symbol, h.currency);
  return out;
}

}  // namespace vek::data::import_commit
