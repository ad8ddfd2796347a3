/*
 * Maps capabilities to their wire names and back, and refuses a tool call whose switch is off. The
 * parser, the settings key and the refusal text all draw on as_str, so a name is spelled in one
 * place.
 */
#include "agent/capabilities.h"

namespace vek::agent {

std::string_view as_str(Capability capability) {
  switch (capability) {
    case Capability::ReadPortfolio: return "read_portfolio";
    case Capability::Research: return "research";
    case Capability::Charts: return "charts";
    case Capability::Notes: return "notes";
    case Capability::Tags: return "tags";
    case Capability::App: return "app";
  }
  // Reached only by a value outside the enumerators, which all return above.
  return "app";
}

std::optional<Capability> parse_capability(std::string_view wire_name) {
  // The match is exact: "Notes" or "notes " gives nullopt.
  for (Capability c : kCapabilities)
    if (as_str(c) == wire_name) return c;
  return std::nullopt;
}

std::string setting_key(Capability capability) { return "agent.cap." + std::string(as_str(capability)); }

AgentError capability_disabled(Capability capability) {
  return AgentError{"the '" + std::string(as_str(capability)) +
                        "' capability is disabled in Vek Settings -> AI Agents; ask the user to enable it",
                    false, ErrorCode::CapabilityDisabled};
}

vek::Result<vek::Unit, AgentError> AgentSettings::require_capability(Capability capability) const {
  if (current().has(capability)) return vek::Unit{};
  return Err(capability_disabled(capability));
}

}  // namespace vek::agent
