/*
 * Reads, writes and deletes single settings by key. The variants ending in _on run on a connection
 * the caller holds and so can take part in its transaction; the others borrow a connection from
 * the repository for the one call and pass it on.
 */
#include "data/repo/settings.h"

namespace vek::data::repo {

// Read and written on every start and by many owners: kept prepared.
RepoResult<std::optional<std::string>> get_setting_on(sql::Connection& conn, std::string_view key) {
  VEK_TRY(sql::Statement * st, conn.cached("SELECT value FROM settings WHERE key = ?"));
  VEK_TRY(auto row, st->query_row({key}));
  // No row gives an empty optional, while a stored "" goes on below and comes back as a present,
  // empty text.
  if (!row) return std::optional<std::string>{};
  VEK_TRY(std::string value, row->get<std::string>("value"));
  return std::optional<std::string>{std::move(value)};
}

RepoResult<vek::Unit> set_setting_on(sql::Connection& conn, std::string_view key, std::string_view value) {
  // One statement covers both the new and the known key, so no read is needed first to choose
  // between insert and update.
  VEK_TRY(sql::Statement * st, conn.cached("INSERT INTO settings (key, value) VALUES (?, ?) "
                                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  VEK_TRY(st->execute({key, value}));
  return vek::Unit{};
}

RepoResult<vek::Unit> delete_setting_on(sql::Connection& conn, std::string_view key) {
  // The number of deleted rows is dropped, which is why an absent key counts as success.
  VEK_TRY(conn.execute("DELETE FROM settings WHERE key = ?", {key}));
  return vek::Unit{};
}

RepoResult<std::optional<std::string>> get_setting(const SqliteRepository& repo, std::string_view key) {
  VEK_TRY(auto conn, repo.connection());
  return get_setting_on(*conn, key);
}

RepoResult<vek::Unit> set_setting(const SqliteRepository& repo, std::string_view key,
                                  std::string_view value) {
  VEK_TRY(auto conn, repo.connection());
  return set_setting_on(*conn, key, value);
}

RepoResult<vek::Unit> delete_setting(const SqliteRepository& repo, std::string_view key) {
  VEK_TRY(auto conn, repo.connection());
  return delete_setting_on(*conn, key);
}

}  // namespace vek::data::repo
