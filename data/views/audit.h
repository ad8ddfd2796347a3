#pragma once
// The saved-views store's audit row: the older three-column insert on the repository's
// pool, reporting DataError::Db.

#include <string_view>

#include "data/error.h"
#include "data/repo/repository.h"

namespace vek::data::views {

vek::Result<vek::Unit, DataError> insert_audit(const SqliteRepository& repo, std::string_view action,
                                               std::string_view detail);

}  // namespace vek::data::views
