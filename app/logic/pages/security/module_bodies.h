#pragma once
// What the security page's research module bodies are rebuilt from: plain records taken
// from the window's signals, each computed by the body's key function on every change.

#include <memory>
#include <optional>
#include <string>

#include "app/logic/pages/security/research/ownership.h"
#include "app/logic/pages/security/security_id.h"
#include "app/logic/window/state/market_data.h"
#include "core/decimal.h"
#include "core/overview.h"

namespace vek::app::security {

using OwnershipTab = research::HolderKind;

// The loaded research while its overview is the selection's (symbols upper-cased), with the
// tab; none otherwise.
struct OwnershipState {
  std::shared_ptr<const state::SecurityResearch> entry;
  OwnershipTab tab = OwnershipTab::Institution;
};
std::optional<OwnershipState> ownership_state(const std::optional<SecurityRef>& selected,
                                              std::shared_ptr<const state::SecurityResearch> research,
                                              OwnershipTab tab);

// A copy of the selection's overview and the close of the last cached price; none while
// the overview is another symbol's or not loaded.
struct EstimatesState {
  core::CompanyOverview overview;
  std::optional<core::Decimal> price;
};
std::optional<EstimatesState> overview_and_price_for_selected(const std::optional<SecurityRef>& selected,
                                                              const state::SecurityResearch* research);

}  // namespace vek::app::security
