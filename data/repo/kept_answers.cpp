/*
 * Keeps worked-out answers as blobs, one per key, each with the stamp it was stored under.
 * Loading, probing and storing all pass the caller's stamp through built_stamp, so an answer is
 * found only when key, stamp and build match. An outdated answer is simply not found, and stays
 * until the next store for its key overwrites it.
 */
#include "data/repo/kept_answers.h"

#include "data/build_identity.h"
#include "data/repo/pooled_statement.h"

namespace vek::data::repo {

namespace {
// The caller's stamp under the build that worked the answer out: another build's answer,
// derived by code that may differ, is never taken.
std::string built_stamp(std::string_view stamp) { return build_identity() + "/" + std::string(stamp); }
}  // namespace

std::optional<ChangeCounts> change_counts(const SqliteRepository& repo) {
  auto rows = pooled_query(repo,
                           "SELECT l.count, k.prices, k.holdings, k.securities, k.fx_rates, k.quotes "
                           "FROM ledger_changes AS l, kept_changes AS k WHERE l.id = 1 AND k.id = 1");
  // A failed query, a missing row in either table and, below, a count that is no integer all give
  // none, so unknown counts are not mistaken for zeros.
  if (!rows || rows->size() != 1) return std::nullopt;
  const auto& row = rows->front();
  int64_t counts[6];
  for (size_t i = 0; i < 6; ++i) {
    const int64_t* count = row.at(i).integer();
    if (!count) return std::nullopt;
    counts[i] = *count;
  }
  // Filled by position: the order must match the SELECT list above, the ledger count first.
  return ChangeCounts{counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]};
}

RepoResult<std::optional<std::vector<uint8_t>>> load_kept_answer(const SqliteRepository& repo,
                                                                 std::string_view key,
                                                                 std::string_view stamp) {
  VEK_TRY(auto rows, pooled_query(repo, "SELECT payload FROM kept_answers WHERE key = ? AND stamp = ?",
                                  {std::string(key), built_stamp(stamp)}));
  if (rows.empty()) return std::optional<std::vector<uint8_t>>();
  const auto* payload = rows.front().at(0).blob();
  // A payload that is not a blob reads as no answer, not as an error.
  if (!payload) return std::optional<std::vector<uint8_t>>();
  return std::optional<std::vector<uint8_t>>(*payload);
}

RepoResult<bool> has_kept_answer(const SqliteRepository& repo, std::string_view key, std::string_view stamp) {
  VEK_TRY(auto rows,
          pooled_query(repo, "SELECT 1 FROM kept_answers WHERE key = ? AND stamp = ? AND payload IS NOT NULL",
                       {std::string(key), built_stamp(stamp)}));
  return !rows.empty();
}

RepoResult<vek::Unit> store_kept_answer(const SqliteRepository& repo, std::string_view key,
                                        std::string_view stamp, const std::vector<uint8_t>& payload) {
  // Storing under stamp "b" replaces the answer kept under "a", which then no longer loads.
  VEK_TRY(pooled_execute(repo,
                         "INSERT INTO kept_answers (key, stamp, payload) VALUES (?, ?, ?) "
                         "ON CONFLICT(key) DO UPDATE SET stamp = excluded.stamp, payload = excluded.payload",
                         {std::string(key), built_stamp(stamp), sql::Blob(payload)}));
  return vek::Unit{};
}

}  // namespace vek::data::repo
