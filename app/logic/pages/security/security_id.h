#pragma once
// Which security a page shows and whether the person holds it: the id resolved from what
// they navigated to, and the held flag over the transaction list.

#include <optional>
#include <span>
#include <string>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "core/records.h"

namespace vek::app::security {

// What the person navigated to: the symbol as typed or clicked, a name (may be empty) and
// the id when the link knew it.
struct SecurityRef {
  std::string symbol;
  std::string name;
  std::optional<std::string> security_id;
  friend bool operator==(const SecurityRef&, const SecurityRef&) = default;
};

// The id given (even when empty); else for the trimmed symbol the first position row, then
// the first security record, whose ticker matches it with ASCII letters compared without
// case; else the trimmed symbol upper-cased. A blank symbol gives the empty text.
std::string resolve_security_id(const SecurityRef& ref, std::span<const state::PositionRow> positions,
                                std::span<const core::Security> securities);

// None without a selection, else the resolved id.
std::optional<std::string> selected_security_id(const std::optional<SecurityRef>& selected,
                                                std::span<const state::PositionRow> positions,
                                                std::span<const core::Security> securities);

// Whether a buy, sell or dividend of the security (exact id) is on file; transfers, splits
// and the rest do not make a security held.
bool security_is_held(const std::optional<std::string>& security_id,
                      std::span<const state::TransactionRow> transactions);

}  // namespace vek::app::security
