#pragma once
// How a shown value was computed: the formula in words and the named inputs behind it.
// The comparables builder and the agent's records use it as it is; views share one record
// by reference count, so a cell, its copies and its menu entries all point at the same
// derivation.

#include <optional>
#include <string>
#include <vector>

namespace vek::core {

struct DerivationInput {
  std::string name;
  std::string value;  // already formatted for display
  std::optional<std::string> source;
  std::optional<std::string> as_of;
  friend bool operator==(const DerivationInput&, const DerivationInput&) = default;
};

struct Derivation {
  std::string label;
  std::string formula;
  std::vector<DerivationInput> inputs;
  std::optional<std::string> note;
  friend bool operator==(const Derivation&, const Derivation&) = default;
};

}  // namespace vek::core
