#pragma once
// Connects to the application's agent socket and copies bytes both ways until either
// side ends, or answers the host's first request itself when the socket cannot be
// reached.

#include <asio/io_context.hpp>
#include <string>

namespace vek::mcp {

// Longest socket path a unix socket address holds on Linux (108 bytes with the NUL).
inline constexpr size_t kMaxSocketPath = 107;

enum class ConnectError {
  PathTooLong,
  PathNotAFile,  // empty, or holds a NUL byte (which would name an abstract socket)
  SocketFailed,
  ConnectFailed,  // no socket file, refused, backlog full, ...
  PeerUnknown,    // the server's credentials could not be read
  ForeignPeer,    // the server runs as another user
};

enum class Outcome {
  Relayed,   // the relay ran and ended (exit status 0)
  Answered,  // the socket could not be reached; the error answer was written (status 1)
};

// Relays between standard input/output and the socket at `path` on `io` (one thread).
Outcome relay(asio::io_context& io, const std::string& path);

}  // namespace vek::mcp
