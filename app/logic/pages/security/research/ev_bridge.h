#pragma once
// The enterprise-value bridge card's texts: the enterprise value in its header, the title's
// derivation, and the six steps from the price to the total enterprise value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/pages/security/valuation/view_model.h"
#include "core/derivation.h"

namespace vek::app::security::research {

inline constexpr std::string_view kEvBridgeTitle = "Enterprise Value Bridge";

// The compact money text of the enterprise value.
std::string ev_header_text(const valuation::BridgeView& bridge);
// Price, shares, debt and cash with their sources and dates.
core::Derivation ev_bridge_derivation(const valuation::BridgeView& bridge);

// One step of the bridge: an operator, a name, a money amount or the share count, and the
// source note with its link.
struct EvRow {
  std::string op;
  std::string name;
  std::optional<core::Decimal> amount;  // a money step; none shows "n/a"
  std::optional<std::string> shares;    // the share count's text instead of an amount
  std::string source;
  std::optional<std::string> link;
};
std::vector<EvRow> ev_rows(const valuation::BridgeView& bridge);

// The diluted share count: "15.23B", "2.35M"; below a thousand whole and grouped.
std::string share_count_text(const core::Decimal& shares);

}  // namespace vek::app::security::research
