#include "core/error.h"

namespace vek::core {

namespace {
template <class... F>
struct core_error_visitor : F... {
  using F::operator()...;
};
template <class... F>
core_error_visitor(F...) -> core_error_visitor<F...>;

std::string core_error_quoted(const std::string& s) {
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
      core_error_visitor{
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
      core_error_visitor{
          [](const CurrencyMismatch& e) {
            return "CurrencyMismatch { lhs: " + core_error_quoted(e.lhs) +
                   ", rhs: " + core_error_quoted(e.rhs) + " }";
          },
          [](const NegativeQuantity& e) { return "NegativeQuantity(" + e.quantity.to_string() + ")"; },
          [](const UnknownSecurity& e) {
            return "UnknownSecurity(" + core_error_quoted(e.security_id) + ")";
          },
          [](const InvalidInput& e) { return "InvalidInput(" + core_error_quoted(e.message) + ")"; },
          [](const StalePlan& e) { return "StalePlan(" + core_error_quoted(e.reason) + ")"; },
          [](const Network& e) { return "Network(" + core_error_quoted(e.message) + ")"; },
      },
      v);
}

}  // namespace vek::core
