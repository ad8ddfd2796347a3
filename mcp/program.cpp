#include "mcp/program.h"

#include <unistd.h>

#include <asio/io_context.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/args.h"
#include "mcp/relay.h"
#include "mcp/socket_path.h"

namespace vek::mcp {

namespace {
namespace program_detail {

constexpr int kInternalFailure = 101;

int print_version() {
  std::string text = std::string(kVersion) + "\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "vek-mcp: cannot write the version: %s\n", std::strerror(n < 0 ? errno : EIO));
      return kInternalFailure;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace program_detail
}  // namespace

int main(int argc, char** argv) {
  // A host that hangs up must end the relay quietly (status 0), not kill the program.
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string_view> raw(argv + (argc > 0 ? 1 : 0), argv + argc);
  Args args = parse_args(raw);
  if (args.version) return program_detail::print_version();

  std::string path = args.socket ? *args.socket : default_socket_path().string();
  try {
    // One thread: the relay runs on it to completion.
    asio::io_context io(1);
    return relay(io, path) == Outcome::Relayed ? 0 : 1;
  } catch (const std::exception& e) {
    // Only the runtime's own set-up throws (no event queue could be made).
    std::fprintf(stderr, "vek-mcp: cannot start the runtime: %s\n", e.what());
    return program_detail::kInternalFailure;
  }
}

}  // namespace vek::mcp
