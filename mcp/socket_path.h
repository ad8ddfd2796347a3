#pragma once
// Where the application listens for agents. The rule is the application's data-directory
// rule written out again (the two programs share no code); a test keeps them in step.

#include <filesystem>

namespace vek::mcp {

// `agent/agent.sock` under the data directory: `VEK_DATA_DIR` as given (even empty; a
// value that is not UTF-8 counts as unset), else `$XDG_DATA_HOME/vek` when that is
// absolute, else `<home>/.local/share/vek`. Home is `HOME` when not empty, else the user
// database; without a home the path is the relative `agent/agent.sock`.
std::filesystem::path default_socket_path();

}  // namespace vek::mcp
