#include "data/snaptrade/sync/mapping.h"

#include <array>

#include "core/unicode.h"
#include "data/snaptrade/account_type.h"
#include "log/log.h"

namespace vek::data::snaptrade::sync {
namespace {
namespace mapping_detail {

constexpr std::string_view kLogTarget = "vek_data::snaptrade::sync";

struct TypeRule {
  std::string_view needle;
  core::AccountType::Kind kind;
};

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
  size_t at = text.size();
  for (int n = 0; n < 4; ++n) {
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
  return snaptrade::account_type_text(account.raw_type, account.meta ? &*account.meta : nullptr);
}

core::AccountType account_type_from_text(const std::optional<std::string>& text) {
  using namespace mapping_detail;  // NOLINT: function scope
  if (!text) return core::AccountType::Brokerage;
  const std::string_view trimmed = core::unicode::trim(*text);
  if (trimmed.empty()) return core::AccountType::Brokerage;
  const std::string lower = core::unicode::ascii_lower(trimmed);
  for (const TypeRule& r : kTypeRules) {
    if (lower.find(r.needle) != std::string::npos) return r.kind;
  }
  return core::AccountType::custom(std::string(trimmed));
}

core::SecurityType security_type_from_code(const std::optional<std::string>& code) {
  using core::SecurityType;
  if (!code) return SecurityType::Stock;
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
  if (!four || base.find(*four) != std::string::npos) return base;
  return base + " - ****" + *four;
}

core::Account map_account(const Account& account, const core::Decimal& cash, core::Currency currency,
                          core::Instant now) {
  using namespace mapping_detail;  // NOLINT: function scope
  core::Account out;
  out.id = core::AccountId(account.id);
  out.institution = account.institution_name ? *account.institution_name : base_name(account);
  out.account_type = account_type_from_text(account_type_text(account));
  out.nickname = display_label(account);
  out.linked_via = core::LinkSource::SnapTrade;
  out.created_at = now;
  out.cash_balance = cash;
  out.cash_currency = currency;
  out.source = "snaptrade";
  out.tracking = core::Tracking::Ledger;
  if (account.number) {
    const std::string_view trimmed = core::unicode::trim(*account.number);
    if (!trimmed.empty()) out.account_number = std::string(trimmed);
  }
  return out;
}

}  // namespace vek::data::snaptrade::sync
