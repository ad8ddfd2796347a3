/*
 * Finds a security's record by symbol or by id in the list it is handed and picks the name to
 * show: the record's own when it is not empty, else the one the caller kept. The symbol forms all
 * go through record_named, and nothing is stored between calls.
 */
#include "app/logic/window/security/names.h"

#include <utility>

#include "core/unicode.h"
#include "data/repo/prices.h"

namespace vek::app::security {

const core::Security* record_named(std::string_view symbol, std::span<const core::Security> securities) {
  const std::string_view trimmed = core::unicode::trim(symbol);
  if (trimmed.empty()) return nullptr;
  const std::string folded = core::unicode::ascii_upper(trimmed);
  // An id match is only remembered, since a ticker match further down wins over it: with a record
  // of id X followed by one of id Y and ticker X, the symbol "x" finds Y.
  const core::Security* by_id = nullptr;
  for (const core::Security& s : securities) {
    if (data::repo::is_store_series_id(s.id.str())) continue;
    if (s.ticker && core::unicode::ascii_upper(*s.ticker) == folded) return &s;
    if (!by_id && s.id.str() == core::unicode::to_upper(trimmed)) by_id = &s;
  }
  return by_id;
}

std::string name_as_now(std::string_view symbol, const std::string& kept,
                        std::span<const core::Security> securities) {
  const core::Security* record = record_named(symbol, securities);
  return record && !record->name.empty() ? record->name : kept;
}

state::RecentSecurity named_as_now(state::RecentSecurity entry, std::span<const core::Security> securities) {
  entry.name = name_as_now(entry.symbol, entry.name, securities);
  return entry;
}

std::string name_by_id_as_now(std::string_view security_id, const std::string& kept,
                              std::span<const core::Security> securities) {
  for (const core::Security& s : securities)
    if (s.id.str() == security_id) return s.name.empty() ? kept : s.name;
  return kept;
}

}  // namespace vek::app::security
