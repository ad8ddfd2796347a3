/*
 * Converts the records' enumerations to and from their stored text and applies the small rules on
 * names, tickers, signatures, unpriced shares, cash and sweeps. Most enumerations index a table by
 * their numeric value, and reading scans the same table, so position ties the two directions
 * together. Unknown text falls back to a default, while a tag colour reads as none so that account
 * validation can refuse it. The checks stop at the first failing rule and work on trimmed views,
 * leaving the caller's text as it was. Nothing here keeps state between calls.
 */
#include "core/records.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::core {

namespace records_detail {
namespace {

// Indexed by the enumeration's numeric value without a bounds check, as are the key and name
// tables below: each must list its entries in the order of its enumeration.
constexpr std::array<std::string_view, 4> kLinkSourceKeys = {"snaptrade", "plaid", "ofx", "manual"};
constexpr std::array<std::string_view, 7> kSecurityTypeKeys = {"stock", "etf",    "mutual_fund", "bond",
                                                               "cash",  "option", "other"};
constexpr std::array<std::string_view, 8> kKindKeys = {"buy",      "sell", "dividend", "split",
                                                       "interest", "fee",  "transfer", "other"};
// These spellings go into transaction signatures. Changing one changes the key of the same
// transaction, which then no longer matches a signature stored before.
constexpr std::array<std::string_view, 8> kKindNames = {"Buy",      "Sell", "Dividend", "Split",
                                                        "Interest", "Fee",  "Transfer", "Other"};
constexpr std::array<TransactionKind, 8> kAllKinds = {
    TransactionKind::Buy,      TransactionKind::Sell, TransactionKind::Dividend, TransactionKind::Split,
    TransactionKind::Interest, TransactionKind::Fee,  TransactionKind::Transfer, TransactionKind::Other};
constexpr std::array<std::string_view, TagColor::kCount> kTagColorKeys = {"red",  "orange", "yellow", "green",
                                                                          "teal", "blue",   "purple", "pink"};
constexpr std::array<TagColor, TagColor::kCount> kAllTagColors = {
    TagColor::Red,  TagColor::Orange, TagColor::Yellow, TagColor::Green,
    TagColor::Teal, TagColor::Blue,   TagColor::Purple, TagColor::Pink};

// Money-market fund symbols that stand for cash.
constexpr std::array<std::string_view, 18> kMoneyMarketTickers = {
    "VMFXX", "VMRXX", "VUSXX", "VFFXX", "VYFXX", "SPAXX", "FZFXX", "FDRXX", "SPRXX",
    "FCASH", "SWVXX", "SNSXX", "SNAXX", "SNVXX", "MGPXX", "MSGXX", "TFDXX", "GOFXX"};
// Searched for anywhere inside the lower-cased security name, so each entry has to be lower case
// itself.
constexpr std::array<std::string_view, 4> kCashNameWords = {"cash", "money market", "settlement fund",
                                                            "sweep"};

// The order matters to read_csv_column_map: seven required texts, then four optional ones, then
// the reviewed flag last. Older arrays are matched by position, so a new field can only go at the
// end, and the reader's index arithmetic must follow it.
constexpr std::string_view kCsvMapFields[] = {"ticker",  "kind",        "quantity",    "price",
                                              "amount",  "date",        "date_format", "currency",
                                              "account", "settle_date", "memo",        "reviewed"};
// Maps stored before the memo column was kept hold the first ten, before the review's mark
// the first eleven.
constexpr size_t kCsvMapFieldsBeforeMemo = 10;

// The value times 100, rounded half-even to a whole number, written from the text of the
// value rounded to cents so that no multiplication can leave the decimal range.
std::string cents_text(const Decimal& value) {
  // Working on the text, -1.5 becomes "1" and "5", the fraction is padded to "50", and the joined
  // "150" gets its sign back: "-150".
  std::string s = value.round_dp(2).to_string();
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.erase(0, 1);
  std::string digits;
  size_t dot = s.find('.');
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  digits = s.substr(0, dot);
  while (frac.size() < 2) frac.push_back('0');
  digits += frac;
  // Leading zeros go, so 0.05, joined as "005", gives "5"; a text of zeros alone gives "0".
  size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  // A small negative that rounds to zero gets no minus, so it has the same text as a plain zero.
  if (negative && digits != "0") digits.insert(0, "-");
  return digits;
}

}  // namespace
}  // namespace records_detail

