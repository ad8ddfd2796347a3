#pragma once
// Decoded reads of one database file, kept for as long as nothing has committed to it
// since: the window's snapshot and the agent's tools read the same tables again and
// again, and a table read at the file's current data version is not decoded again.
//
// The data version is SQLite's, as a connection of the cache's own sees it: that
// connection never writes, so its version changes whenever any other connection of any
// process commits to the file (and the cache starts over when the file itself is
// replaced). A value read while the version changed is handed out but not kept.
//
// The ledger follows the file's own count of transaction changes (moved by triggers on
// every insert, update and delete, whoever writes), so a commit that leaves the
// transactions alone reads none of them again. After one that changed them, its rows are
// read again as stored text, and only the rows whose text changed are decoded again. Bars
// follow the price generation their writers count (below) instead of the data version,
// which every quote or ledger write changes: after a bar store only the securities it
// wrote are read again. The bars of the last two lists asked for are kept, so the window
// and the agent, each asking for its own, do not read every bar again after the other.
//
// The holdings, the securities, the exchange rates and the live quotes follow their tables'
// own counts of changes (moved by triggers as the ledger's is) as well, and a read of the
// ledger's rows alone its count: a commit that leaves the table alone, an audit row or a kept
// answer, reads it no more.
//
// A read is shared: a caller that finds the same read already under way waits for it
// and takes what it kept, so a start that fills the cache and the first call arriving
// meanwhile read the database once between them.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records.h"
#include "core/valuation.h"
#include "data/repo/repository.h"
#include "data/repo/transactions.h"

namespace vek::data::repo {

// How a ledger came from the one handed out before it: each row's place in that list, or
// kNew for a row read afresh. Told only for the list just before, so a caller that kept
// rows of an older one compares them instead.
struct LedgerOrigin {
  static constexpr uint32_t kNew = UINT32_MAX;
  const Ledger* ledger = nullptr;
  const Ledger* previous = nullptr;
  std::vector<uint32_t> from;
  // Whether it tells of `now` coming from `then`. `previous` may be gone: only a caller
  // that holds `then` may ask `same`, and only once this says yes.
  bool links(const Ledger* now, const Ledger* then) const { return now && ledger == now && previous == then; }
  // Whether `now` (a row of `ledger`) and `then` (of `previous`) are the same row,
  // unchanged: told by their places, else (rows of other lists) compared.
  bool same(const core::Transaction* now, const core::Transaction* then) const;
};

// The tables whose reads outlast commits to other tables.
enum class CountedTable : uint8_t { Holdings, Securities, FxRates, Quotes, Ledger };

class ReadCache {
 public:
  // The cache of this database file, one per file in the process (a file reached through
  // several pools shares it); a database without a file gets one of its own that keeps
  // nothing.
  static std::shared_ptr<ReadCache> for_path(const std::string& path);

  ReadCache(const ReadCache&) = delete;
  ReadCache& operator=(const ReadCache&) = delete;
  ~ReadCache();

  // What `load` reads on the repository, kept under `key` while the version stays; its
  // failure is handed out as it is, and not kept. A load must not ask for its own key
  // again, and reads everything it depends on itself: what it gives is kept at the
  // version seen before it ran.
  template <class T, class F>
  auto get(std::string_view key, F&& load)
      -> vek::Result<std::shared_ptr<const T>, typename decltype(load())::error_type> {
    const auto at = version();
    Claim claim;
    if (at) {
      if (auto hit = find_or_claim(key, *at, claim)) return std::static_pointer_cast<const T>(hit);
    }
    VEK_TRY(T value, load());
    auto shared = std::make_shared<const T>(std::move(value));
    if (at) keep(key, *at, shared);
    return shared;
  }

  // As `get` for a value that depends on the day as well (a window that ends today): kept for
  // `day` alone, so the first read of a new day reads afresh and takes the earlier day's place.
  template <class T, class F>
  auto get_on(std::string_view key, core::Date day, F&& load)
      -> vek::Result<std::shared_ptr<const T>, typename decltype(load())::error_type> {
    const std::string tag = day_tag(day);
    const auto at = version();
    Claim claim;
    if (at) {
      if (auto hit = find_or_claim(key, *at, claim, tag)) return std::static_pointer_cast<const T>(hit);
    }
    VEK_TRY(T value, load());
    auto shared = std::make_shared<const T>(std::move(value));
    if (at) keep(key, *at, shared, true, tag);
    return shared;
  }

