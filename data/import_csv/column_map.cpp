/*
 * Ties a CSV header row to the column map stored for it in the settings table. Lookup hashes the
 * normalised header into a key, reads that setting and parses its JSON; deletion finds the same
 * entries by their key prefix.
 */
#include "data/import_csv/column_map.h"

#include "core/json.h"
#include "data/import_csv/cells.h"
#include "data/import_csv/log_target.h"
#include "data/repo/settings.h"
#include "data/sha256.h"
#include "log/log.h"

namespace vek::data::import_csv {

std::string column_map_key(std::span<const std::string> header_cells) {
  std::string joined;
  for (size_t i = 0; i < header_cells.size(); ++i) {
    // normalize_header drops this control character, so it cannot occur inside a key: "ab","c" and
    // "a","bc" hash differently.
    if (i) joined.push_back('\x1f');
    joined += normalize_header(header_cells[i]);
  }
  // forget_column_maps matches this prefix literally; the two must change together.
  return "import.column_map." + sha256_hex(joined);
}

std::optional<core::CsvColumnMap> remembered_column_map(const SqliteRepository& repo,
                                                        std::span<const std::string> header_cells) {
  auto stored = repo::get_setting(repo, column_map_key(header_cells));
  if (!stored || !*stored) return std::nullopt;
  // The lambda gives VEK_TRY a place to return to, so JSON and map errors both arrive in `map`.
  auto map = [&]() -> core::json::JResult<core::CsvColumnMap> {
    VEK_TRY(const core::json::Value value, core::json::parse(**stored));
    return core::read_csv_column_map(value);
  }();
  if (!map) {
    log::warn(kLogTarget, "ignoring an unreadable remembered column map", {{"error", map.error().message}});
    return std::nullopt;
  }
  return *map;
}

repo::RepoResult<uint64_t> forget_column_maps(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  // The underscore of the prefix is escaped: unescaped, LIKE reads it as any character.
  VEK_TRY(const int64_t n,
          conn->execute("DELETE FROM settings WHERE key LIKE 'import.column\\_map.%' ESCAPE '\\'"));
  return static_cast<uint64_t>(n);
}

}  // namespace vek::data::import_csv
