#pragma once
// Daily price bars (the prices table): the newest bars of many securities at once, the
// newest bars of one, the earliest bar's time, the bar store with its same-day
// replacement, and the value-only "snapshot" bar of a dated position.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/records.h"
#include "core/valuation.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// The reserved security id the benchmark's bars are stored under: "__benchmark_", the
// symbol trimmed and upper-cased, "__".
core::SecurityId benchmark_series_id(std::string_view symbol);

// Whether a security id is one the store keeps a series of its own under (it begins "__", as
// the benchmark's does): no security a person holds, follows or writes about.
bool is_store_series_id(std::string_view security_id);

// Security id to the newest `limit` bars of each, as series ascending by time with only the
// times, prices and closes the valuation reads; a security without bars has no entry.
// Only those columns are read, each decoded as price_bar_from_row decodes it: a row whose
// time, close or adjusted close does not decode is skipped and counted in a warning, one
// with only another column bad is kept.
// `stop`, when given, is asked between securities and every few thousand rows of a scan
// (from the scan's threads too): once it says true the read ends with `read_stopped()`.
using StopRead = std::function<bool()>;
RepoResult<core::valuation::SeriesMap> load_price_series(const SqliteRepository& repo,
                                                         std::span<const core::SecurityId> ids,
                                                         uint32_t limit, const StopRead& stop = {});
// The error of a read its `stop` ended.
stored::Error read_stopped();
// A large table is read in pieces of its stored order on their own connections; tests
// pin small pieces (zero: the usual ones).
void pin_series_pieces(int64_t rows_per_piece, int64_t most_pieces);
// One security's bars from the UTC day of `from` on, the same way.
RepoResult<core::valuation::PriceSeries> load_price_series_from(const SqliteRepository& repo,
                                                                const core::SecurityId& id,
                                                                core::Instant from, uint32_t limit);
// The newest `limit` bars of one security, newest first; bad rows skipped with a warning.
RepoResult<std::vector<core::PriceBar>> load_recent_prices(const SqliteRepository& repo,
                                                           const core::SecurityId& security_id,
                                                           uint32_t limit);

// The time of the security's earliest bar, or none without bars.
RepoResult<std::optional<core::Instant>> earliest_bar_ts(const SqliteRepository& repo,
                                                         const core::SecurityId& security_id);
// In one transaction: removes stored bars on the same UTC day as a new bar but at another
// time, inserts or replaces the bars, and clears the unavailability marker of every
// security of the list; then bumps the price generation with each security's earliest
// day written. Gives the number of bars given.
// Any failure leaves the table as it was.
RepoResult<uint64_t> store_bars(SqliteRepository& repo, std::span<const core::PriceBar> bars);

// The source of a bar a statement's price gave (write_statement_bar_on).
inline constexpr std::string_view kStatementBarSource = "statement";

// A statement's price of `day` for a security whose stored bars end before that day: the
// day's bar, every price the statement's, volume 0, source "statement", stamped at the time
// of day of the newest stored bar (the close the others stand for), else 00:00 UTC. The
// market's own bar of the day replaces it (store_bars drops another bar of its day). False,
// nothing written, when a bar of that day or later is stored.
RepoResult<bool> write_statement_bar_on(sql::Connection& conn, const core::SecurityId& security_id,
                                        core::Date day, const core::Decimal& price);
// The time of the newest bar the market gave (a statement's bar is none), from which a
// refresh goes on; none without one.
RepoResult<std::optional<core::Instant>> newest_market_bar_ts(sql::Connection& conn,
                                                              const core::SecurityId& security_id);

// The bar of a value-only dated position: day at 00:00 UTC, every price the value,
// volume 0, source "snapshot"; replaces the bar of that exact time, touches no other.
RepoResult<vek::Unit> write_snapshot_bar_on(sql::Connection& conn, const core::SecurityId& security_id,
                                            core::Date day, const core::Decimal& value);

// Columns by name; the first column or value that does not decode is the error.
RepoResult<core::PriceBar> price_bar_from_row(const sql::Row& row);

// What the history fetch queues store through, without depending on the repository.
class PriceBarStore {
 public:
  virtual ~PriceBarStore() = default;
  virtual RepoResult<std::optional<core::Instant>> earliest_bar_ts(
      const core::SecurityId& security_id) const = 0;
  virtual RepoResult<uint64_t> store_bars(std::span<const core::PriceBar> bars) const = 0;
};

// The store over the repository's database.
class SqlitePriceBarStore final : public PriceBarStore {
 public:
  explicit SqlitePriceBarStore(std::shared_ptr<SqliteRepository> repo) : repo_(std::move(repo)) {}
  RepoResult<std::optional<core::Instant>> earliest_bar_ts(
      const core::SecurityId& security_id) const override {
    return repo::earliest_bar_ts(*repo_, security_id);
  }
  RepoResult<uint64_t> store_bars(std::span<const core::PriceBar> bars) const override {
    return repo::store_bars(*repo_, bars);
  }

 private:
  std::shared_ptr<SqliteRepository> repo_;
};

}  // namespace vek::data::repo
