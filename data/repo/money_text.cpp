/*
 * Turns money values into JSON text and back, with a failed parse given as an invalid-input error
 * that quotes the text and the cause.
 */
#include "data/repo/money_text.h"

#include "core/money_json.h"
#include "data/repo/values.h"

namespace vek::data::repo {

std::string money_to_json(const core::Money& m) { return core::money_to_json(m); }

vek::Result<core::Money, core::CoreError> parse_money(std::string_view text) {
  auto m = core::money_from_json(text);
  if (!m) return Err(core::CoreError::invalid_input("malformed money value " + quote_text(text) + ": " + m.error().message));
  return *m;
}

}  // namespace vek::data::repo
