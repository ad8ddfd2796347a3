#include "core/error.h"

namespace vek::core {

namespace {
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}
}  // namespace

std::string CoreError::fmt() const {
  return std::visit(
      overloaded{
          [](const CurrencyMismatch& e) { return "currency mismatch: " + e.lhs + " vs " + e.rhs; },
          [](const NegativeQuantity& e) { return "negative quantity: " + e.quantity.to_string(); },
          [](const UnknownSecurity& e) { return "unknown security: " + e.security_id; },
          [](const InvalidInput& e) { return e.message; },
          [](const StalePlan& e) { return "plan is stale: " + e.reason; },
          [](const Network& e) { return "network error: " + e.message; },
      },
      v);
}

std::string CoreError::debug() const {
  return std::visit(
      overloaded{
          [](const CurrencyMismatch& e) {
            return "CurrencyMismatch { lhs: " + quoted(e.lhs) + ", rhs: " + quoted(e.rhs) + " }";
          },
          [](const NegativeQuantity& e) { return "NegativeQuantity(" + e.quantity.to_string() + ")"; },
          [](const UnknownSecurity& e) { return "UnknownSecurity(" + quoted(e.security_id) + ")"; },
          [](const InvalidInput& e) { return "InvalidInput(" + quoted(e.message) + ")"; },
          [](const StalePlan& e) { return "StalePlan(" + quoted(e.reason) + ")"; },
          [](const Network& e) { return "Network(" + quoted(e.message) + ")"; },
      },
      v);
}

}  // namespace vek::core
