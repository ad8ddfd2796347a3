#pragma once
// The built-in schema migrations and the runner that applies them.
//
// Each version 1..58 is a pair of scripts in data/db/migrations, named like
// "0021_securities_is_pinned.up.sql" and ".down.sql", compiled in byte for byte. The
// runner records every applied version in the history table with the SHA-384 of its up
// script and refuses to go on when a recorded script changed, a recorded version is
// unknown, or an earlier run stopped half way.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "data/error.h"
#include "data/sql.h"

namespace vek::data::db::migrations {

enum class Kind { Up, Down };

struct Migration {
  int64_t version = 0;
  std::string description;  // the name's words: "securities is pinned"
  Kind kind = Kind::Up;
  std::string_view sql;                // the script, comments included
  std::array<uint8_t, 48> checksum{};  // SHA-384 of the script's bytes
  // Digests of earlier texts of an up script that a database may have recorded: the
  // script was mended since (version 19 no longer fails on holdings whose ids collide),
  // and what those texts did stands.
  std::vector<std::array<uint8_t, 48>> earlier_checksums;
  bool no_transaction = false;  // every script runs inside a transaction

  // The recorded digest is this script's or an earlier text's.
  bool accepts(std::span<const uint8_t> recorded) const;
};

// The version this build writes.
inline constexpr int64_t kSchemaVersion = 58;
// The table the runner keeps its history in.
inline constexpr std::string_view kHistoryTable = "schema_migrations";

// Every script: ascending version, the up script before the down script of a version.
std::span<const Migration> all();
const Migration* find(int64_t version, Kind kind);
// The highest version of the built-in set.
int64_t latest_version();

}  // namespace vek::data::db::migrations

namespace vek::data::db {

// Applies the missing up scripts in version order, up to `up_to` (all when absent).
// Every failure is DataError::Migration with the runner's message; a failing script
// rolls back only itself, earlier ones of the same run stay applied.
vek::Result<vek::Unit, DataError> run_migrations(sql::Connection& conn,
                                                 std::optional<int64_t> up_to = std::nullopt);

// Applies the down scripts of the recorded versions above `down_to`, newest first,
// removing their history rows. A developer's tool: no user path runs it.
vek::Result<vek::Unit, DataError> revert_migrations(sql::Connection& conn, int64_t down_to);

// The highest recorded version, or none for a file without history.
vek::Result<std::optional<int64_t>, DataError> applied_version(sql::Connection& conn);

}  // namespace vek::data::db
