/*
 * Derives a short token from an account id by hashing, and goes back from token to id by hashing
 * each listed account and comparing. Nothing is remembered between calls, so a lookup costs one
 * hash per account.
 */
#include "agent/alias/alias.h"

#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <optional>

#include "agent/log_text.h"
#include "agent/readonly/reference.h"

namespace vek::agent::alias {

std::string account_alias(std::string_view account_id) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(account_id.data()), account_id.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "acct-";
  // Each byte gives two digits, high nibble first: 0x3f becomes "3f".
  for (size_t i = 0; i < 5; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0f]);
  }
  return out;
}

readonly::ReadResult<vek::core::AccountId> resolve_account(const readonly::ReadOnlyPool& pool,
                                                           std::string_view text) {
  VEK_TRY(auto accounts, readonly::list_accounts(pool));
  std::optional<vek::core::AccountId> found;
  size_t matches = 0;
  // Every account is compared, so that a second match is seen.
  for (const auto& account : accounts) {
    if (account_alias(account.id.str()) != text) continue;
    if (++matches == 1) found = account.id;
  }
  // Five bytes are only 40 bits, so two ids can share an alias; neither is picked over the other.
  if (matches > 1)
    return Err(AgentError{"account alias collision; contact support", false, ErrorCode::Conflict});
  if (!found) return Err(AgentError::not_found("no account with id '" + log_text(std::string(text)) + "'"));
  return std::move(*found);
}

}  // namespace vek::agent::alias
