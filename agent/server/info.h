#pragma once
// Who the server is, what it offers and how agents should use it: the answer to
// `initialize` and `server/discover`.

#include <string>
#include <string_view>

#include "agent/json_value.h"

namespace vek::agent::server {

inline constexpr std::string_view kServerName = "vek-agent";
inline constexpr std::string_view kServerVersion = "0.3.0";

// The instructions for agents: the fixed guidance, an empty line, and the note on former
// tool names.
std::string instructions();

// {capabilities, instructions, protocolVersion, serverInfo}, with the default revision;
// built afresh on every call.
JsonValue get_info();

}  // namespace vek::agent::server