  // As `get` for a value read from `table` alone, and kept across commits too while the
  // table's count of changes, taken before `load` runs, stays.
  template <class T, class F>
  auto get(std::string_view key, CountedTable table, F&& load)
      -> vek::Result<std::shared_ptr<const T>, typename decltype(load())::error_type> {
    const auto at = version();
    Claim claim;
    std::optional<std::pair<Version, int64_t>> counted;  // the version, the table's count
    if (at) {
      if (auto hit = find_or_claim(key, *at, claim)) return std::static_pointer_cast<const T>(hit);
      if (const auto changes = table_changes(table)) {
        counted.emplace(*at, *changes);
        if (auto kept = recall_counted(key, *changes)) {
          keep(key, *at, kept, false);
          return std::static_pointer_cast<const T>(kept);
        }
      }
    }
    VEK_TRY(T value, load());
    auto shared = std::make_shared<const T>(std::move(value));
    if (at) keep(key, *at, shared);
    if (counted) remember_counted(key, counted->first, counted->second, shared);
    return shared;
  }

  // A value of the caller's own kept across commits, until the file is replaced or the
  // cache is cleared: what is derived from other reads, kept with those reads' values, so
  // that the caller can tell whether its inputs are still the same and take it again.
  template <class T>
  std::shared_ptr<const T> remembered(std::string_view key) const {
    return std::static_pointer_cast<const T>(recall(key));
  }
  void remember(std::string_view key, std::shared_ptr<const void> value);

  // How many times each kind of value was read from the database since the cache was
  // made; a value taken from the cache, or from a read another caller shared, counts
  // nothing.
  struct Reads {
    uint64_t ledger = 0;       // whole or in part
    uint64_t ledger_rows = 0;  // the rows those reads took from the database
    uint64_t series = 0;       // whole or in part
    uint64_t values = 0;       // every `get` key together
    std::map<std::string, uint64_t, std::less<>> values_by_key;
    friend bool operator==(const Reads&, const Reads&) = default;
  };
  Reads reads() const;

  // Every transaction, newest first (trade date, then id, both descending): the one handed
  // out last while the ledger's change count stays, else read with the rows whose stored
  // text is unchanged taken over from the last read.
  RepoResult<std::shared_ptr<const Ledger>> ledger(const SqliteRepository& repo);
  // That list when it is still the ledger's current one, else null: never reads, never
  // waits for a read under way, so a caller can tell whether the whole ledger is at hand.
  std::shared_ptr<const Ledger> current_ledger();
  // How `ledger` came from the list before it, when it is the one kept now; else null.
  std::shared_ptr<const LedgerOrigin> origin_of(const std::shared_ptr<const Ledger>& ledger) const;

  // The newest `limit` bars of each listed security as series (load_price_series), kept
  // for the price generation they were read at, beside the other list asked for last;
  // after later stores, for the same list, only the securities they named are read again.
  // A read that `stop` ends (load_price_series) keeps nothing and fails.
  RepoResult<std::shared_ptr<const core::valuation::SeriesMap>> price_series(
      const SqliteRepository& repo, std::span<const core::SecurityId> ids, uint32_t limit,
      const std::function<bool()>& stop = {});

  // The price generation of the file: grows by one with each committed bar store and each
  // sweep that deleted price rows, never reset while the process runs. A store names the
  // securities whose bars it wrote; a sweep names none, which changes every security.
  uint64_t price_generation() const;
  void prices_changed(std::span<const core::SecurityId> securities);
  // A store that changed only bars from these times on (each security's earliest).
  void prices_changed(const std::map<std::string, core::Instant>& from);
  void all_prices_changed();
  // The securities whose bars changed since `generation`, each with the earliest time it
  // changed at (the beginning of time when a store did not say), or none when that cannot
  // be told (every security may have changed).
  std::optional<std::map<std::string, core::Instant>> prices_changed_since(uint64_t generation) const;

  // Drops every kept value and the ledger (what a cold start has).
  void clear();

  // The file as the cache reads it: its epoch moves when another file comes to the path,
  // its data version with every commit of any connection, this process's or another's.
  struct Version {
    uint64_t epoch = 0;
    int64_t data_version = 0;
    friend bool operator==(const Version&, const Version&) = default;
  };
  // None when the file cannot be watched: then nothing is kept.
  std::optional<Version> version();

 private:
  struct Entry {
    Version at;
    std::shared_ptr<const void> value;
    std::string day;  // get_on's day; empty for the others
  };
  struct LedgerRows;
  struct Series {
    uint64_t generation = 0;
    uint32_t limit = 0;
    std::vector<std::string> ids;  // sorted
    std::shared_ptr<const core::valuation::SeriesMap> map;
  };

