#include "data/repo/settings.h"

namespace vek::data::repo {

RepoResult<std::optional<std::string>> get_setting_on(sql::Connection& conn, std::string_view key) {
  auto row = conn.query_row("SELECT value FROM settings WHERE key = ?", {key});
  if (!row) return Err(db_error(row.error()));
  if (!*row) return std::optional<std::string>{};
  auto value = (*row)->get<std::string>("value");
  if (!value) return Err(decode_error(value.error()));
  return std::optional<std::string>{std::move(*value)};
}

RepoResult<vek::Unit> set_setting_on(sql::Connection& conn, std::string_view key, std::string_view value) {
  auto r = conn.execute(
      "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      {key, value});
  if (!r) return Err(db_error(r.error()));
  return vek::Unit{};
}

RepoResult<vek::Unit> delete_setting_on(sql::Connection& conn, std::string_view key) {
  auto r = conn.execute("DELETE FROM settings WHERE key = ?", {key});
  if (!r) return Err(db_error(r.error()));
  return vek::Unit{};
}

RepoResult<std::optional<std::string>> get_setting(const SqliteRepository& repo, std::string_view key) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return get_setting_on(**conn, key);
}

RepoResult<vek::Unit> set_setting(const SqliteRepository& repo, std::string_view key, std::string_view value) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return set_setting_on(**conn, key, value);
}

RepoResult<vek::Unit> delete_setting(const SqliteRepository& repo, std::string_view key) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  return delete_setting_on(**conn, key);
}

}  // namespace vek::data::repo
