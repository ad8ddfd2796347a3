#pragma once
// The error of every fallible operation of the domain model.

#include <string>
#include <variant>

#include "core/decimal.h"

namespace vek::core {

struct CoreError {
  struct CurrencyMismatch {
    std::string lhs, rhs;
    friend bool operator==(const CurrencyMismatch&, const CurrencyMismatch&) = default;
  };
  struct NegativeQuantity {
    Decimal quantity;
    friend bool operator==(const NegativeQuantity&, const NegativeQuantity&) = default;
  };
  struct UnknownSecurity {
    std::string security_id;
    friend bool operator==(const UnknownSecurity&, const UnknownSecurity&) = default;
  };
  // Validation messages travel word for word; the display is the message alone.
  struct InvalidInput {
    std::string message;
    friend bool operator==(const InvalidInput&, const InvalidInput&) = default;
  };
  struct StalePlan {
    std::string reason;
    friend bool operator==(const StalePlan&, const StalePlan&) = default;
  };
  struct Network {
    std::string message;
    friend bool operator==(const Network&, const Network&) = default;
  };

  using Variant =
      std::variant<CurrencyMismatch, NegativeQuantity, UnknownSecurity, InvalidInput, StalePlan, Network>;
  Variant v;

  static CoreError currency_mismatch(std::string lhs, std::string rhs) {
    return {CurrencyMismatch{std::move(lhs), std::move(rhs)}};
  }
  static CoreError negative_quantity(Decimal q) { return {NegativeQuantity{q}}; }
  static CoreError unknown_security(std::string id) { return {UnknownSecurity{std::move(id)}}; }
  static CoreError invalid_input(std::string message) { return {InvalidInput{std::move(message)}}; }
  static CoreError stale_plan(std::string reason) { return {StalePlan{std::move(reason)}}; }
  static CoreError network(std::string message) { return {Network{std::move(message)}}; }

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }

  // The display text ("currency mismatch: USD vs EUR", the message of InvalidInput, …).
  std::string fmt() const;
  // Variant name and payload, for logs only.
  std::string debug() const;

  friend bool operator==(const CoreError&, const CoreError&) = default;
};

}  // namespace vek::core