  // The one read of a key under way; released (and its waiters woken) when it goes.
  class Claim {
   public:
    Claim() = default;
    Claim(ReadCache* cache, std::string key) : cache_(cache), key_(std::move(key)) {}
    Claim(Claim&& other) noexcept
        : cache_(std::exchange(other.cache_, nullptr)), key_(std::move(other.key_)) {}
    Claim& operator=(Claim&& other) noexcept;
    ~Claim();

   private:
    ReadCache* cache_ = nullptr;
    std::string key_;
  };

  explicit ReadCache(std::string path);
  // The file's count of transaction changes now; none when it cannot be read (then the
  // rows tell what changed).
  std::optional<int64_t> ledger_changes();
  // The table's count of changes now; none when it cannot be read (then only the file's
  // version keeps a read).
  std::optional<int64_t> table_changes(CountedTable table);
  // Whether `ledger_` is the one at `at` with the file's count of changes `changes` (with
  // `mu_` held).
  bool ledger_current_locked(const std::optional<Version>& at, const std::optional<int64_t>& changes) const;
  // `before` with the rows the file's log names as changed since `since` read again; none
  // when the log cannot tell (no log, too many rows, a date not in its stored form).
  std::optional<RepoResult<std::shared_ptr<LedgerRows>>> merged_ledger(const SqliteRepository& repo,
                                                                       const LedgerRows& before,
                                                                       int64_t since);
  // The value kept under `key` at `at` (for the day `day`); else, once no other read of the key
  // is under way, null with `claim` holding this caller's read.
  std::shared_ptr<const void> find_or_claim(std::string_view key, const Version& at, Claim& claim,
                                            std::string_view day = {});
  static std::string day_tag(core::Date day);
  // Waits while `key` is read by another caller, then claims it (with `mu_` held).
  Claim claim_locked(std::unique_lock<std::mutex>& lock, std::string_view key);
  // `read`: the value was read from the database, not taken from what was kept.
  void keep(std::string_view key, const Version& at, std::shared_ptr<const void> value, bool read = true,
            std::string_view day = {});
  std::shared_ptr<const void> recall(std::string_view key) const;
  // What was read under `key` at the table's count `changes`; null when none was.
  std::shared_ptr<const void> recall_counted(std::string_view key, int64_t changes) const;
  void remember_counted(std::string_view key, const Version& at, int64_t changes,
                        std::shared_ptr<const void> value);

  const std::string path_;
  mutable std::mutex mu_;
  struct Watch;
  std::unique_ptr<Watch> watch_;
  uint64_t epoch_ = 0;
  std::map<std::string, Entry, std::less<>> entries_;
  std::shared_ptr<const LedgerRows> ledger_;
  std::optional<Version> ledger_at_;
  std::optional<int64_t> ledger_changes_at_;           // the count `ledger_` was read at
  std::vector<std::shared_ptr<const Series>> series_;  // the latest asked for first
  std::map<std::string, std::shared_ptr<const void>, std::less<>> remembered_;
  std::map<std::string, std::pair<int64_t, std::shared_ptr<const void>>, std::less<>> counted_;
  std::set<std::string, std::less<>> reading_;  // keys whose read is under way
  std::condition_variable read_done_;
  Reads reads_;

  mutable std::mutex prices_mu_;
  uint64_t price_generation_ = 0;
  // What each recent generation wrote, oldest first; none for a sweep.
  std::vector<std::pair<uint64_t, std::optional<std::map<std::string, core::Instant>>>> price_log_;
};

// What `read` gives, kept in the repository's cache under `key` while nothing commits;
// each caller gets its own copy.
template <class F>
auto cached_copy(const SqliteRepository& repo, std::string_view key, F&& read) -> decltype(read()) {
  using T = typename decltype(read())::value_type;
  VEK_TRY(auto shared, repo.read_cache().get<T>(key, std::forward<F>(read)));
  return T(*shared);
}
// The same for a read of `table` alone, kept while that table is unchanged.
template <class F>
auto cached_copy(const SqliteRepository& repo, std::string_view key, CountedTable table, F&& read)
    -> decltype(read()) {
  using T = typename decltype(read())::value_type;
  VEK_TRY(auto shared, repo.read_cache().get<T>(key, table, std::forward<F>(read)));
  return T(*shared);
}

}  // namespace vek::data::repo
