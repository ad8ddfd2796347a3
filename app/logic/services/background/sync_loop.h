#pragma once
// The loop's own state and one cycle's, the phases after the quote refresh as an
// interface, and the steps of the frame: hydration, the security listing and the orphan
// prune. A cycle runs its phases one after another on one worker thread; between cycles
// the loop holds no thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/services/background/background.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/yahoo_profile/fetch.h"

namespace vek::app::background {

enum class SyncStepErrorKind {
  Storage,         // the database refused a read or a write
  Service,         // the market-data service or the network failed
  NoData,          // the service answered with nothing to use
  BadStoredValue,  // a stored value could not be read back
};

// Why one step of a cycle stopped: its kind, and the words its log line and status text carry.
struct SyncStepError {
  SyncStepErrorKind kind = SyncStepErrorKind::Service;
  std::string message;
  friend bool operator==(const SyncStepError&, const SyncStepError&) = default;
};

// The watch cells' publishing ends.
struct WatchSenders {
  data::LatestValue<std::optional<core::Instant>>::Sender last_quote_refresh;
  data::LatestValue<bool>::Sender sync_running;
  data::LatestValue<state::NetworkState>::Sender network_state;
  data::LatestValue<bool>::Sender fx_refreshing;
};

// What the loop keeps from cycle to cycle; the phases read and write it directly.
struct LoopState {
  explicit LoopState(WatchSenders senders) : cells(std::move(senders)) {}

  std::shared_ptr<data::SqliteRepository> repo;
  std::shared_ptr<MarketData> market;
  std::shared_ptr<const data::Clock> clock;
  std::shared_ptr<std::atomic<uint64_t>> sync_interval_secs;
  std::shared_ptr<std::atomic<bool>> always_open;
  std::shared_ptr<window::Locked<std::string>> benchmark_ticker;
  std::shared_ptr<window::Locked<core::Currency>> base_currency;
  std::shared_ptr<activity::ActivityList> activity;
  std::shared_ptr<window::SharedIdSet> quotes_in_flight;
  std::shared_ptr<services::HistoryQueue> chart_republish;
  std::shared_ptr<const data::sync_fundamentals::FundamentalsSources> fundamentals;
  std::shared_ptr<const data::yahoo_profile::YahooProfileClient> profile_client;
  WatchSenders cells;
  state::NetworkState network = state::NetworkState::Unknown;  // the value the network cell holds
  // True once the runtime stops; empty: never. A cycle then ends at its next step or
  // security, so the runtime's shutdown does not wait out a whole cycle.
  std::function<bool()> stopping;

  // Security id to the time of its last price-bar fetch; hydrated once at start.
  window::Locked<std::map<std::string, core::Instant>> last_bars_fetch;
  bool reclassified = false;
  bool names_backfilled = false;
  window::Locked<std::set<std::string>> split_synced_ids;
  std::atomic<uint64_t> last_benchmark_fetch{0};  // Unix seconds; 0: never
  std::string last_benchmark_ticker;

  uint64_t cycle_count = 0;
  // Cycles in a row that found the service unreachable: each only probes the network with
  // one request, and the waits between them grow (offline_wait_length).
  uint32_t offline_cycles = 0;

  // The last exchange-rate refresh of this run: when (monotonic) and for which currencies.
  std::optional<data::Clock::TimePoint> fx_last_refresh;
  std::vector<core::Currency> fx_last_set;
};

// One cycle's flags and the security listing's results.
struct Cycle {
  bool first_cycle = false;
  bool prices_requested = false;
  bool fx_forced = false;
  bool quotes_forced = false;
  bool offline = false;

  std::set<std::string> active_ids;
  std::set<core::Currency> currencies;                    // of the active securities
  std::map<std::string, core::Currency> ticker_currency;  // upper-cased ticker
  std::map<std::string, std::string> quote_ticker_map;    // ticker as stored -> security id
  std::vector<std::string> quote_list;                    // as stored, in listing order

  // The price-bar refresh's counts, read by its summary after the split sync.
  uint64_t bars_refreshed = 0;
  uint64_t bars_skipped = 0;
  uint64_t bars_failed = 0;
};

// The phases between the quote refresh and the prune. The loop calls the split sync, the
// benchmark and the sector profiles only when the cycle is not offline, and the sector
// profiles only with a profile client.
class CyclePhases {
 public:
  virtual ~CyclePhases() = default;
  virtual void refresh_price_bars(LoopState&, Cycle&) {}
  virtual void sync_splits(LoopState&, Cycle&) {}
  virtual void price_bar_summary(LoopState&, Cycle&) {}
  virtual void refresh_benchmark(LoopState&, Cycle&) {}
  virtual void refresh_sector_profiles(LoopState&, Cycle&) {}
  virtual void refresh_fundamentals(LoopState&, Cycle&) {}
};

inline constexpr std::chrono::seconds kMinimumWait{5};
inline constexpr uint64_t kPruneEvery = 10;
inline constexpr int64_t kAuditRetentionDays = 90;

// The state and the handle over the same cells, before anything runs.
struct Background {
  std::shared_ptr<LoopState> state;
  BackgroundHandle handle;
  // The reading ends of the handle's channels.
  std::shared_ptr<RequestChannel<Unit>> wake;
  std::shared_ptr<RequestChannel<Unit>> price_refresh;
  std::shared_ptr<RequestChannel<core::Currency>> fx_requests;
};
Background make_background(const BackgroundInputs& inputs, std::shared_ptr<const data::Clock> clock);

// An activity line of the sync kind.
void push_sync(LoopState& loop, bool failed, std::string message);
// A succeeded activity line of the fetch kind.
void push_fetch(LoopState& loop, std::string message);

// The loop clock's wall time.
core::Instant wall_now(const LoopState& loop);

// The runtime is stopping: a cycle leaves at its next step or security.
bool loop_stopping(const LoopState& loop);

// max(interval, 5 s).
std::chrono::seconds wait_length(uint64_t interval_secs);
// The wait after the n-th offline cycle in a row: 30 s, doubling, never past the interval's
// wait; the interval's wait with none.
std::chrono::seconds offline_wait_length(uint64_t interval_secs, uint32_t offline_cycles);

// Fills last_bars_fetch from the stored quote fetch times.
void hydrate_last_bars_fetch(LoopState& loop);
// The UTC instant of whole Unix seconds; none outside the calendar's range.
std::optional<core::Instant> instant_from_unix(int64_t seconds);

// Fills the cycle's listing; false (after its activity line) when a listing failed.
bool list_securities_for_cycle(LoopState& loop, Cycle& cycle);
// Whether a listed security is quoted.
bool quotable(const core::Security& security);

// Drops the market data of inactive securities, keeping the benchmark's.
void prune_orphans(LoopState& loop);

// Everything a cycle does after its flags are set, from `sync_running` on.
void run_cycle(LoopState& loop, Cycle& cycle, CyclePhases& phases);

}  // namespace vek::app::background
