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
  Error e = decode(message + " (" + row + ")");
  e.row = std::move(row);
  return e;
}

bool Error::held_elsewhere() const {
  const int p = primary();
  return kind == Kind::Sql && (p == SQLITE_BUSY || p == SQLITE_LOCKED);
}

std::string held_elsewhere_text(const Error& error) {
  return "Another program held the database (" + error.fmt() +
         "), so nothing changed; try again once it lets go.";
}

}  // namespace vek::data::stored
