#include "app/logic/pages/transactions/text_utils.h"

#include "core/amount_input.h"
#include "core/unicode.h"

namespace vek::app::transactions {

namespace {
namespace ai = core::amount_input;

// The number after any prefix, read as the window's amount fields read one: a comma only
// groups thousands, so "1,5" is refused rather than read as fifteen.
Result<core::Decimal, ai::AmountRefusal> read_bound(std::string_view text) {
  std::string_view rest = core::unicode::trim(text);
  if (rest.empty()) return Err(ai::AmountRefusal::Empty);
  const size_t start = rest.find_first_of("+-0123456789");
  if (start == std::string_view::npos) return Err(ai::AmountRefusal::NotANumber);
  rest.remove_prefix(start);
  if (rest.find_first_not_of("+-0123456789,. ") != std::string_view::npos)
    return Err(ai::AmountRefusal::NotANumber);
  return ai::read_amount(rest, ai::DecimalMark::Point);
}
}  // namespace

std::optional<core::Decimal> parse_bound(std::string_view text) {
  auto read = read_bound(text);
  if (!read) return std::nullopt;
  return std::move(read).value();
}

std::optional<std::string> bound_refusal(std::string_view text) {
  auto read = read_bound(text);
  if (read) return std::nullopt;
  return ai::amount_refusal_reason(read.error(), ai::DecimalMark::Point);
}

}  // namespace vek::app::transactions