// ---------------------------------------------------------------- enumerations

std::string AccountType::key() const {
  switch (kind) {
    case Brokerage: return "brokerage";
    case RothIra: return "roth_ira";
    case TradIra: return "trad_ira";
    case Plan401k: return "401k";
    case Custom: break;
  }
  // The prefix keeps labels apart from the built-in keys: a custom label "401k" is stored as
  // "custom:401k" and reads back as custom, not as Plan401k.
  return "custom:" + label;
}

AccountType AccountType::from_key(std::string_view text) {
  if (text == "brokerage") return Brokerage;
  if (text == "roth_ira") return RothIra;
  if (text == "trad_ira") return TradIra;
  if (text == "401k") return Plan401k;
  constexpr std::string_view prefix = "custom:";
  if (text.starts_with(prefix)) return custom(std::string(text.substr(prefix.size())));
  // Text without the prefix is taken whole as the label, so "hsa" is written back by key() as
  // "custom:hsa", which reads as the same type.
  return custom(std::string(text));
}

std::string_view key(LinkSource s) { return records_detail::kLinkSourceKeys[static_cast<size_t>(s)]; }

LinkSource link_source_from_key(std::string_view text) {
  if (text == "snaptrade") return LinkSource::SnapTrade;
  if (text == "plaid") return LinkSource::Plaid;
  if (text == "ofx") return LinkSource::Ofx;
  return LinkSource::Manual;
}

std::string_view key(Tracking t) { return t == Tracking::Snapshot ? "snapshot" : "ledger"; }

Tracking tracking_from_key(std::string_view text) {
  return text == "snapshot" ? Tracking::Snapshot : Tracking::Ledger;
}

std::string_view key(SecurityType t) { return records_detail::kSecurityTypeKeys[static_cast<size_t>(t)]; }

SecurityType security_type_from_key(std::string_view text) {
  const auto& keys = records_detail::kSecurityTypeKeys;
  // The position found is the enumeration's value, which holds only while table and enumeration
  // share one order.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == text) return static_cast<SecurityType>(i);
  return SecurityType::Stock;
}

std::string_view key(SecurityKind k) { return k == SecurityKind::ChartOnly ? "chart_only" : "held"; }

SecurityKind security_kind_from_key(std::string_view text) {
  return text == "chart_only" ? SecurityKind::ChartOnly : SecurityKind::Held;
}

// The span views a constant table of static lifetime, so a caller may keep it.
std::span<const TransactionKind> all_transaction_kinds() { return records_detail::kAllKinds; }

std::string_view key(TransactionKind k) { return records_detail::kKindKeys[static_cast<size_t>(k)]; }

std::string_view signature_name(TransactionKind k) {
  return records_detail::kKindNames[static_cast<size_t>(k)];
}

TransactionKind transaction_kind_from_key(std::string_view text) {
  const auto& keys = records_detail::kKindKeys;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == text) return static_cast<TransactionKind>(i);
  return TransactionKind::Other;
}

// Unlike the other readers it has no default: account::validate relies on none to tell an unknown
// colour key from a real one.
std::optional<TagColor> TagColor::parse(std::string_view text) {
  const auto& keys = records_detail::kTagColorKeys;
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == text) return TagColor(static_cast<Code>(i));
  return std::nullopt;
}

std::span<const TagColor> TagColor::all() { return records_detail::kAllTagColors; }

std::string_view TagColor::key() const { return records_detail::kTagColorKeys[value]; }

