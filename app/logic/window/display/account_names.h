#pragma once
// Short forms of the long account names a brokerage connection delivers ("Alpha Securities
// Roth IRA - ****5678"): the name without the institution, filler words and account numbers,
// the masked number alone, and the account type alone. Pure and cheap: views call them on
// every render.
//
// Shared rules: " - " (space, hyphen, space) separates words as one space would; a hyphen
// inside a word does not ("Self-Directed"). Words are split on Unicode white space.

#include <optional>
#include <string>
#include <string_view>

namespace vek::app::accounts {

// The name without its leading institution words (up to three capitalised words of at most
// 12 characters that are not account-type words), without "account", unmasked numbers of
// five or more digits and the masked number, which comes back last (the last one wins).
// A name with neither "****" nor " - " is returned unchanged, and so is one that would
// come out empty. Em and en dashes between spaces separate words too.
std::string short_account_name(std::string_view name);

// The first word that starts with "****", whole; none without one.
std::optional<std::string> masked_number_part(std::string_view name);

// "Roth IRA", "Traditional IRA", "IRA", "401(k)", "HSA" or "Brokerage" by the words the name
// holds (ASCII case ignored, in that order of precedence); otherwise the short name.
std::string account_type_part(std::string_view name);

}  // namespace vek::app::accounts
