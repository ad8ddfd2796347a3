#pragma once
// A bare client of the agent socket for tests that drive the real server: one connection,
// an initialize, then line after line.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vek::app::testing {

// The first line the server answers to an initialize; empty when it did not.
inline std::string initialize_at(const std::filesystem::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = socket.string();
  std::copy(p.begin(), p.end(), addr.sun_path);
  std::string got;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
        R"("capabilities":{},"clientInfo":{"name":"startup-test","version":"1"}}})"
        "\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      char c;
      while (::recv(fd, &c, 1, 0) == 1 && c != '\n') got += c;
    }
  }
  ::close(fd);
  return got;
}

// The answer to each line after an initialize, in order; empty ones once the server stopped
// answering.
inline std::vector<std::string> answers_at(const std::filesystem::path& socket,
                                           const std::vector<std::string>& lines) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string p = socket.string();
  std::copy(p.begin(), p.end(), addr.sun_path);
  std::vector<std::string> out;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    std::vector<std::string> all = {
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25",)"
        R"("capabilities":{},"clientInfo":{"name":"startup-test","version":"1"}}})"};
    all.insert(all.end(), lines.begin(), lines.end());
    for (const std::string& l : all) {
      const std::string line = l + "\n";
      std::string got;
      if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        char c;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n') got += c;
      }
      out.push_back(std::move(got));
    }
    out.erase(out.begin());
  }
  ::close(fd);
  return out;
}

}  // namespace vek::app::testing
