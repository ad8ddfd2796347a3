#pragma once
// The private folder that holds the agent socket: where it is, making it, and the check
// made before a socket is bound in it. Only the owner may reach the socket, so the folder
// must be a real directory of ours that nobody else can enter.

#include <filesystem>
#include <string>

#include "core/result.h"

namespace vek::agent::bridge {

struct AgentPaths {
  std::filesystem::path folder;    // <data>/agent
  std::filesystem::path socket;    // <data>/agent/agent.sock
  std::filesystem::path database;  // <data>/vek.db
};

AgentPaths agent_paths(const std::filesystem::path& data_dir);

// Creates the folder with any missing parents, then sets its mode to exactly 0700. A
// folder that is a symbolic link or belongs to another user is refused rather than
// changed. The error is the reason, for the start-up's log line.
vek::Result<vek::Unit, std::string> prepare_agent_dir(const std::filesystem::path& folder);

// Succeeds when the folder (not following a symbolic link) is a directory owned by this
// process's effective user with mode 0700; otherwise the reason.
vek::Result<vek::Unit, std::string> check_agent_dir(const std::filesystem::path& folder);

}  // namespace vek::agent::bridge
