/*
 * Resolves what was navigated to into a security id and checks transactions for that id. An
 * explicit id wins; otherwise the ticker is tried against positions, then securities, and finally
 * stands in as the id itself. selected_security_id passes a missing selection on as none, which
 * security_is_held answers with false.
 */
#include "app/logic/pages/security/security_id.h"

#include "core/unicode.h"
#include "data/repo/prices.h"

namespace vek::app::security {

namespace {
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only ASCII letters fold; every other byte must match exactly.
bool same_ticker(std::string_view a, std::string_view b) {
  // Equal lengths keep the index into b within range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}
}  // namespace

std::string resolve_security_id(const SecurityRef& ref, std::span<const state::PositionRow> positions,
                                std::span<const core::Security> securities) {
  if (ref.security_id) return *ref.security_id;
  const std::string_view trimmed = core::unicode::trim(ref.symbol);
  if (trimmed.empty()) return {};
  // Positions come before securities, so a ticker found in both takes the position's id.
  for (const state::PositionRow& row : positions)
    if (same_ticker(row.symbol, trimmed)) return row.security_id;
  // The benchmark's own row carries its ticker but is no security to tag or show.
  for (const core::Security& s : securities)
    if (s.ticker && same_ticker(*s.ticker, trimmed) && !data::repo::is_store_series_id(s.id.str()))
      return s.id.str();
  // Nothing matched: " abc " becomes "ABC", so the result is still a usable key.
  return core::unicode::to_upper(trimmed);
}

std::optional<std::string> selected_security_id(const std::optional<SecurityRef>& selected,
                                                std::span<const state::PositionRow> positions,
                                                std::span<const core::Security> securities) {
  if (!selected) return std::nullopt;
  return resolve_security_id(*selected, positions, securities);
}

bool security_is_held(const std::optional<std::string>& security_id,
                      std::span<const state::TransactionRow> transactions) {
  if (!security_id) return false;
  for (const state::TransactionRow& t : transactions) {
    // Ids are compared byte for byte, without the case folding used for tickers.
    if (t.security_id != *security_id) continue;
    // One such entry is enough; quantities are not summed, so a position sold in full still
    // counts.
    if (t.kind == core::TransactionKind::Buy || t.kind == core::TransactionKind::Sell ||
        t.kind == core::TransactionKind::Dividend)
      return true;
  }
  return false;
}

}  // namespace vek::app::security
