/*
 * Assembles the fetch side of price history over one shared repository, and records finished
 * fetches in the memo that lets the worker skip a repeat.
 */
#include "app/logic/services/workers/history_sync.h"

namespace vek::app::services {

void mark_fetched(HistoryFetchMemo& memo, std::string_view key, core::Instant window_start,
                  const data::Clock& clock) {
  const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.wall());
  std::lock_guard lock(memo.mu);
  memo.value.insert_or_assign(std::string(key), FetchMemoEntry{now, window_start});
}

StoreBarsCallback store_bars_callback(std::shared_ptr<data::SqliteRepository> repo) {
  return [repo = std::move(repo)](std::vector<core::PriceBar> bars) -> StoreBarsTask {
    // The task owns its bars and a share of the repository, so it can run after the caller's list
    // is gone.
    return [repo, bars = std::move(bars)] { return data::repo::store_bars(*repo, bars); };
  };
}

std::shared_ptr<HistorySync> make_history_sync(std::shared_ptr<data::yahoo::DailyBarSource> source,
                                               std::shared_ptr<data::SqliteRepository> repo) {
  auto sync = std::make_shared<HistorySync>();
  sync->source = std::move(source);
  sync->bars = std::make_shared<const data::repo::SqlitePriceBarStore>(repo);
  // The move must come last: the bar store above takes its copy of the pointer first.
  sync->store = store_bars_callback(std::move(repo));
  return sync;
}

}  // namespace vek::app::services
