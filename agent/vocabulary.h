#pragma once
// The accepted values of the six list parameters that pick what a broad read tool
// assembles. The tool listing spells them out in each parameter's schema; the tools
// resolve their selectors against the same table.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace vek::agent {

struct VocabularyValue {
  std::string_view value;
  std::string_view meaning;
};

struct ParamVocabulary {
  std::string_view tool;
  std::string_view param;
  std::string_view description;
  std::span<const std::string_view> defaults;
  std::span<const VocabularyValue> values;
};

extern const std::array<ParamVocabulary, 6> kParamVocabulary;

// The row for this tool, or null.
const ParamVocabulary* find_vocabulary(std::string_view tool);

// The parameter's published description: the row's description, every accepted value
// with its meaning, and the defaults.
std::string vocabulary_description(const ParamVocabulary& row);

}  // namespace vek::agent