TagColor automatic_tag_color(std::string_view name) {
  constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
  constexpr uint64_t kFnvPrime = 0x100000001b3ull;
  uint64_t hash = kFnvOffset;
  // The bytes are taken as unsigned, so those of non-ASCII letters are not sign-extended before
  // the exclusive or. Lower-casing first gives "Growth" and "growth" one colour.
  for (unsigned char byte : unicode::to_lower(name)) {
    hash ^= byte;
    hash *= kFnvPrime;
  }
  // Only the low three bits decide, as the count is 8. An empty name leaves the starting hash,
  // which ends in hexadecimal 5, and so gets index 5, Blue.
  return TagColor(static_cast<TagColor::Code>(hash % TagColor::kCount));
}

TagColor shown_tag_color(const Tag& tag) { return tag.color ? *tag.color : automatic_tag_color(tag.name); }

// ---------------------------------------------------------------- records

AccountInput Account::new_imported(std::string_view name, Currency currency) {
  AccountInput in;
  in.name = std::string(name);
  in.institution = "Imported";
  // The statement's name serves as the account number too, so both fields start out with the same
  // text.
  in.account_number = std::string(name);
  in.account_type = AccountType::Brokerage;
  in.tracking = Tracking::Ledger;
  in.cash_currency = currency;
  return in;
}

bool TransactionFilter::is_empty() const {
  // An optional criterion counts once it is set, whatever it holds: a blank search or an empty
  // list of securities makes the filter non-empty. A criterion added to the struct has to be added
  // here as well.
  return !hide_sweeps && account_ids.empty() && kinds.empty() && !search && !security_ids && !amount_min &&
         !amount_max && !quantity_min && !quantity_max && !date_from && !date_to;
}

void write_csv_column_map(json::Writer& w, const CsvColumnMap& m) {
  // The key names and their order repeat kCsvMapFields, by which the map is read back; a name
  // changed on one side alone would no longer be found.
  auto opt = [](json::Writer& wr, const std::string& s) { wr.string(s); };
  w.begin_object();
  w.key("ticker").string(m.ticker);
  w.key("kind").string(m.kind);
  w.key("quantity").string(m.quantity);
  w.key("price").string(m.price);
  w.key("amount").string(m.amount);
  w.key("date").string(m.date);
  w.key("date_format").string(m.date_format);
  w.key("currency").optional(m.currency, opt);
  w.key("account").optional(m.account, opt);
  w.key("settle_date").optional(m.settle_date, opt);
  w.key("memo").optional(m.memo, opt);
  w.key("reviewed").boolean(m.reviewed);
  w.end_object();
}

std::string csv_column_map_to_json(const CsvColumnMap& map) {
  json::Writer w;
  write_csv_column_map(w, map);
  return w.take();
}

json::JResult<CsvColumnMap> read_csv_column_map(const json::Value& v) {
  // An array of ten or eleven values is an older map, so the names are cut to its length before
  // binding. Objects, and arrays of other lengths, are bound against all twelve names.
  const std::span<const std::string_view> all = records_detail::kCsvMapFields;
  const bool older_array = v.kind == json::Value::Kind::Array &&
                           v.items.size() >= records_detail::kCsvMapFieldsBeforeMemo &&
                           v.items.size() < all.size();
  const std::span<const std::string_view> names = older_array ? all.first(v.items.size()) : all;
  VEK_TRY(const json::Fields f, json::Fields::bind(v, "CsvColumnMap", names));
  CsvColumnMap m;
  std::string* required[] = {&m.ticker, &m.kind, &m.quantity, &m.price, &m.amount, &m.date, &m.date_format};
  // The position in this list is also the field's index in the names, so both must keep one order.
  // The first field that fails ends the reading.
  for (size_t i = 0; i < std::size(required); ++i) {
    VEK_TRY(*required[i], f.required(i, json::read_string));
  }
  std::optional<std::string>* optional[] = {&m.currency, &m.account, &m.settle_date, &m.memo};
  // The second condition keeps the index within the bound names: with ten names the loop stops
  // after settle_date and memo stays unset; with eleven it reads memo too.
  for (size_t i = 0; i < std::size(optional) && std::size(required) + i < names.size(); ++i) {
    VEK_TRY(*optional[i], f.optional(std::size(required) + i, json::read_string));
  }
  // An older array has no name bound for the flag, so it keeps its default of false. With all
  // twelve bound, an absent value also reads as false.
  if (names.size() == all.size()) {
    VEK_TRY(const std::optional<bool> reviewed, f.optional(all.size() - 1, json::read_bool));
    m.reviewed = reviewed.value_or(false);
  }
  return m;
}

