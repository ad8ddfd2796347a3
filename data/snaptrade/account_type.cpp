/*
 * Picks the account type from two sources, the reported value first and the metadata object
 * second.
 */
#include "data/snaptrade/account_type.h"

#include "core/unicode.h"

namespace vek::data::snaptrade {

std::optional<std::string> account_type_text(const std::optional<std::string>& raw_type,
                                             const core::json::Value* meta) {
  if (raw_type) {
    const std::string_view trimmed = core::unicode::trim(*raw_type);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  if (meta && meta->kind == core::json::Value::Kind::Object) {
    const core::json::Value* type = meta->find("type");
    // Trimming only tests for blankness here: " IRA " is returned with its spaces, while the same
    // text in `raw_type` gives "IRA".
    if (type && type->kind == core::json::Value::Kind::String && !core::unicode::trim(type->text).empty())
      return type->text;
  }
  return std::nullopt;
}

}  // namespace vek::data::snaptrade
