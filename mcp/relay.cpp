#include "mcp/relay.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <asio/local/stream_protocol.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <variant>

#include "mcp/answer.h"

namespace vek::mcp {

namespace {
namespace relay_detail {

// Owns a descriptor until it is handed on.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::variant<UniqueFd, ConnectError> connect_to_app(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return ConnectError::PathNotAFile;
  if (path.size() > kMaxSocketPath) return ConnectError::PathTooLong;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return ConnectError::SocketFailed;
  // A non-blocking connect on a unix socket completes at once or fails (a full backlog
  // fails too): the program never waits for the application.
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), len);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return ConnectError::ConnectFailed;

  // A socket planted by another user (for instance at a relative fallback path) must
  // not receive the host's messages or answer them.
  ucred cred{};
  socklen_t cred_len = sizeof cred;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) != 0 || cred_len != sizeof cred)
    return ConnectError::PeerUnknown;
  if (cred.uid != ::geteuid()) return ConnectError::ForeignPeer;
  return fd;
}

// One direction of the relay: reads what arrives and writes all of it before reading
// again, through its own buffer. Ends at end of input or on the first failure. Asio
// sends on sockets with MSG_NOSIGNAL; with SIGPIPE ignored, a hang-up on either side is
// a failed write like any other.
template <class From, class To>
class Pump {
 public:
  Pump(From& from, To& to, asio::io_context& io) : from_(from), to_(to), io_(io) {}

  void start() { read(); }

 private:
  void read() {
    from_.async_read_some(asio::buffer(buf_), [this](std::error_code ec, size_t n) {
      if (ec) return finish();
      asio::async_write(to_, asio::buffer(buf_.data(), n), [this](std::error_code wec, size_t) {
        if (wec) return finish();
        read();
      });
    });
  }

  // Either direction ending ends the relay; the other is abandoned with whatever it had
  // not yet moved.
  void finish() { io_.stop(); }

  From& from_;
  To& to_;
  asio::io_context& io_;
  std::array<char, 8192> buf_;
};

// The host's streams get back the flags they came with: the relay makes them
// non-blocking, and the host (or a terminal's shell) shares them.
class StdioFlags {
 public:
  StdioFlags() : in_(::fcntl(STDIN_FILENO, F_GETFL)), out_(::fcntl(STDOUT_FILENO, F_GETFL)) {}
  ~StdioFlags() {
    if (in_ >= 0) ::fcntl(STDIN_FILENO, F_SETFL, in_);
    if (out_ >= 0) ::fcntl(STDOUT_FILENO, F_SETFL, out_);
  }
  StdioFlags(const StdioFlags&) = delete;
  StdioFlags& operator=(const StdioFlags&) = delete;

 private:
  int in_;
  int out_;
};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the host is gone; there is nobody left to tell
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace relay_detail
}  // namespace

Outcome relay(asio::io_context& io, const std::string& path) {
  using namespace relay_detail;
  auto connected = connect_to_app(path);
  if (std::holds_alternative<ConnectError>(connected)) {
    write_all(STDOUT_FILENO, unreachable_answer(read_first_line(STDIN_FILENO)));
    return Outcome::Answered;
  }
  auto& fd = std::get<UniqueFd>(connected);

  StdioFlags restore;
  std::error_code ec;
  asio::local::stream_protocol::socket sock(io);
  sock.assign(asio::local::stream_protocol(), fd.get(), ec);
  if (ec) return Outcome::Relayed;  // nothing was relayed, and nothing can be
  fd.release();
  // A closed or unusable standard stream ends the relay at once, like end of input.
  asio::posix::stream_descriptor in(io);
  asio::posix::stream_descriptor out(io);
  std::error_code in_ec;
  std::error_code out_ec;
  in.assign(STDIN_FILENO, in_ec);
  out.assign(STDOUT_FILENO, out_ec);
  if (!in_ec && !out_ec) {
    Pump<asio::posix::stream_descriptor, asio::local::stream_protocol::socket> up(in, sock, io);
    Pump<asio::local::stream_protocol::socket, asio::posix::stream_descriptor> down(sock, out, io);
    up.start();
    down.start();
    io.run();
  }
  // The standard streams stay open for the process's own exit; the socket is shut for
  // writing so the application sees the end of the session.
  if (in.is_open()) in.release();
  if (out.is_open()) out.release();
  sock.shutdown(asio::socket_base::shutdown_send, ec);
  sock.close(ec);
  return Outcome::Relayed;
}

}  // namespace vek::mcp
