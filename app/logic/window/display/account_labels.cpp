/*
 * Turns an account and its type into display text, trying the account's own names before the label
 * of its type.
 */
#include "app/logic/window/display/account_labels.h"

#include "core/unicode.h"

namespace vek::app::main {

std::string account_kind_label(const core::AccountType& type) {
  switch (type.kind) {
    case core::AccountType::Brokerage: return "Brokerage";
    case core::AccountType::RothIra: return "Roth IRA";
    case core::AccountType::TradIra: return "Traditional IRA";
    case core::AccountType::Plan401k: return "401(k)";
    case core::AccountType::Custom: return type.label;
  }
  // Reached only by a kind value outside the cases above.
  return type.label;
}

std::pair<std::string, std::string> account_type_key_and_label(const core::AccountType& type) {
  return {type.key(), account_kind_label(type)};
}

std::string account_display_name(const core::Account& account) {
  if (account.display_name) {
    // A display name that trims to nothing counts as absent, so the nickname is tried next; that
    // one is returned untrimmed.
    std::string_view trimmed = core::unicode::trim(*account.display_name);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  if (account.nickname) return *account.nickname;
  return account_kind_label(account.account_type);
}

}  // namespace vek::app::main
