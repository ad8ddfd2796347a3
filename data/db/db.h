#pragma once
// Opening vek.db: the read-write pool with its per-connection settings, the refusal of a
// file written by a newer build, the migrations and the one-time repairs around them.

#include <filesystem>
#include <memory>
#include <optional>

#include "core/result.h"
#include "data/db/post_migrate.h"
#include "data/error.h"
#include "data/sql.h"

namespace vek::data::db {

struct OpenOptions {
  // Deletes the former aggregator's keychain tokens during the one-time teardown.
  KeychainDeleter keychain;
};

// Opens the pool on the file (at most 5 connections, each set up by
// configure_connection), then migrates. The start-up opens vek.db with ReadWriteCreate. On
// failure the pool is closed and the error returned: DataError::Db for the file, a
// connection set-up or a repair; DatabaseFromNewerVersion for a file of a newer build
// (refused before any write); Migration for the runner.
vek::Result<std::shared_ptr<sql::Pool>, DataError> open(const std::filesystem::path& path, sql::OpenMode mode,
                                                        const OpenOptions& options = {});

// busy_timeout=5000 first, then WAL (a file system that refuses it keeps its journal, with
// a warning), synchronous=NORMAL, a 64 MiB page cache, 256 MiB of memory mapping,
// in-memory temporaries and enforced foreign keys.
sql::SqlResult<vek::Unit> configure_connection(sql::Connection& conn);

// The body of open: newer-schema check, the copy below, teardown, migrations, repairs. On
// a current database whose markers are set it only reads. A migration that fails names
// that copy in its error (DataError::Migration::backup).
vek::Result<vek::Unit, DataError> migrate(sql::Pool& pool, const OpenOptions& options = {});
vek::Result<vek::Unit, DataError> migrate(sql::Connection& conn, const OpenOptions& options = {});

// Before the first pending migration of an existing database (one with a recorded
// version): a copy of it as committed, owner-only, named "vek.db.pre-v{version}" after the
// version it holds, beside the file. A copy of that name left by an earlier attempt is
// kept; every such copy is removed once a migration brings the database up to date. Gives the copy's path, or
// none when nothing is pending; failing to make it stops the opening (DataError::Io) before anything is
// changed.
vek::Result<std::optional<std::filesystem::path>, DataError> copy_before_migrating(sql::Connection& conn);

// Refuses a file whose history records a version above this build's.
vek::Result<vek::Unit, DataError> check_schema_not_newer(sql::Connection& conn);

}  // namespace vek::data::db