// ---------------------------------------------------------------- rules

namespace account {

Result<Unit, CoreError> check_name(std::string_view name) {
  // Trimming moves only the local view. A name of blanks alone therefore counts as missing and
  // gets the message below rather than one from the general name rule.
  name = unicode::trim(name);
  if (name.empty()) return Err(CoreError::invalid_input("account name is required"));
  return name_rule::check(name, "account name", kMaxNameChars);
}

Result<Unit, CoreError> validate(const AccountInput& input) {
  // The input keeps its surrounding blanks after passing, so a caller that stores it has to trim
  // the texts itself.
  VEK_TRY(check_name(input.name));
  VEK_TRY(name_rule::check_text(unicode::trim(input.institution), "institution", kMaxInstitutionChars));
  if (input.account_number)
    VEK_TRY(name_rule::check_text(unicode::trim(*input.account_number), "account number",
                                  kMaxAccountNumberChars));
  // The colour is compared untrimmed and in exact case: "red" passes, "Red" does not.
  if (input.color && !TagColor::parse(*input.color))
    return Err(CoreError::invalid_input("unknown color key: " + *input.color));
  return Unit{};
}

}  // namespace account

namespace ticker {

Result<Unit, CoreError> validate(std::string_view ticker) {
  ticker = unicode::trim(ticker);
  if (ticker.empty()) return Err(CoreError::invalid_input("a ticker is required"));
  // Length is counted in Unicode characters, not bytes, so a letter that takes several bytes
  // counts once.
  const size_t chars = unicode::count_scalars(ticker);
  if (chars > kMaxChars)
    return Err(CoreError::invalid_input("a ticker is at most " + std::to_string(kMaxChars) +
                                        " characters; this one has " + std::to_string(chars)));
  // The loop has no step of its own because next_scalar moves i past the character it reads.
  for (size_t i = 0; i < ticker.size();) {
    const int32_t c = unicode::next_scalar(ticker, i);
    const bool shown_ascii = c >= 0x20 && c < 0x7F;
    // 0x7F, the delete character, fails both halves: it is below neither bound of the first nor
    // above that of the second. A space inside the ticker passes, as 0x20 counts as shown.
    if (!shown_ascii && !(c > 0x7F && unicode::is_alphabetic(static_cast<char32_t>(c))))
      return Err(CoreError::invalid_input(
          "a ticker holds only letters, digits and printable signs such as . - ^ = (no control characters "
          "or emoji)"));
  }
  return Unit{};
}

}  // namespace ticker

namespace tag {

Result<std::string, CoreError> normalize_name(std::string_view name) {
  std::string_view t = unicode::trim(name);
  if (t.starts_with('#')) t.remove_prefix(1);
  // The second trim handles blanks after the sign: "# growth" becomes "growth". A lone "#" is
  // empty by now and refused, while "##x" keeps its second sign as "#x".
  t = unicode::trim(t);
  if (t.empty()) return Err(CoreError::invalid_input("tag name must not be empty"));
  VEK_TRY(name_rule::check(t, "tag name"));
  return std::string(t);
}

}  // namespace tag

