#pragma once
// The fetch side the price-history worker goes through: the daily-bar source, the bar
// store, the keys of fetches now running, the memo of recent fetches and the permits
// that bound concurrent fetches.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/datetime.h"
#include "core/records.h"
#include "data/clock.h"
#include "data/repo/prices.h"
#include "data/repo/repository.h"
#include "data/yahoo/daily_bars.h"

namespace vek::app::services {

// When a security's history was last fetched and from which start. Keyed by security id,
// which here is the upper-cased ticker; keys compare byte for byte.
struct FetchMemoEntry {
  core::Instant fetched_at{};
  core::Instant window_start{};
  friend bool operator==(const FetchMemoEntry&, const FetchMemoEntry&) = default;
};
using HistoryFetchMemo = window::Locked<std::unordered_map<std::string, FetchMemoEntry>>;

// Records a fetch now (the clock's wall time); a second record replaces the first.
void mark_fetched(HistoryFetchMemo& memo, std::string_view key, core::Instant window_start,
                  const data::Clock& clock);

// A store of one list of bars, run when the caller is ready; nothing is written before.
using StoreBarsTask = std::function<data::repo::RepoResult<uint64_t>()>;
using StoreBarsCallback = std::function<StoreBarsTask(std::vector<core::PriceBar>)>;
StoreBarsCallback store_bars_callback(std::shared_ptr<data::SqliteRepository> repo);

inline constexpr ptrdiff_t kHistoryPermits = 20;

struct HistorySync {
  std::shared_ptr<data::yahoo::DailyBarSource> source;
  std::shared_ptr<const data::repo::PriceBarStore> bars;  // the earliest stored bar
  StoreBarsCallback store;
  std::shared_ptr<window::Locked<std::set<std::pair<std::string, core::Date>>>> in_flight =
      std::make_shared<window::Locked<std::set<std::pair<std::string, core::Date>>>>();
  std::shared_ptr<HistoryFetchMemo> recent = std::make_shared<HistoryFetchMemo>();
  std::shared_ptr<std::counting_semaphore<kHistoryPermits>> permits =
      std::make_shared<std::counting_semaphore<kHistoryPermits>>(kHistoryPermits);
};

// The component over the market-data source and the database.
std::shared_ptr<HistorySync> make_history_sync(std::shared_ptr<data::yahoo::DailyBarSource> source,
                                               std::shared_ptr<data::SqliteRepository> repo);

}  // namespace vek::app::services
