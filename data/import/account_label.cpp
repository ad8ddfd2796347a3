/*
 * Picks the text an account is shown by: a stored account's own label, or for a new one a name
 * joined from its broker and number.
 */
#include "data/import/account_label.h"

#include <algorithm>

#include "core/unicode.h"

namespace vek::data::import {

std::string account_label_or_id(const core::Account& account) {
  if (account.display_name) return *account.display_name;
  if (account.nickname) return *account.nickname;
  return account.id.str();
}

std::optional<std::string> layout_broker(std::string_view layout) {
  if (layout.empty() || layout == "generic" || layout == "ofx") return std::nullopt;
  if (layout == "ibkr") return "Interactive Brokers";
  if (layout == "etrade") return "E*TRADE";
  // The first character may take several bytes, so the rest starts at its byte length and not at
  // 1: "acme" gives "Acme".
  const std::string_view first = core::unicode::take_scalars(layout, 1);
  return core::unicode::to_upper(first) + std::string(layout.substr(first.size()));
}

std::string imported_account_name(std::optional<std::string_view> broker, std::string_view number) {
  const std::string_view trimmed = core::unicode::trim(number);
  const std::string_view named = broker ? core::unicode::trim(*broker) : std::string_view();
  // A blank broker counts as none.
  std::string name(named.empty() ? std::string_view("Imported") : named);
  if (trimmed.empty()) return name;
  // A number ending in four digits goes by them; any other key is shown whole.
  const std::string_view last = trimmed.size() > 4 ? trimmed.substr(trimmed.size() - 4) : std::string_view();
  const bool digits =
      !last.empty() && std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? name + " \u2026" + std::string(last) : name + " " + std::string(trimmed);
}

}  // namespace vek::data::import
