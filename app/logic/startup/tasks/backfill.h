#pragma once
// The first price-history requests of a start: every held security, then the other active
// ones, offered to the history queue without waiting. The list built here is also what
// the overview sweep refreshes.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/services/background/markers.h"
#include "app/logic/services/workers/history_queue.h"
#include "core/datetime.h"
#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::app::startup {

inline constexpr std::chrono::hours kBackfillRange{24 * 1825};

// The held list followed by the active securities it lacks, in listing order: not of type
// Other, not a ":VALUE" balance placeholder, with a ticker. A failed listing adds nothing.
TickerList to_fetch_list(const data::SqliteRepository& repo, const TickerList& held);

// One request per pair, all stamped with the same time, range and generation value, into
// the queue's backlog (a closed queue drops them with a warning). Nothing for an empty list.
void enqueue_backfill(services::HistoryQueue& queue, const std::shared_ptr<std::atomic<uint64_t>>& generation,
                      const TickerList& to_fetch, const std::map<std::string, int64_t>& history_starts,
                      core::Instant now);

}  // namespace vek::app::startup
