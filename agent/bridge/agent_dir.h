#pragma once
// The private folder that holds the agent socket: where it is, making it, and the check
// made before a socket is bound in it. Only the owner may reach the socket, so the folder
// must be a real directory of ours that nobody else can enter.

#include <cstdint>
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

// Why the folder is not fit for the socket; the message is the start-up's log text.
struct AgentDirError {
  enum class Kind : uint8_t {
    Io,              // it could not be made, inspected or given its mode
    NotADirectory,   // a symbolic link, a file or anything else but a real directory
    OwnedByAnother,  // a directory of another user
    WrongMode,       // a directory of ours whose mode is not exactly 0700
  };
  Kind kind = Kind::Io;
  std::string message;
  friend bool operator==(const AgentDirError&, const AgentDirError&) = default;
};

// Creates the folder with any missing parents, then sets its mode to exactly 0700. A
// folder that is a symbolic link or belongs to another user is refused rather than
// changed.
vek::Result<vek::Unit, AgentDirError> prepare_agent_dir(const std::filesystem::path& folder);

// Succeeds when the folder (not following a symbolic link) is a directory owned by this
// process's effective user with mode 0700.
vek::Result<vek::Unit, AgentDirError> check_agent_dir(const std::filesystem::path& folder);

}  // namespace vek::agent::bridge
