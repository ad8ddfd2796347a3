#pragma once
// How an account is named where a person reads it (the window's lists and groupings, the
// agent's answers): by its display name, its name, or its kind.

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"

namespace vek::core {

// "Brokerage", "Roth IRA", "Traditional IRA", "401(k)", or a custom kind's own text.
std::string account_kind_label(const AccountType& type);

// The display name trimmed when it is not blank; else the name as stored (even empty);
// else the kind's label.
std::string account_display_name(const Account& account);

// Every account's name as a list or a grouping shows it, keyed by account id, so no two read
// the same: the display name; where others read the same, " · " and the institution when
// theirs differs, then " ··" and the last four digits of the account number when that
// tells them apart; accounts still alike are numbered " (2)", " (3)" in order of opening
// (then of id), the first left as it is.
std::map<std::string, std::string> distinct_account_names(std::span<const Account* const> accounts);
std::map<std::string, std::string> distinct_account_names(std::span<const Account> accounts);

}  // namespace vek::core
