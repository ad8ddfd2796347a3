#pragma once
// The symbol search index on disk: one document per security, account and tag in the
// folder `index` of the data directory. It is a cache of the database, emptied and rebuilt
// whenever its schema marker is not the current one.
//
// Writes go through one writer behind the writer lock and only mark the index dirty; a
// commit (explicit, or the commit loop's within 200 ms) makes them durable and visible.
// Searches read the last committed state and never wait for the writer.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "core/result.h"
#include "core/search_hit.h"
#include "data/error.h"
#include "data/runtime.h"
#include "data/search_index.h"

namespace vek::data::search {

inline constexpr int kSchemaVersion = 3;

// How searches read the committed state: one reader shared behind a mutex and reopened
// after each commit, or a reader opened for each search.
enum class ReaderMode : uint8_t { Shared, PerSearch };

class Index final : public SearchIndex {
 public:
  struct Opened {
    std::shared_ptr<Index> index;
    bool created = false;  // new or rebuilt: empty until seeded
  };

  // Opens <data dir>/index, creating it, or emptying and recreating it when its marker is
  // missing or names another schema version. An index the engine finds damaged or of
  // another engine version is moved aside to damaged_folder (replacing an older copy) and
  // a new one made. Io when the folder cannot be made, emptied or moved, SearchDir when it
  // cannot be read as a folder, Search when the engine fails (also when another writer
  // holds the folder).
  static vek::Result<Opened, DataError> open(const std::filesystem::path& data_dir,
                                             ReaderMode mode = ReaderMode::Shared);
  // The index when open failed with `why`: behind from the start, so the commit loop tells
  // the person and its refill opens the folder again. Until then writes are lost (the
  // database keeps them) and searches read what the folder holds, if it can be read.
  static std::shared_ptr<Index> unopened(const std::filesystem::path& data_dir, DataError why,
                                         ReaderMode mode = ReaderMode::Shared);
  static std::filesystem::path folder(const std::filesystem::path& data_dir);
  static std::filesystem::path damaged_folder(const std::filesystem::path& data_dir);

  ~Index() override;
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  // The marker document; no dirty mark, the caller commits next.
  vek::Result<vek::Unit, DataError> write_schema_version();
  // Removes every document, committed or pending; searches see the old state until the
  // next commit. A failure leaves the index behind.
  void clear();
  // Adds without removing an older document of the same key: for a new or cleared index.
  vek::Result<vek::Unit, DataError> add_security_doc(const core::SecurityId& id, std::string_view ticker,
                                                     std::string_view name, core::SecurityKind kind);
  vek::Result<vek::Unit, DataError> add_account_doc(const core::AccountId& id, std::string_view label);
  vek::Result<vek::Unit, DataError> add_tag_doc(const core::TagId& id, std::string_view name,
                                                const std::vector<std::string>& tickers);
  // Makes every change durable and visible to searches, then clears the dirty mark.
  vek::Result<vek::Unit, DataError> commit();
  // `told` runs after each commit that went through (a refill's too), on the committing
  // thread, for as long as the handle returned is held: what the searches see has changed.
  [[nodiscard]] std::shared_ptr<void> watch_commits(std::function<void()> told);
  // The commit loop's step: when the dirty mark was set, clears it and commits. A failure
  // is logged and leaves the index behind; the mark stays clear until the next change.
  void commit_if_dirty();
  bool dirty() const { return dirty_.load(std::memory_order_acquire); }

  // The latest failure since which the index has lost a change the database holds (a write
  // or commit the engine refused: a full disk, a folder gone or made read-only); none while
  // it is in step. The engine drops every pending change when a write fails, so only a
  // refill that runs clean from its clear to its commit puts it back in step.
  std::optional<DataError> behind() const;
  // Marks the index behind for a failure outside it (a refill that could not read the
  // database), as a failed write does; gives the error back.
  DataError fall_behind(DataError why);
  // Drops the writer and opens the folder again as open does: a failed write may have left
  // the engine closed, and a folder that could not be opened may be back.
  vek::Result<vek::Unit, DataError> reopen();

  // A refill reads the database and then writes what it read; a repository write landing
  // in between would be lost, or a deleted tag come back. So from begin_refill on, the
  // repository's writes are also kept aside, and commit_refill writes them again over the
  // refill's documents before it commits, under one hold of the writer lock. The lock
  // returned keeps other refills out until it is dropped; end_refill drops the kept writes
  // of a refill that stops before its commit.
  [[nodiscard]] std::unique_lock<std::mutex> begin_refill();
  vek::Result<vek::Unit, DataError> commit_refill();
  void end_refill();

  // At most `limit` hits for a typed query: ticker and name words, the last word as a
  // prefix, held securities first, then chart-only, accounts and tags, each group in
  // relevance order. Every failure gives fewer hits or none.
  std::vector<core::SearchHit> search(std::string_view query, size_t limit) const;
  // The committed documents, the marker included; 0 when the reader fails.
  uint64_t document_count() const;

  // The documents the repository's writes replace; none of them commits.
  vek::Result<vek::Unit, DataError> upsert_account(const core::Account& account) override;
  vek::Result<vek::Unit, DataError> upsert_security(std::string_view security_id, std::string_view label,
                                                    std::string_view name, std::string_view kind) override;
  vek::Result<vek::Unit, DataError> upsert_tag(const core::TagId& id, std::string_view name,
                                               const std::vector<std::string>& tickers) override;
  void delete_tag(const core::TagId& id) override;

  struct Impl;

 private:
  explicit Index(std::unique_ptr<Impl> impl);
  vek::Result<vek::Unit, DataError> commit_refill_locked();
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> dirty_{false};
};

// Puts a fallen-behind index back in step: the caller's full refill (seed.h's refill over
// the repository's lists).
using Refill = std::function<vek::Result<vek::Unit, DataError>(Index&)>;
// Told when the index falls behind (with why) and when it is in step again (none); answers
// whether the person was told, so a notice raised before the window takes notices is raised
// again at the next tick.
using BehindListener = std::function<bool(const std::optional<DataError>& behind)>;

struct Upkeep {
  Refill refill;            // empty: a fallen-behind index stays so until the next start
  BehindListener listener;  // empty: only the log says it
};

// A refill after a failure waits this long, twice that after a second failure in a row,
// and so on up to the longest: a disk that stays full is not rewritten at every tick.
inline constexpr std::chrono::seconds kRefillRetryFirst{5};
inline constexpr std::chrono::seconds kRefillRetryLongest{300};
std::chrono::seconds refill_retry_wait(uint32_t misses);

// Commits the index's pending writes every 200 ms of the runtime's clock, the first tick
// at once, until the runtime stops. While the index is behind it tells the listener once
// and refills it on the retry waits above.
void run_commit_loop(const RuntimeHandle& runtime, std::shared_ptr<Index> index, Upkeep upkeep = {});

}  // namespace vek::data::search
