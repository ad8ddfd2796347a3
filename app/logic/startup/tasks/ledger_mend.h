#pragma once
// The one-time mend of holdings stored apart from their transactions (data/repo/
// ledger_positions.h), at the start: on the start-up's worker once the first data shows, and
// told to the person once when it changed any.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "data/clock.h"
#include "data/repo/repository.h"

namespace vek::app::startup {

inline constexpr std::string_view kLedgerMendTitle = "Holdings recalculated";

// "2 holdings did not match their transactions and were recalculated from them"
std::string ledger_mend_text(uint64_t corrected);

// Runs the mend; when it corrected a holding, posts the snapshot `rebuild` gives after it, the
// notice and its Activity line. A failure is logged and leaves the mend to the next start.
// Gives the holdings corrected.
uint64_t mend_ledger_positions(const data::SqliteRepository& repo, const window::MailboxHandle& mailbox,
                               const std::function<std::optional<state::PortfolioSnapshot>()>& rebuild,
                               const data::Clock& clock);

}  // namespace vek::app::startup
