#pragma once
// One statement on a connection borrowed from the pool for its length.

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/repo/repository.h"

namespace vek::data::repo {

// Every row.
inline RepoResult<std::vector<sql::Row>> pooled_query(const SqliteRepository& repo, std::string_view sql,
                                                      const sql::Params& params = {}) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto rows, conn->query(sql, params));
  return rows;
}

// The number of rows changed.
inline RepoResult<int64_t> pooled_execute(const SqliteRepository& repo, std::string_view sql,
                                          const sql::Params& params = {}) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(const int64_t n, conn->execute(sql, params));
  return n;
}

}  // namespace vek::data::repo
