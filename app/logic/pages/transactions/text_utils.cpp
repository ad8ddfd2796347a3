#include "app/logic/pages/transactions/text_utils.h"

#include "core/unicode.h"

namespace vek::app::transactions {

std::optional<core::Decimal> parse_bound(std::string_view text) {
  std::string_view rest = core::unicode::trim(text);
  const size_t start = rest.find_first_of("+-0123456789");
  if (start == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(start);
  std::string number;
  number.reserve(rest.size());
  for (const char c : rest)
    if (c != ',') number.push_back(c);
  const std::string_view trimmed = core::unicode::trim(number);
  if (trimmed.empty()) return std::nullopt;
  auto parsed = core::Decimal::parse_plain(trimmed);
  if (!parsed) return std::nullopt;
  return *parsed;
}

}  // namespace vek::app::transactions