namespace transaction {

std::string signature(const AccountId& account, Date trade_date, TransactionKind kind,
                      const SecurityId& security, const Decimal& quantity, const Decimal& amount) {
  std::string out = account.str();
  out += '|';
  out += format_date(trade_date);
  out += '|';
  out += signature_name(kind);
  out += '|';
  out += security.str();
  out += '|';
  // Rounding and normalizing give equal quantities one text whatever their scale, so 10.5 and
  // 10.50 both read "10.5". With an amount of 105.5, the key ends in "|10.5|10550".
  out += quantity.round_dp(5).normalize().to_string();
  out += '|';
  out += records_detail::cents_text(amount);
  return out;
}

std::string signature(const Transaction& t) {
  // Price, fees, settlement date, subtype, memo and currency take no part, so transactions that
  // differ only in those share a signature; signature_key then tells repeats apart.
  return signature(t.account_id, t.trade_date, t.kind, t.security_id, t.quantity, t.amount.amount);
}

std::string signature_key(std::string_view signature, uint64_t occurrence) {
  // An occurrence of 0 is treated like the first and gets no suffix.
  if (occurrence <= 1) return std::string(signature);
  return std::string(signature) + "#" + std::to_string(occurrence);
}

Decimal listing_amount(TransactionKind kind, const Decimal& amount) {
  // Kinds with a fixed direction take the absolute value, so the stored sign does not matter to
  // them. Transfers and other kinds depend on it: a stored -500, cash coming in, lists as 500.
  switch (kind) {
    case TransactionKind::Buy:
    case TransactionKind::Fee: return -amount.abs();
    case TransactionKind::Sell:
    case TransactionKind::Dividend:
    case TransactionKind::Interest: return amount.abs();
    case TransactionKind::Split: return Decimal(0);
    default: return -amount;
  }
}

}  // namespace transaction

namespace holding {

Decimal shares_without_basis(const Holding& h) {
  if (h.basis_reported || !h.shares_without_basis.is_positive()) return Decimal();
  // The absolute quantity makes the cap work for short positions too: 8 unbased shares on a
  // quantity of -5 give 5. A holding of zero shares gives zero.
  return std::min(h.shares_without_basis, h.quantity.abs());
}

std::optional<Decimal> value_without_basis(const Holding& h, const Decimal& value) {
  const Decimal unbased = shares_without_basis(h);
  // This return also guards the division below: with nothing held, the capped count is zero and
  // the function ends here.
  if (unbased.is_zero()) return Decimal();
  const Decimal held = h.quantity.abs();
  // When no share has a known cost, the value is returned exactly, without a multiplication that
  // could overflow.
  if (unbased == held) return value;
  // Multiplying before dividing avoids rounding the share ratio first: a value of 1000 with 3 of
  // 10 shares unbased gives 3000 / 10 = 300. If the product overflows the result is none, even
  // where the quotient would fit.
  auto scaled = value.checked_mul(unbased);
  return scaled ? scaled->checked_div(held) : std::nullopt;
}

}  // namespace holding

namespace sweep {

bool is_cash_like_security(const Security& security) {
  // The recorded type settles it first. A ticker must equal a listed symbol in full, ignoring
  // ASCII case, whereas the name needs only to contain one of the words.
  if (security.security_type == SecurityType::Cash) return true;
  if (security.ticker) {
    const std::string upper = unicode::ascii_upper(*security.ticker);
    for (std::string_view t : records_detail::kMoneyMarketTickers)
      if (upper == t) return true;
  }
  const std::string lower = unicode::to_lower(security.name);
  for (std::string_view w : records_detail::kCashNameWords)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

bool is_sweep_transaction(TransactionKind kind, const OptionalText& subtype) {
  // A subtype alone is not enough: a buy marked as a sweep is still a buy and is not matched here.
  if (kind != TransactionKind::Other || !subtype) return false;
  return unicode::ascii_upper(*subtype).find("SWEEP") != std::string::npos;
}

}  // namespace sweep

}  // namespace vek::core
