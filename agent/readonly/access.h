#pragma once
// What every read-only query shares: the pool it runs on, and how a storage failure or an
// undecodable row reaches the agent (invalid_params, not retryable, the storage text).

#include <memory>

#include "agent/error.h"
#include "core/result.h"
#include "data/repo/repository.h"
#include "data/sql.h"
#include "data/stored/error.h"

namespace vek::agent::readonly {

// The agent's connections to vek.db, opened read-only and query-only.
using ReadOnlyPool = std::shared_ptr<vek::data::sql::Pool>;

template <class T>
using ReadResult = vek::Result<T, AgentError>;

inline AgentError storage_error(const vek::data::stored::Error& error) {
  return AgentError::from_core(vek::core::CoreError::invalid_input(error.fmt()));
}

// The repository's result as the agent's.
template <class T>
ReadResult<T> to_agent(vek::data::repo::RepoResult<T> result) {
  if (!result) return Err(storage_error(result.error()));
  return std::move(result).value();
}

// The repository's stores over the read-only pool: the same statements and row rules
// the window reads with. Cheap to make for each call.
inline vek::data::SqliteRepository repository_over(const ReadOnlyPool& pool) {
  return vek::data::SqliteRepository(pool);
}

}  // namespace vek::agent::readonly
