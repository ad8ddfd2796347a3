#pragma once
// A number as a person types it or a statement writes it, read exactly or refused with the
// reason: the window's amount fields and the statement readers take the same figures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/result.h"

namespace vek::core::amount_input {

// The mark the person's locale writes before decimals; the other one may group thousands.
enum class DecimalMark : uint8_t { Point, Comma };

// Why a typed amount is not taken: rather than guess, the form refuses what it cannot read
// exactly ("1,5" where "," groups thousands, "1 5", "1e-400", a 29th decimal place).
enum class AmountRefusal : uint8_t {
  Empty,
  NotANumber,
  ControlCharacter,
  Grouping,
  SpaceGrouping,
  Exponent,
  TooPrecise,
  TooLarge
};

// An amount as typed: trimmed; "$" dropped; the locale's other mark, or a space or no-break
// space, only between groups of three integer digits (other spaces dropped); a leading
// minus gives a negative number.
Result<Decimal, AmountRefusal> read_amount(std::string_view text, DecimalMark mark);
// Why, as a clause after "does not read exactly: " (none for Empty, which the form asks for
// again in its own words).
std::optional<std::string> amount_refusal_reason(AmountRefusal refusal, DecimalMark mark);

}  // namespace vek::core::amount_input
