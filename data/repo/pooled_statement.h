#pragma once
// One write statement on a connection borrowed from the pool for its length.

#include <cstdint>
#include <string_view>

#include "data/repo/repository.h"

namespace vek::data::repo {

// The number of rows changed.
inline RepoResult<int64_t> pooled_execute(const SqliteRepository& repo, std::string_view sql,
                                          const sql::Params& params = {}) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  auto n = (*conn)->execute(sql, params);
  if (!n) return Err(db_error(n.error()));
  return *n;
}

}  // namespace vek::data::repo
