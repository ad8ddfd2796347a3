#pragma once
// The error of reading and writing stored rows, reported by every repository operation
// and the shared decoders. Its text is the message alone, as the domain error's
// InvalidInput shows it, but what failed stays apart: a SQLite call keeps its extended
// result code (a busy database, a refused constraint and a full disk differ), a stored
// value that does not decode, and a domain error as core gave it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/result.h"
#include "data/sql.h"

namespace vek::data::stored {

struct Error {
  enum class Kind : uint8_t { Sql, Decode, Domain };

  Kind kind = Kind::Domain;
  // SQLite's extended result code (Kind::Sql); a column that is missing or of another
  // storage class is SQLITE_RANGE or SQLITE_MISMATCH (data/sql.h). 0 for the other kinds.
  int code = 0;
  // What callers show and what the domain layer passes on: InvalidInput with the message
  // for Sql and Decode.
  core::CoreError error;
  // The stored row the value was read from ("holding of account a, security s"), when the
  // reader knows it; the message names it too.
  std::string row{};

  explicit Error(const sql::Error& e);
  explicit Error(core::CoreError e) : error(std::move(e)) {}
  // A column or stored value that does not read as its form.
  static Error decode(std::string message);
  // The same for a value of the named row: "<message> (<row>)".
  static Error decode_in_row(std::string message, std::string row);

  // The primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT, SQLITE_FULL, …), 0 when
  // SQLite did not fail.
  int primary() const { return code & 0xff; }
  // Another connection's lock ended the call (SQLITE_BUSY or SQLITE_LOCKED): a script or a
  // second tool on the file, and the same call may go through once it lets go.
  bool held_elsewhere() const;
  // The disk refused the write (SQLITE_FULL: no room left; SQLITE_IOERR: a write or sync
  // failed): nothing changed, and the same call may go through once there is room again.
  bool disk_refused() const;
  // The database took no writes at all (SQLITE_READONLY): a file or folder without write
  // permission, a read-only mount. Nothing changed, and no retry helps until that changes.
  bool read_only() const;
  std::string fmt() const { return error.fmt(); }
  explicit operator core::CoreError() const { return error; }

  friend bool operator==(const Error&, const Error&) = default;
};

// What a call another program's hold ended says wherever it is told, in the window and to the
// agent alike, as a sentence of its own: who held the database, that nothing changed, and to
// try again.
std::string held_elsewhere_text(const Error& error);
// The same for a write the disk refused: that the disk is full (or could not be written),
// that nothing changed, and what to do.
std::string disk_refused_text(const Error& error);
// Its first words: "The disk is full (database or disk is full)".
std::string disk_refused_cause(const Error& error);
// The few words of it an editor's "Not saved · …" line has room for.
std::string_view disk_refused_reason(const Error& error);
// The same for a database that takes no writes: that it is read-only, that nothing changed,
// and what to do.
std::string read_only_text(const Error& error);
// A write refused by something outside the call (another program's hold, the disk, a
// read-only database) in the words above, where the window and the agent tell it; none for
// any other failure, which says itself.
std::optional<std::string> refused_write_text(const Error& error);

template <class T>
using Result = vek::Result<T, Error>;

}  // namespace vek::data::stored
