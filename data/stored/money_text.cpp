/*
 * Converts money to and from its JSON text through core, turning a parse failure into a decoding
 * error that quotes the text.
 */
#include "data/stored/money_text.h"

#include "core/money_json.h"
#include "data/stored/values.h"

namespace vek::data::stored {

std::string money_to_json(const core::Money& m) { return core::money_to_json(m); }

Result<core::Money> parse_money(std::string_view text) {
  auto m = core::money_from_json(text);
  if (!m) return Err(Error::decode("malformed money value " + quote_text(text) + ": " + m.error().message));
  return *m;
}

}  // namespace vek::data::stored
