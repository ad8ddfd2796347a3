/*
 * Borrows a connection from the repository's pool and appends one audit row on it, as a statement
 * of its own.
 */
#include "data/views/audit.h"

#include "data/stored/audit.h"

namespace vek::data::views {

vek::Result<vek::Unit, DataError> insert_audit(const SqliteRepository& repo, std::string_view action,
                                               std::string_view detail) {
  VEK_TRY(auto conn, repo.pool().acquire());
  return stored::insert_audit_text_on(*conn, action, detail);
}

}  // namespace vek::data::views
