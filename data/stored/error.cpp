#include "data/stored/error.h"

namespace vek::data::stored {

Error::Error(const sql::Error& e)
    : kind(Kind::Sql), code(e.code), error(core::CoreError::invalid_input(e.message)) {}

Error Error::decode(std::string message) {
  Error e(core::CoreError::invalid_input(std::move(message)));
  e.kind = Kind::Decode;
  return e;
}

}  // namespace vek::data::stored
