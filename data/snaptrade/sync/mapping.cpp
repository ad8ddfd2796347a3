/*
 * Turns the service's accounts and activities into the local account, security and transaction
 * records. For an account, map_account gathers the label, the type and the trimmed number. For an
 * activity, map_activity settles the currency, picks a kind in two steps (a lookup, then taking
 * currency conversions out of the transfers), builds the security from the symbol or from cash,
 * and last the transaction that carries the security's id. Missing fields fall back to defaults,
 * but an activity without a type yields nothing. No state is kept between calls.
 */
#include "data/snaptrade/sync/mapping.h"

#include <array>

#include "core/unicode.h"
#include "data/snaptrade/account_type.h"
#include "log/log.h"

namespace vek::data::snaptrade::sync {
namespace {
namespace mapping_detail {

constexpr std::string_view kLogTarget = "vek_data::snaptrade::sync";

// The needle is sought anywhere in the lower-cased type text, so it has to be lower case itself to
// match.
struct TypeRule {
  std::string_view needle;
  core::AccountType::Kind kind;
};

// Order matters because the first hit wins: "Roth IRA" holds both "roth" and "ira", and
// "Individual 401k" holds both "401" and "individual". The array size must equal the number of
// rows, since a spare row would have an empty needle, which is found in every text.
constexpr std::array<TypeRule, 10> kTypeRules{{
    {"roth", core::AccountType::RothIra},
    {"401", core::AccountType::Plan401k},
    {"ira", core::AccountType::TradIra},
    {"rrsp", core::AccountType::TradIra},
    {"brokerage", core::AccountType::Brokerage},
    {"individual", core::AccountType::Brokerage},
    {"margin", core::AccountType::Brokerage},
    {"cash", core::AccountType::Brokerage},
    {"joint", core::AccountType::Brokerage},
    {"taxable", core::AccountType::Brokerage},
}};

// The last four characters (scalars, not bytes), when there are four.
std::optional<std::string> last_four(std::string_view text) {
  // Steps back one character at a time, passing over UTF-8 continuation bytes (10xxxxxx) so that a
  // character is not cut in half. For "ÄB12", five bytes, `at` goes 4, 3, 2, then 1 and on to 0,
  // and the whole text is returned.
  size_t at = text.size();
  for (int n = 0; n < 4; ++n) {
    // Text of three characters or fewer runs out here. Exactly four leave `at` at 0 after the loop
    // and pass.
    if (at == 0) return std::nullopt;
    --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  }
  return std::string(text.substr(at));
}

std::string base_name(const Account& a) {
  if (a.name) return *a.name;
  if (a.institution_name) return *a.institution_name;
  return "Account";
}

using core::TransactionKind;

// The type is compared whole, unlike a TypeRule needle, and must be upper case because kind_of
// receives upper-cased text.
struct KindRule {
  std::string_view type;
  TransactionKind kind;
};

// Whole-text matching keeps "DIVIDEND" and "STOCK_DIVIDEND" apart. The rows mapped to Other give
// the same kind as the final fallback in kind_of, but settle it before the transfer words are
// tried.
constexpr std::array<KindRule, 25> kKindRules{{
    {"BUY", TransactionKind::Buy},
    {"REI", TransactionKind::Buy},
    {"SELL", TransactionKind::Sell},
    {"DIVIDEND", TransactionKind::Dividend},
    {"INTEREST", TransactionKind::Interest},
    {"FEE", TransactionKind::Fee},
    {"TAX", TransactionKind::Fee},
    {"TRANSFER", TransactionKind::Transfer},
    {"WITHDRAWAL", TransactionKind::Transfer},
    {"CONTRIBUTION", TransactionKind::Transfer},
    {"GOV_GRANT", TransactionKind::Transfer},
    {"INTERNAL_CASH_TRANSFER_IN", TransactionKind::Transfer},
    {"INTERNAL_CASH_TRANSFER_OUT", TransactionKind::Transfer},
    {"INTERNAL_ASSET_TRANSFER_IN", TransactionKind::Transfer},
    {"INTERNAL_ASSET_TRANSFER_OUT", TransactionKind::Transfer},
    {"EXTERNAL_ASSET_TRANSFER_IN", TransactionKind::Transfer},
    {"EXTERNAL_ASSET_TRANSFER_OUT", TransactionKind::Transfer},
    {"REBATE", TransactionKind::Other},
    {"SWEEP IN", TransactionKind::Other},
    {"SWEEP OUT", TransactionKind::Other},
    {"STOCK_DIVIDEND", TransactionKind::Other},
    {"OPTIONEXERCISE", TransactionKind::Other},
    {"OPTIONASSIGNMENT", TransactionKind::Other},
    {"OPTIONEXPIRATION", TransactionKind::Other},
    {"RESTORATIVE PAYMENT", TransactionKind::Other},
}};

// Lower-case stems, so "contribut" catches both "contribution" and "contributed". As with the type
// rules, the size must equal the number of words: an empty spare entry would turn every unlisted
// type into a transfer.
constexpr std::array<std::string_view, 7> kTransferWords{"deposit",   "withdraw", "contribut", "rollover",
                                                         "redeposit", "wire",     "transfer"};

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// Independent of the locale. Bytes of non-ASCII characters are not alphanumeric here, so
// has_fx_token takes them as word boundaries.
bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `upper` is the trimmed, upper-cased type.
TransactionKind kind_of(std::string_view upper) {
  // The exact table goes first, so the word search decides only for types it does not list:
  // "WIRE_OUT" is not in the table but holds "wire", which makes it a Transfer.
  for (const KindRule& r : kKindRules) {
    if (r.type == upper) return r.kind;
  }
  const std::string lower = core::unicode::ascii_lower(upper);
  for (std::string_view w : kTransferWords) {
    if (contains(lower, w)) return TransactionKind::Transfer;
  }
  return TransactionKind::Other;
}

// A currency conversion reported as a transfer moves no money in or out.
TransactionKind settle_conversion(TransactionKind kind, std::string_view upper,
                                  const std::optional<std::string>& description) {
  // Only a transfer can be reclassified. A buy whose description mentions a currency conversion
  // stays a buy.
  if (kind != TransactionKind::Transfer) return kind;
  // In the short type text one hint is enough, so "FX TRANSFER" becomes Other on the FX token
  // alone.
  if (has_fx_token(upper) || contains(upper, "FOREX") || contains(upper, "CONVERSION") ||
      is_fx_conversion(upper))
    return TransactionKind::Other;
  // A description is free text and needs both a currency word and a conversion word: "Currency
  // conversion" qualifies, "Transfer to FX account" does not. It is upper-cased first because
  // is_fx_conversion compares as written.
  if (description && is_fx_conversion(core::unicode::ascii_upper(*description)))
    return TransactionKind::Other;
  return kind;
}

// The result points into `v` and is valid only as long as `v` is. Null covers a value that is not
// an object, an absent key and a member that is not a string.
const std::string* text_member(const core::json::Value& v, std::string_view key) {
  if (v.kind != core::json::Value::Kind::Object) return nullptr;
  const core::json::Value* m = v.find(key);
  if (m == nullptr || m->kind != core::json::Value::Kind::String) return nullptr;
  return &m->text;
}

// The symbol may come in three shapes, tried in this order: a plain string, an object {"symbol":
// "XYZ"}, or one nested deeper, {"symbol": {"symbol": "XYZ"}}.
std::optional<std::string> symbol_text(const Activity& a) {
  using Kind = core::json::Value::Kind;
  if (a.symbol) {
    const core::json::Value& s = *a.symbol;
    if (s.kind == Kind::String) return s.text;
    if (const std::string* t = text_member(s, "symbol")) return *t;
    if (s.kind == Kind::Object) {
      if (const core::json::Value* inner = s.find("symbol")) {
        if (const std::string* t = text_member(*inner, "symbol")) return *t;
      }
    }
  }
  // The option's ticker is used only when the plain symbol gave no text.
  if (a.option_symbol) {
    if (const std::string* t = text_member(*a.option_symbol, "ticker")) return *t;
  }
  return std::nullopt;
}

// The calendar date as written, in the text's own offset; none when unreadable.
std::optional<core::Date> read_date(const std::optional<std::string>& text) {
  // The day is not converted to UTC: a time of 23:30 at offset -05:00 keeps its written day,
  // although in UTC the next day has begun. Text that is no full date-time gets a second try as a
  // bare date.
  if (!text) return std::nullopt;
  if (core::parse_rfc3339(*text).ok()) {
    // A date-time that parsed begins with its own calendar date.
    if (auto d = core::parse_date(std::string_view(*text).substr(0, 10)); d.ok()) return d.value();
  }
  if (auto d = core::parse_date(*text); d.ok()) return d.value();
  return std::nullopt;
}

}  // namespace mapping_detail
}  // namespace

core::Currency map_currency(const std::optional<std::string>& code) {
  using namespace mapping_detail;  // NOLINT: function scope
  if (!code) return core::Currency::USD;
  if (auto c = core::parse_currency(*code)) return *c;
  log::warn(kLogTarget, "unrecognized snaptrade currency code; treating as USD", {{"code", *code}});
  return core::Currency::USD;
}

std::optional<std::string> account_type_text(const Account& account) {
  // The qualifier selects the two-argument function of the enclosing namespace, which the function
  // defined here would otherwise hide.
  return snaptrade::account_type_text(account.raw_type, account.meta ? &*account.meta : nullptr);
}

core::AccountType account_type_from_text(const std::optional<std::string>& text) {
  using namespace mapping_detail;  // NOLINT: function scope
  if (!text) return core::AccountType::Brokerage;
  const std::string_view trimmed = core::unicode::trim(*text);
  // Blank text counts as no text; otherwise it would end up as a custom type with an empty label.
  if (trimmed.empty()) return core::AccountType::Brokerage;
  // The lower-cased copy serves only the search. A custom type keeps the letter case of the
  // trimmed original.
  const std::string lower = core::unicode::ascii_lower(trimmed);
  for (const TypeRule& r : kTypeRules) {
    if (lower.find(r.needle) != std::string::npos) return r.kind;
  }
  return core::AccountType::custom(std::string(trimmed));
}

core::SecurityType security_type_from_code(const std::optional<std::string>& code) {
  using core::SecurityType;
  if (!code) return SecurityType::Stock;
  // Codes as short as "et" or "mf" would turn up inside unrelated words, so the comparisons below
  // are for equality, not containment.
  const std::string c = core::unicode::ascii_lower(core::unicode::trim(*code));
  if (c == "et" || c == "etf" || c == "etn") return SecurityType::Etf;
  if (c == "mf" || c == "oef" || c == "cef" || c == "fund" || c == "mutual fund")
    return SecurityType::MutualFund;
  if (c == "bnd" || c == "bond" || c == "fixed income") return SecurityType::Bond;
  if (c == "cash") return SecurityType::Cash;
  if (c == "opt" || c == "option") return SecurityType::Option;
  return SecurityType::Stock;  // cs, ad, ps, common stock and every unknown code
}

std::string display_label(const Account& account) {
  using namespace mapping_detail;  // NOLINT: function scope
  std::string base = base_name(account);
  if (!account.number) return base;
  const auto four = last_four(*account.number);
  // "Savings" with number 12345678 becomes "Savings - ****5678", while "Savings 5678" stays as it
  // is. A number shorter than four characters adds nothing, so it is not shown whole behind the
  // mask.
  if (!four || base.find(*four) != std::string::npos) return base;
  return base + " - ****" + *four;
}

core::Account map_account(const Account& account, const core::Decimal& cash, core::Currency currency,
                          core::Instant now) {
  using namespace mapping_detail;  // NOLINT: function scope
  core::Account out;
  out.id = core::AccountId(account.id);
  // Without an institution name, base_name comes down to the account's name or "Account", so this
  // field gets a value either way.
  out.institution = account.institution_name ? *account.institution_name : base_name(account);
  out.account_type = account_type_from_text(account_type_text(account));
  out.nickname = display_label(account);
  out.linked_via = core::LinkSource::SnapTrade;
  out.created_at = now;
  out.cash_balance = cash;
  out.cash_currency = currency;
  out.source = "snaptrade";
  out.tracking = core::Tracking::Ledger;
  // A blank number is left unset, so later code sees no difference between a blank and a missing
  // one.
  if (account.number) {
    const std::string_view trimmed = core::unicode::trim(*account.number);
    if (!trimmed.empty()) out.account_number = std::string(trimmed);
  }
  return out;
}

bool has_fx_token(std::string_view text) {
  using namespace mapping_detail;  // NOLINT: function scope
  // The search resumes after a rejected hit, so an early "FX" inside a word does not hide a later
  // token. In "FXA FX" the hit at 0 fails on the following A, and the one at 4 succeeds.
  for (size_t at = text.find("FX"); at != std::string_view::npos; at = text.find("FX", at + 1)) {
    // The bounds are tested before the neighbour is read, and the start or end of the text counts
    // as a boundary. So does an underscore, which lets "FX_IN" pass.
    const bool before_ok = at == 0 || !ascii_alnum(text[at - 1]);
    const bool after_ok = at + 2 >= text.size() || !ascii_alnum(text[at + 2]);
    if (before_ok && after_ok) return true;
  }
  return false;
}

bool is_fx_conversion(std::string_view text) {
  using namespace mapping_detail;  // NOLINT: function scope
  // Neither group is enough alone: "FOREIGN EXCHANGE" has a word from each, while "FOREIGN TAX"
  // has no conversion word and fails.
  const bool currency_word = contains(text, "CURRENCY") || contains(text, "FOREIGN") ||
                             contains(text, "FOREX") || has_fx_token(text);
  // "CONVERT" is not contained in "CONVERSION", so both are needed.
  const bool conversion_word =
      contains(text, "CONVERSION") || contains(text, "CONVERT") || contains(text, "EXCHANGE");
  return currency_word && conversion_word;
}

core::Security cash_security(core::Currency currency) {
  const std::string_view code = core::code(currency);
  core::Security s;
  // candidate_signatures in sync.cpp recognises cash movements by the prefix "snaptrade-cash-";
  // the two must change together.
  s.id = core::SecurityId("snaptrade-cash-" + std::string(code));
  s.name = "Cash (" + std::string(code) + ")";
  s.source = "snaptrade";
  s.kind = core::SecurityKind::Held;
  s.security_type = core::SecurityType::Cash;
  s.currency = currency;
  return s;
}

std::optional<std::string> collapse_whitespace(std::string_view text) {
  std::string out;
  // npos means that no piece is open. A blank closes the open piece and copies it out, and further
  // blanks then do nothing, which is how a run shrinks to one space: "  a  b " gives "a b".
  size_t piece = std::string_view::npos;  // start of the current piece
  size_t i = 0;
  while (i < text.size()) {
    // next_scalar moves `i` past the character, so its start is kept here as the end of a piece. A
    // negative result is not treated as white space, and its bytes stay in the piece.
    const size_t at = i;
    const int32_t c = core::unicode::next_scalar(text, i);
    const bool blank = c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c));
    if (blank && piece != std::string_view::npos) {
      if (!out.empty()) out += ' ';
      out.append(text.substr(piece, at - piece));
      piece = std::string_view::npos;
    } else if (!blank && piece == std::string_view::npos) {
      piece = at;
    }
  }
  // Text that does not end in a blank still has its last piece open.
  if (piece != std::string_view::npos) {
    if (!out.empty()) out += ' ';
    out.append(text.substr(piece));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::pair<core::Security, core::Transaction>> map_activity(const Activity& activity,
                                                                         const std::string& account_id,
                                                                         core::Date today) {
  using namespace mapping_detail;  // NOLINT: function scope
  const core::Currency currency = map_currency(activity.currency ? activity.currency->code : std::nullopt);
  if (!activity.type) return std::nullopt;
  const std::string upper = core::unicode::ascii_upper(core::unicode::trim(*activity.type));
  const TransactionKind kind = settle_conversion(kind_of(upper), upper, activity.description);

  core::Security security;
  if (auto symbol = symbol_text(activity)) {
    // Trimmed and upper-cased just as ticker_of does for positions in snapshot.cpp. The two must
    // agree, because the basis recompute finds a holding's transactions by security id.
    security.id = core::SecurityId(core::unicode::ascii_upper(core::unicode::trim(*symbol)));
    security.ticker = *symbol;
    const auto name = activity.description ? collapse_whitespace(*activity.description) : std::nullopt;
    security.name = name ? *name : *symbol;
    security.source = "snaptrade";
    security.kind = core::SecurityKind::Held;
    security.security_type = core::SecurityType::Stock;  // option trades too
    security.currency = currency;
  } else {
    // An activity without any symbol is booked against the shared cash security of its currency.
    security = cash_security(currency);
  }

  const core::Decimal zero;
  const core::Date trade_date = read_date(activity.trade_date).value_or(today);
  core::Transaction t;
  // The service's own id is preferred because store_batch recognises an activity it has already
  // stored by its transaction id.
  if (activity.id && !activity.id->empty()) {
    t.id = core::TransactionId(*activity.id);
  } else {
    // Built from the account, date, type and amount, so the same activity fetched again gets the
    // same id as long as its trade date is readable.
    t.id = core::TransactionId("snaptrade-" + account_id + "-" + core::format_date(trade_date) + "-" +
                               *activity.type + "-" + activity.amount.value_or(zero).to_string());
  }
  t.account_id = core::AccountId(account_id);
  t.security_id = security.id;
  t.kind = kind;
  t.quantity = activity.units.value_or(zero);
  t.price = core::Money{activity.price.value_or(zero), currency};
  // An amount of -500 for a purchase is stored as 500, and a dividend of 12 as -12. Units, price
  // and fee keep their sign.
  t.amount = core::Money{-activity.amount.value_or(zero), currency};
  t.fees = core::Money{activity.fee.value_or(zero), currency};
  t.trade_date = trade_date;
  t.settle_date = read_date(activity.settlement_date);
  t.source = "snaptrade";
  // Several service types share one kind, so the text as written is kept here.
  t.subtype = *activity.type;
  return std::pair{std::move(security), std::move(t)};
}

std::optional<std::pair<core::Security, core::Transaction>> map_activity(const Activity& activity,
                                                                         const std::string& account_id) {
  return map_activity(activity, account_id, core::utc_date(core::now_utc()));
}

}  // namespace vek::data::snaptrade::sync
