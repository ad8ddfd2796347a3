#pragma once
// The snapshot's dated series: sparkline closes through the process-wide bar cache, the
// benchmark series, the return series (the total on a thread of its own, the accounts in
// a few shared walks beside it), and the fingerprint over all of them.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/dated_series.h"
#include "core/ledger_cash.h"
#include "core/records.h"
#include "core/valuation.h"
#include "data/history/dated_position_series.h"
#include "data/repo/read_cache.h"
#include "data/repo/repository.h"
#include "data/repo/transactions.h"

namespace vek::data::history {

using BarsHandle = std::shared_ptr<const core::valuation::SeriesMap>;

// The price bars of every security, kept for as long as the stored prices (the
// repository's price generation) and the set of security ids (their fingerprint) stay
// the same. One per process; the lock is never held across a database read.
class SparklineCache {
 public:
  BarsHandle find(uint64_t generation, uint64_t fingerprint) const;
  void store(uint64_t generation, uint64_t fingerprint, BarsHandle bars);

 private:
  struct Entry {
    uint64_t generation = 0;
    uint64_t fingerprint = 0;
    BarsHandle bars;
  };
  mutable std::mutex mu_;
  std::optional<Entry> entry_;
};

// The bars read per security while nothing dates the portfolio's history.
inline constexpr uint32_t kBarsPerSecurity = 2'000;
inline constexpr size_t kSparklinePoints = 120;

// SipHash-1-3 over the ids in byte order, each followed by 0xFF.
uint64_t ids_fingerprint(std::vector<std::string> ids);

// How many of a security's newest daily bars cover the history from `first` (the first
// transaction or dated position) to `today`: a bar a calendar day at most, and a week
// before `first` for the price it starts from. kBarsPerSecurity without a first day.
uint32_t history_bar_limit(std::optional<core::Date> first, core::Date today);

// The cached bars when generation, ids and limit are unchanged; otherwise every security's
// newest `limit` bars (an empty map when the read fails), oldest first, from the
// repository's read cache, which reads again only the securities stored since; then cached.
BarsHandle load_bars(const data::SqliteRepository& repo, SparklineCache& cache,
                     std::span<const core::Security> securities, uint32_t limit);

// Each security's newest closes, at most kSparklinePoints, oldest first, from bars held
// oldest first.
core::SparklineMap sparklines(const core::valuation::SeriesMap& bars);

// The benchmark's bars oldest first, at the adjusted close when there is one.
core::DatedSeries benchmark_series(std::vector<core::PriceBar> bars);

// SipHash-1-3: the number of series, each series (key, 0xFF, its length, its points as
// time and value bits) in key order, the pairs, then the benchmark points.
uint64_t series_fingerprint(const std::map<std::string, core::DatedSeries>& series,
                            const std::vector<std::pair<std::string, std::string>>& pairs,
                            const core::DatedSeries& benchmark);

// What a build's walk of the total found, held by a build of the portfolio's series alone
// (ReturnSeries::total_walk) for a whole build after it over the same lists.
struct TotalWalk;
using TotalWalkHandle = std::shared_ptr<const TotalWalk>;

struct ReturnSeriesInputs {
  // As stored, or with the cash their rows leave when `outside` comes with them.
  std::span<const core::Account> accounts;
  std::span<const core::Holding> holdings;
  std::span<const core::Transaction> transactions;
  const core::valuation::SecurityMap& securities;
  const core::valuation::SeriesMap& bars;
  const core::FxRates& fx;
  core::Currency base;
  std::span<const data::repo::HoldingSnapshot> holding_snapshots;
  core::Date today;
  // The shared lists `transactions` and `bars` are, when they are: then the series of the
  // last call whose inputs are the same are taken over instead of computed again.
  std::shared_ptr<const data::repo::Ledger> ledger = nullptr;
  BarsHandle bar_handle = nullptr;
  // What `core::ledger_cash::ledger_cash` gave for the accounts; none: computed here.
  const core::ledger_cash::OutsideMoney* outside = nullptr;
  // How `ledger` came from the list read before it, when the read told: its unchanged
  // rows are then known without comparing them.
  const data::repo::LedgerOrigin* origin = nullptr;
  // The portfolio's own series alone ("total", "__investment__", the dated positions'
  // accounts) with every pair: the accounts that have series are found, theirs not valued.
  bool portfolio_only = false;
  // A build's total walk over these same lists (the very transactions and bars, equal
  // securities and rates): taken in place of walking the total again while its holdings are
  // the ones the total walks.
  TotalWalkHandle total_walk = nullptr;
};

struct ReturnSeries {
  // "total", "__investment__", per account its growth index, "__val__" (with cash),
  // "__held__" (the holdings alone) and "__base__" (step bases).
  std::map<std::string, core::DatedSeries> series;
  std::vector<std::pair<std::string, std::string>> pairs;
  core::ledger_cash::OutsideMoney outside;  // money from and to elsewhere, as the series count it
  // The total's walk, from a build of the portfolio's series alone; none from a whole build.
  TotalWalkHandle total_walk;
};

// Why the snapshot could not be built: "total TWR thread panicked" or "account TWR thread
// panicked". The message is what the person reads; `detail` the reader's own words (a
// decoder's complaint), for the log.
struct SnapshotBuildError {
  std::string message;
  std::string detail{};
  // The message with its detail, as the log keeps it.
  std::string logged() const { return detail.empty() ? message : message + " [" + detail + "]"; }
  friend bool operator==(const SnapshotBuildError&, const SnapshotBuildError&) = default;
};

// The total on one thread and the accounts (by nickname, else kind label, then id) in a
// few walks beside it, each valuing several at once; the holdings of snapshot-tracked accounts stay out of
// the total, which takes their dated positions instead. A computation that throws fails the whole. With the
// shared lists given, a series whose inputs (its holdings and transactions, the securities, bars and rates)
// are those of the last call is that call's; one per process is kept.
Result<ReturnSeries, SnapshotBuildError> return_series(const ReturnSeriesInputs& in);

}  // namespace vek::data::history
