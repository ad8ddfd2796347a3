#pragma once
// Connects to the application's agent socket and copies bytes both ways until the session
// ends, or answers the host's first request itself when the socket cannot be reached. At
// the end of the host's input the requests read are delivered and their answers relayed
// until the application ends the session; an application that ends it first is said on
// standard error.

#include <asio/io_context.hpp>
#include <chrono>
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

// After the host's input ends, how long the application has to answer what it was sent and
// end the session (it gives its answers 5 s after it sees the end).
inline constexpr std::chrono::seconds kAnswersAfterInput{10};

enum class Outcome {
  Relayed,   // the session ended: the host's input first, then the application (exit status 0)
  Answered,  // the socket could not be reached; the error answer was written (status 1)
  // The application ended the connection while the host still used it, the connection
  // failed, or the answers did not come within the bound; said on standard error (status 1).
  Lost,
};

// Relays between standard input/output and the socket at `path` on `io` (one thread).
Outcome relay(asio::io_context& io, const std::string& path,
              std::chrono::milliseconds answers_after_input = kAnswersAfterInput);

}  // namespace vek::mcp
