#pragma once
// Whether a figure made of the portfolio's amounts waits for an exchange rate: while nothing
// of what it is made of converts into the base currency it is unknown, not zero, and every
// page says why in the Overview's words (core::fx::unknown_reason). While only some of it
// converts, the figure is what could be valued, and the status bar names what is left out.

#include <optional>
#include <span>
#include <string>

#include "app/logic/window/state/portfolio_snapshot.h"

namespace vek::app::window {

// The whole portfolio's: "No USD→JPY rate stored yet; figures show once rates arrive" while
// nothing held converts; none while something does, or nothing is held.
std::optional<std::string> rates_wait(const state::PortfolioSnapshot& snapshot);

// The same over the accounts named (every account when none is named): none while any of
// theirs converts or they hold nothing.
std::optional<std::string> accounts_rates_wait(const state::PortfolioSnapshot& snapshot,
                                               std::span<const std::string> account_ids);

}  // namespace vek::app::window
