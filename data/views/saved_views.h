#pragma once
// Saved views: named layouts of a page (the holdings table's columns, sort, filters and
// grouping) in the table saved_views, one scope per page, at most one starred view per
// scope (the default recalled at start-up). The store keeps each view's specification as
// a TOML table and never looks inside it. Every change appends an audit row after it is
// made, outside any transaction. Calls block: run them on worker threads.

#include <string>
#include <string_view>
#include <vector>

#include "core/config/config.h"
#include "core/datetime.h"
#include "core/result.h"
#include "data/error.h"
#include "data/repo/repository.h"
#include "data/sql.h"

namespace vek::data::views {

struct SavedView {
  std::string id;  // chosen by the caller
  std::string scope;
  std::string name;  // not unique, even within a scope
  core::config::ConfigTable spec;
  bool starred = false;
  // Set by the caller; stored as whole seconds, so fractions read back as zero.
  core::Instant created_at{};
  core::Instant updated_at{};
  friend bool operator==(const SavedView&, const SavedView&) = default;
};

// Every view of every scope, last changed first. One row that does not decode fails the
// whole list with its error (the rows stay in the table).
vek::Result<std::vector<SavedView>, DataError> list_saved_views(const SqliteRepository& repo);

// One row of the columns id, scope, name, spec, starred, created_at, updated_at. A spec
// that is not TOML is a Serialization error; a missing column, a value of another type or
// a time out of range is the database error.
vek::Result<SavedView, DataError> decode_saved_view(const sql::Row& row);

// Replaces any row with the view's id as a whole (scope, creation time and starred flag
// included); audited as "saved_views.created" or "saved_views.updated".
vek::Result<vek::Unit, DataError> upsert_saved_view(const SqliteRepository& repo, const SavedView& view);
// The same write and its audit row on the caller's connection (a transaction's).
vek::Result<vek::Unit, DataError> upsert_saved_view_on(sql::Connection& conn, const SavedView& view);

// Makes the view the scope's only starred one in one transaction. An id without a row in
// that scope leaves the scope with no star. Audited as "saved_views.starred".
vek::Result<vek::Unit, DataError> star_saved_view(const SqliteRepository& repo, std::string_view scope,
                                                  std::string_view id);
// The same inside the caller's transaction, its audit row with it.
vek::Result<vek::Unit, DataError> star_saved_view_on(sql::Connection& conn, std::string_view scope,
                                                     std::string_view id);

// Deleting an unknown id succeeds and is audited all the same ("saved_views.deleted").
vek::Result<vek::Unit, DataError> delete_saved_view(const SqliteRepository& repo, std::string_view id);

}  // namespace vek::data::views
