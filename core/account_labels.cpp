#include "core/account_labels.h"

#include <algorithm>
#include <cctype>

#include "core/unicode.h"

namespace vek::core {

std::string account_kind_label(const AccountType& type) {
  switch (type.kind) {
    case AccountType::Brokerage: return "Brokerage";
    case AccountType::RothIra: return "Roth IRA";
    case AccountType::TradIra: return "Traditional IRA";
    case AccountType::Plan401k: return "401(k)";
    case AccountType::Custom: return type.label;
  }
  return type.label;
}

std::string account_display_name(const Account& account) {
  if (account.display_name) {
    std::string_view trimmed = unicode::trim(*account.display_name);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  if (account.nickname) return *account.nickname;
  return account_kind_label(account.account_type);
}

namespace {
// The last four digits of the number, none without four.
std::string last_digits(const std::optional<std::string>& number) {
  if (!number) return {};
  std::string digits;
  for (char c : *number)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits.size() >= 4 ? digits.substr(digits.size() - 4) : std::string();
}

// Each name that more than one entry reads, once.
template <class Name>
std::map<std::string, size_t> counts(const std::vector<const Account*>& list, Name name) {
  std::map<std::string, size_t> out;
  for (const Account* a : list) ++out[name(a)];
  return out;
}
}  // namespace

std::map<std::string, std::string> distinct_account_names(std::span<const Account* const> accounts) {
  std::vector<const Account*> list(accounts.begin(), accounts.end());
  std::stable_sort(list.begin(), list.end(), [](const Account* a, const Account* b) {
    if (a->created_at != b->created_at) return a->created_at < b->created_at;
    return a->id.str() < b->id.str();
  });
  std::map<std::string, std::string> names;
  for (const Account* a : list) names[a->id.str()] = account_display_name(*a);
  auto name_of = [&](const Account* a) { return names[a->id.str()]; };

  // The institution, for the alike whose institutions are not all one.
  {
    const auto same = counts(list, name_of);
    std::map<std::string, std::map<std::string, size_t>> institutions;
    for (const Account* a : list)
      if (same.at(name_of(a)) > 1) ++institutions[name_of(a)][std::string(unicode::trim(a->institution))];
    std::map<std::string, std::string> next = names;
    for (const Account* a : list) {
      const std::string name = name_of(a);
      const std::string institution(unicode::trim(a->institution));
      if (same.at(name) > 1 && institutions[name].size() > 1 && !institution.empty() && institution != name)
        next[a->id.str()] = name + " \u00b7 " + institution;
    }
    names = std::move(next);
  }
  // The number's last digits, for the alike whose numbers differ.
  {
    const auto same = counts(list, name_of);
    std::map<std::string, std::string> next = names;
    for (const Account* a : list) {
      const std::string digits = last_digits(a->account_number);
      if (same.at(name_of(a)) > 1 && !digits.empty())
        next[a->id.str()] = name_of(a) + " \u00b7\u00b7" + digits;
    }
    names = std::move(next);
  }
  // A number for the ones still alike, in order.
  {
    const auto same = counts(list, name_of);
    std::map<std::string, size_t> seen;
    std::map<std::string, std::string> next = names;
    for (const Account* a : list) {
      const std::string name = name_of(a);
      if (same.at(name) < 2) continue;
      const size_t n = ++seen[name];
      if (n > 1) next[a->id.str()] = name + " (" + std::to_string(n) + ")";
    }
    names = std::move(next);
  }
  return names;
}

std::map<std::string, std::string> distinct_account_names(std::span<const Account> accounts) {
  std::vector<const Account*> list;
  list.reserve(accounts.size());
  for (const Account& a : accounts) list.push_back(&a);
  return distinct_account_names(std::span<const Account* const>(list));
}

}  // namespace vek::core
