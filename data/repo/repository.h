#pragma once
// SqliteRepository: the one handle through which the application reads and writes vek.db
// once it is open. It owns the read-write pool that db::open returns and carries the
// shared state several stores need: the search index, the notes vault slot, and the
// decoded reads and price generation of its database file (shared with every other
// repository over the same file).
//
// The stores are free functions in namespace vek::data::repo, in two forms:
//   - connection form, named `..._on`, taking an sql::Connection (or the connection of
//     an open sql::Transaction) from the caller, so that several writes and their audit
//     rows commit or roll back together;
//   - pooled form, taking the SqliteRepository, which borrows a connection for one call.
// Both report failures as stored::Error: its text is SQLite's message or a decoder's
// message, and a failed statement keeps SQLite's result code. Every operation blocks its
// thread until done: run them on worker threads, never on the window's thread.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <span>
#include <utility>

#include "core/ids.h"
#include "core/result.h"
#include "data/sql.h"
#include "data/stored/error.h"

namespace vek::data::repo {

template <class T>
using RepoResult = stored::Result<T>;

class ReadCache;

}  // namespace vek::data::repo

namespace vek::data {

class SearchIndex;
namespace notes_vault {
class NotesVault;
}

class SqliteRepository {
 public:
  explicit SqliteRepository(std::shared_ptr<sql::Pool> pool,
                            std::shared_ptr<SearchIndex> search_index = nullptr);

  SqliteRepository(const SqliteRepository&) = delete;
  SqliteRepository& operator=(const SqliteRepository&) = delete;

  sql::Pool& pool() const { return *pool_; }

  // A connection from the pool, for one operation.
  repo::RepoResult<sql::PooledConnection> connection() const;

  // Runs `body` inside one transaction on a pooled connection and commits when it
  // succeeds; an error from `body` (or a failed commit) rolls everything back.
  // `body` takes sql::Connection& and returns repo::RepoResult<T>.
  template <class F>
  auto with_transaction(F&& body) const -> decltype(body(std::declval<sql::Connection&>())) {
    VEK_TRY(auto conn, connection());
    VEK_TRY(auto tx, conn->begin());
    auto result = body(*tx);
    if (!result) return result;
    VEK_TRY(tx.commit());
    return result;
  }

  // Refreshed after account, security and tag writes; absent: those refreshes are
  // skipped and the writes are unchanged.
  std::shared_ptr<SearchIndex> search_index() const;
  void set_search_index(std::shared_ptr<SearchIndex> index);

  // The open notes vault, or null while none is open (then no note file is written).
  // Take the reference, then do file work without holding anything.
  std::shared_ptr<notes_vault::NotesVault> vault() const;
  void set_vault(std::shared_ptr<notes_vault::NotesVault> vault);

  // Grows by one after each committed bar store and each retention sweep that deleted
  // price rows; never reset during the run. The same for every repository of the file.
  uint64_t price_generation() const;
  // After a store that wrote the bars of these securities and no others.
  void bump_price_generation(std::span<const core::SecurityId> securities);
  // After any other change of stored bars.
  void bump_price_generation();

  // The decoded reads of the database file.
  repo::ReadCache& read_cache() const { return *read_cache_; }

 private:
  std::shared_ptr<sql::Pool> pool_;
  std::shared_ptr<repo::ReadCache> read_cache_;
  mutable std::shared_mutex slots_mu_;
  std::shared_ptr<SearchIndex> search_index_;
  std::shared_ptr<notes_vault::NotesVault> vault_;
};

}  // namespace vek::data
