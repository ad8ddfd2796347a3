#pragma once
// The built-in research workflows ("skills") that agents fetch as prompts: a fixed table
// of parameterised instruction texts, and how one is rendered with its arguments.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "agent/error.h"
#include "core/json.h"
#include "core/result.h"

namespace vek::agent::tools {

struct SkillArg {
  std::string_view name;
  std::string_view description;
  std::string_view default_value;  // empty: none (a required argument never has one)
  std::string_view example;
  bool required = false;
};

struct SkillDef {
  std::string_view name;
  std::string_view title;
  std::string_view description;
  std::span<const SkillArg> arguments;
  // Markdown; an argument's name between double braces is its placeholder.
  std::string_view template_text;
};

extern const std::array<SkillDef, 8> kSkills;

// The skill of exactly this name (case-sensitive), or null.
const SkillDef* find_skill(std::string_view name);

// The skill's template with every argument filled in, argument by argument in table
// order: given values are trimmed, strings taken as they are and other JSON values as
// their compact text; an absent optional argument takes its default. `arguments` is the
// request's object (null: none given). Fails with not_found for an unknown skill and
// invalid_params for the first required argument that is absent or blank.
vek::Result<std::string, AgentError> render_skill(std::string_view name,
                                                  const vek::core::json::Value* arguments);

}  // namespace vek::agent::tools
