#pragma once
// Decimal arithmetic that leaves the range throws checked::Overflow, for computations
// that drop the affected item rather than stop the program. Catch it inside the module;
// it never crosses a module's interface.

#include "core/decimal.h"

namespace vek::core::checked {

struct Overflow {};

inline Decimal ok_or_throw(std::optional<Decimal> v) {
  if (!v) throw Overflow{};
  return *v;
}
inline Decimal add(const Decimal& a, const Decimal& b) { return ok_or_throw(a.checked_add(b)); }
inline Decimal sub(const Decimal& a, const Decimal& b) { return ok_or_throw(a.checked_sub(b)); }
inline Decimal mul(const Decimal& a, const Decimal& b) { return ok_or_throw(a.checked_mul(b)); }
// Division by zero counts as leaving the range.
inline Decimal div(const Decimal& a, const Decimal& b) { return ok_or_throw(a.checked_div(b)); }

}  // namespace vek::core::checked
