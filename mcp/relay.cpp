#include "mcp/relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <asio/local/stream_protocol.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "mcp/answer.h"
#include "mcp/holder.h"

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

// Writes everything, waiting when the descriptor is non-blocking; false when the other
// side is gone.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The two directions of one session and how it ends. The host's input goes to the socket;
// at its end the socket is shut for writing, so the application sees the end of the session,
// answers what it was sent and closes, and its answers go on to the host meanwhile. The
// application closing first, or a failed connection, loses the session. Asio sends on
// sockets with MSG_NOSIGNAL; with SIGPIPE ignored, a hang-up is a failed write like any other.
class Session {
 public:
  using Socket = asio::local::stream_protocol::socket;
  using Stream = asio::posix::stream_descriptor;

  // A stream that is not open was one epoll cannot watch (a regular file, /dev/null):
  // reading or writing it never waits, so it is done in place.
  Session(asio::io_context& io, Socket& sock, Stream& in, Stream& out, std::chrono::milliseconds after_input)
      : io_(io), sock_(sock), in_(in), out_(out), after_input_(after_input), bound_(io) {}

  void start() {
    read_input();
    read_app();
  }
  Outcome outcome() const { return outcome_; }
  const std::string& said() const { return said_; }

 private:
  void read_input() {
    if (in_.is_open())
      return in_.async_read_some(asio::buffer(up_),
                                 [this](std::error_code ec, size_t n) { on_input(ec, n); });
    ssize_t n;
    do n = ::read(STDIN_FILENO, up_.data(), up_.size());
    while (n < 0 && errno == EINTR);
    const std::error_code ec = n < 0    ? std::error_code(errno, std::generic_category())
                               : n == 0 ? std::error_code(asio::error::eof)
                                        : std::error_code();
    asio::post(io_, [this, ec, n] { on_input(ec, n > 0 ? static_cast<size_t>(n) : 0); });
  }

  void on_input(std::error_code ec, size_t n) {
    if (done_) return;
    // The end of input, or a host stream that failed: either way nothing more comes.
    if (ec) return input_ended();
    asio::async_write(sock_, asio::buffer(up_.data(), n), [this](std::error_code wec, size_t) {
      if (wec) return lose(wec.message());
      read_input();
    });
  }

  void input_ended() {
    input_ended_ = true;
    std::error_code ignored;
    sock_.shutdown(asio::socket_base::shutdown_send, ignored);
    bound_.expires_after(after_input_);
    bound_.async_wait([this](std::error_code ec) {
      if (ec || done_) return;
      said_ = "vek-mcp: Vek did not end the session within " + std::to_string(after_input_.count() / 1000) +
              " s of the end of the input; answers still due were not relayed.\n";
      finish(Outcome::Lost);
    });
  }

  void read_app() {
    sock_.async_read_some(asio::buffer(down_), [this](std::error_code ec, size_t n) {
      if (done_) return;
      if (ec == asio::error::eof && input_ended_) return finish(Outcome::Relayed);
      if (ec) return lose(ec == asio::error::eof ? std::string() : ec.message());
      write_out(n);
    });
  }

  void write_out(size_t n) {
    // The host stopped reading its answers: nobody is left to tell anything.
    auto written = [this](std::error_code ec) {
      if (ec) return finish(Outcome::Relayed);
      read_app();
    };
    if (out_.is_open())
      return asio::async_write(out_, asio::buffer(down_.data(), n),
                               [written](std::error_code ec, size_t) { written(ec); });
    const bool ok = write_all(STDOUT_FILENO, std::string_view(down_.data(), n));
    asio::post(io_, [written, ok] {
      written(ok ? std::error_code() : std::error_code(EPIPE, std::generic_category()));
    });
  }

  void lose(const std::string& detail) {
    said_ = std::string("vek-mcp: Vek ended the connection ") +
            (input_ended_ ? "before it answered every request" : "while the agent host was still using it") +
            (detail.empty() ? "" : " (" + detail + ")") +
            ". Vek may have quit or turned AI agent access off, or it already serves as many agent sessions "
            "as it allows.\n";
    finish(Outcome::Lost);
  }

  void finish(Outcome outcome) {
    if (done_) return;
    done_ = true;
    outcome_ = outcome;
    io_.stop();
  }

  asio::io_context& io_;
  Socket& sock_;
  Stream& in_;
  Stream& out_;
  const std::chrono::milliseconds after_input_;
  asio::steady_timer bound_;
  std::array<char, 8192> up_;
  std::array<char, 8192> down_;
  bool input_ended_ = false;
  bool done_ = false;
  Outcome outcome_ = Outcome::Relayed;
  std::string said_;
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

}  // namespace relay_detail
}  // namespace

Outcome relay(asio::io_context& io, const std::string& path, std::chrono::milliseconds answers_after_input) {
  using namespace relay_detail;
  auto connected = connect_to_app(path);
  if (std::holds_alternative<ConnectError>(connected)) {
    // The host is told by the answer; a host gone already leaves nobody to tell.
    const auto why = why_unreachable(path);
    (void)write_all(STDOUT_FILENO,
                    unreachable_answer(read_first_line(STDIN_FILENO), why ? *why : kNotServingMessage));
    return Outcome::Answered;
  }
  auto& fd = std::get<UniqueFd>(connected);

  StdioFlags restore;
  std::error_code ec;
  asio::local::stream_protocol::socket sock(io);
  sock.assign(asio::local::stream_protocol(), fd.get(), ec);
  if (ec) {
    (void)write_all(STDERR_FILENO, "vek-mcp: cannot use the connection to Vek: " + ec.message() + "\n");
    return Outcome::Lost;
  }
  fd.release();
  // A stream epoll cannot watch stays unassigned and is read or written in place.
  asio::posix::stream_descriptor in(io);
  asio::posix::stream_descriptor out(io);
  std::error_code in_ec;
  std::error_code out_ec;
  in.assign(STDIN_FILENO, in_ec);
  out.assign(STDOUT_FILENO, out_ec);
  Session session(io, sock, in, out, answers_after_input);
  session.start();
  io.run();
  // The standard streams stay open for the process's own exit; the socket is shut for
  // writing so the application sees the end of the session.
  if (in.is_open()) in.release();
  if (out.is_open()) out.release();
  sock.shutdown(asio::socket_base::shutdown_send, ec);
  sock.close(ec);
  if (!session.said().empty()) (void)write_all(STDERR_FILENO, session.said());
  return session.outcome();
}

}  // namespace vek::mcp
