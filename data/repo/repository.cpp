/*
 * Hands out pooled connections and the shared objects that stores reach through a repository.
 * Price generation calls go straight to the read cache, so repositories sharing that cache share
 * one count. The index and vault slots use one reader-writer lock, taken just to copy or replace a
 * pointer.
 */
#include "data/repo/repository.h"

#include <chrono>
#include <mutex>
#include <string>

#include "data/repo/read_cache.h"
#include "log/log.h"

namespace vek::data {

// Members are set in declaration order, pool_ first, so the path must come from pool_: the
// parameter has already been moved from.
SqliteRepository::SqliteRepository(std::shared_ptr<sql::Pool> pool, std::shared_ptr<SearchIndex> search_index)
    : pool_(std::move(pool)),
      read_cache_(repo::ReadCache::for_path(pool_ ? pool_->options().path : std::string())),
      search_index_(std::move(search_index)) {}

uint64_t SqliteRepository::price_generation() const { return read_cache_->price_generation(); }

void SqliteRepository::bump_price_generation(std::span<const core::SecurityId> securities) {
  read_cache_->prices_changed(securities);
}

void SqliteRepository::bump_price_generation() { read_cache_->all_prices_changed(); }

repo::RepoResult<sql::PooledConnection> SqliteRepository::connection() const {
  constexpr std::chrono::seconds kSlowAcquire{2};
  const auto started = std::chrono::steady_clock::now();
  VEK_TRY(auto conn, pool_->acquire());
  // A wait this long means the pool is starved; the caller still gets its connection.
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // The wait is in whole milliseconds and the test is strict: 2000 ms passes silently, 2001 ms is
  // logged. A failed acquire has already returned.
  if (waited > kSlowAcquire) {
    vek::log::warn("vek::db", "slow database connection acquire",
                   {{"waited_ms", std::to_string(waited.count())}});
  }
  return conn;
}

// The returned copy keeps the index alive for its caller even after set_search_index replaces it.
std::shared_ptr<SearchIndex> SqliteRepository::search_index() const {
  std::shared_lock lock(slots_mu_);
  return search_index_;
}

void SqliteRepository::set_search_index(std::shared_ptr<SearchIndex> index) {
  std::unique_lock lock(slots_mu_);
  search_index_ = std::move(index);
}

std::shared_ptr<notes_vault::NotesVault> SqliteRepository::vault() const {
  std::shared_lock lock(slots_mu_);
  return vault_;
}

void SqliteRepository::set_vault(std::shared_ptr<notes_vault::NotesVault> vault) {
  std::unique_lock lock(slots_mu_);
  vault_ = std::move(vault);
}

}  // namespace vek::data
