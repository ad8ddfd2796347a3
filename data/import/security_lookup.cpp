/*
 * Finds a security's id by CUSIP, comparing both sides trimmed and in lower case; the first match
 * in list order wins.
 */
#include "data/import/security_lookup.h"

#include "core/unicode.h"

namespace vek::data::import {

std::optional<std::string> security_id_by_cusip(std::string_view cusip,
                                                std::span<const core::Security> securities) {
  const std::string wanted = core::unicode::ascii_lower(core::unicode::trim(cusip));
  // Without this, a blank CUSIP would match a security whose stored one is blank.
  if (wanted.empty()) return std::nullopt;
  for (const core::Security& s : securities) {
    if (!s.cusip) continue;
    if (core::unicode::ascii_lower(core::unicode::trim(*s.cusip)) == wanted) return s.id.str();
  }
  return std::nullopt;
}

}  // namespace vek::data::import
