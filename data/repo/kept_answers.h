#pragma once
// Answers worked out from stored tables and kept in the file across starts, so that a
// start does not work them out again from every row. Each is kept under the stamp of the
// file's change counts it was built at (the ledger's own and those of prices, holdings,
// securities and exchange rates, each moved by triggers whoever writes): a caller takes a
// kept answer only under the stamp it read before its own reads, so it is never one the
// tables no longer give, and only by the build that kept it (another build's derivation
// may differ). Kept inside the database, an answer is encrypted at rest with it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/repo/repository.h"

namespace vek::data::repo {

// The file's counts of changes to each table, read in one statement.
struct ChangeCounts {
  int64_t ledger = 0;
  int64_t prices = 0;
  int64_t holdings = 0;
  int64_t securities = 0;
  int64_t fx_rates = 0;
  int64_t quotes = 0;  // the live quotes', which no kept answer is built from
  friend bool operator==(const ChangeCounts&, const ChangeCounts&) = default;
};
// None when the file has no counts (then nothing is kept or taken).
std::optional<ChangeCounts> change_counts(const SqliteRepository& repo);

// The payload kept under `key` at exactly `stamp`; none when there is none at it.
RepoResult<std::optional<std::vector<uint8_t>>> load_kept_answer(const SqliteRepository& repo,
                                                                 std::string_view key,
                                                                 std::string_view stamp);
// Whether a payload is kept under `key` at exactly `stamp`, without reading it.
RepoResult<bool> has_kept_answer(const SqliteRepository& repo, std::string_view key, std::string_view stamp);
// Keeps the payload under `key` in place of the one kept before.
RepoResult<vek::Unit> store_kept_answer(const SqliteRepository& repo, std::string_view key,
                                        std::string_view stamp, const std::vector<uint8_t>& payload);

}  // namespace vek::data::repo
