#pragma once
// Agents never see a stored account id: every account id they are shown is its alias, a
// short opaque token stable on this machine, and every account they name comes back
// through the resolver. There is no table of aliases; an alias is only ever compared.

#include <string>
#include <string_view>

#include "agent/readonly/access.h"
#include "core/ids.h"

namespace vek::agent::alias {

// "acct-" and the first five bytes of the SHA-256 of the id's bytes as ten lower-case
// hex digits. No salt, no trimming: the id exactly as stored.
std::string account_alias(std::string_view account_id);

// The stored id of the one account whose alias equals the text byte for byte: not_found
// when none does, conflict when several share it; the account read's own error as it is.
readonly::ReadResult<vek::core::AccountId> resolve_account(const readonly::ReadOnlyPool& pool,
                                                           std::string_view text);

}  // namespace vek::agent::alias
