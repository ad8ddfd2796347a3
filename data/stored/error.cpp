/*
 * Builds errors from SQLite failures and decoding messages, sorts the SQLite ones by primary code,
 * and words refused writes for display. The three predicates test different codes and cannot
 * overlap, so their order in refused_write_text does not matter. The text functions do not check
 * what failed; ask the matching predicate first.
 */
#include "data/stored/error.h"

#include <sqlite3.h>

namespace vek::data::stored {

Error::Error(const sql::Error& e)
    : kind(Kind::Sql), code(e.code), error(core::CoreError::invalid_input(e.message)) {}

Error Error::decode(std::string message) {
  Error e(core::CoreError::invalid_input(std::move(message)));
  e.kind = Kind::Decode;
  return e;
}

Error Error::decode_in_row(std::string message, std::string row) {
  // The row goes into the message before the next line moves it away; the other order would leave
  // the parentheses without the name.
  Error e = decode(message + " (" + row + ")");
  e.row = std::move(row);
  return e;
}

bool Error::held_elsewhere() const {
  // Extended codes count too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
  const int p = primary();
  return kind == Kind::Sql && (p == SQLITE_BUSY || p == SQLITE_LOCKED);
}

bool Error::disk_refused() const {
  const int p = primary();
  return kind == Kind::Sql && (p == SQLITE_FULL || p == SQLITE_IOERR);
}

bool Error::read_only() const { return kind == Kind::Sql && primary() == SQLITE_READONLY; }

std::string disk_refused_cause(const Error& error) {
  return (error.primary() == SQLITE_FULL ? "The disk is full (" : "The disk could not be written (") +
         error.fmt() + ")";
}

std::string disk_refused_text(const Error& error) {
  // A full disk reads "The disk is full (...), so nothing changed; free some space, then try
  // again."; any other code adds "or check the disk".
  return disk_refused_cause(error) + ", so nothing changed; free some space" +
         (error.primary() == SQLITE_FULL ? "" : " or check the disk") + ", then try again.";
}

std::string_view disk_refused_reason(const Error& error) {
  return error.primary() == SQLITE_FULL ? "the disk is full" : "the disk could not be written";
}

std::string read_only_text(const Error& error) {
  return "The database is read-only (" + error.fmt() +
         "), so nothing changed; let Vek write to its data folder, then try again.";
}

std::optional<std::string> refused_write_text(const Error& error) {
  if (error.held_elsewhere()) return held_elsewhere_text(error);
  if (error.disk_refused()) return disk_refused_text(error);
  if (error.read_only()) return read_only_text(error);
  return std::nullopt;
}

std::string held_elsewhere_text(const Error& error) {
  return "Another program held the database (" + error.fmt() +
         "), so nothing changed; try again once it lets go.";
}

}  // namespace vek::data::stored
