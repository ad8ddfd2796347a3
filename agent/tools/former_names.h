#pragma once
// The tool names of the first agent surface, which agents written against it still call,
// and what to call instead.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vek::agent::tools {

struct FormerToolName {
  std::string_view name;
  std::string_view replacement;
};

// In order of the former names.
extern const std::array<FormerToolName, 21> kFormerToolNames;

// The replacement text for exactly this former name (case-sensitive, untrimmed), or none.
std::optional<std::string_view> renamed_tool_message(std::string_view name);

// The message an agent gets for calling a former name.
std::string removed_tool_message(std::string_view name, std::string_view replacement);

// The closing note of the server's instructions: every former name with the replacement
// cut before its first " (".
std::string former_names_note();

}  // namespace vek::agent::tools
