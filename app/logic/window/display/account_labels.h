#pragma once
// How an account is named in the window: by its display name, its name, or its kind.

#include <string>
#include <utility>

#include "core/records.h"

namespace vek::app::main {

// "Brokerage", "Roth IRA", "Traditional IRA", "401(k)", or a custom kind's own text.
std::string account_kind_label(const core::AccountType& type);

// The storage key ("brokerage", "roth_ira", "trad_ira", "401k", "custom:<label>") with the
// label above.
std::pair<std::string, std::string> account_type_key_and_label(const core::AccountType& type);

// The display name trimmed when it is not blank; else the name as stored (even empty);
// else the kind's label.
std::string account_display_name(const core::Account& account);

}  // namespace vek::app::main
