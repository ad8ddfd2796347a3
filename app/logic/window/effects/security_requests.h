#pragma once
// The security page's background loads: the security-open load whenever the selection
// changes, on any page, and fundamentals for the page's own symbol and for its related
// securities when the page shows a new subject.

#include <string>
#include <vector>

#include "core/overview.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// The related symbols of `profile` when it belongs to `symbol` (ASCII case ignored):
// upper-cased, without empty ones and the security itself, sorted, once each.
std::vector<std::string> related_symbols(const core::CompanyOverview* profile, const std::string& symbol);

// Starts the security-open load for each new selection, with its research awaited until the
// load's first answer comes (`LoadedState::security_research_awaited`); nothing is awaited
// while no security is open.
void install_security_open_effect(const state::AppState& s);
// Asks for fundamentals when the security page's subject changes: the symbol when it is
// new, then the related list when it is new and not empty.
void install_security_research_effect(const state::AppState& s);

}  // namespace vek::app::window
