#include "agent/socket/accept_loop.h"

#include <sys/socket.h>

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "log/log.h"

namespace vek::agent::socket {

namespace {
namespace accept_detail {

constexpr std::string_view kLogTarget = "vek_agent::socket";

class AcceptLoop : public std::enable_shared_from_this<AcceptLoop> {
 public:
  AcceptLoop(asio::io_context& io, AcceptShared shared, CompletionSender finished, AcceptOptions options)
      : io_(io),
        strand_(asio::make_strand(io)),
        listener_(strand_),
        shared_(std::move(shared)),
        finished_(std::move(finished)),
        options_(std::move(options)) {}

  bool adopt(int fd) {
    asio::error_code ec;
    listener_.assign(fd, ec);
    return !ec;
  }

  void launch() {
    asio::post(strand_, [self = shared_from_this()] { self->begin(); });
  }

 private:
  void begin() {
    std::weak_ptr<AcceptLoop> weak = weak_from_this();
    stop_registration_ = shared_.cancel.on_cancel([weak] {
      if (auto self = weak.lock()) asio::post(self->strand_, [self] { self->end(); });
    });
    pass();
  }

  // One pass: the next pending connection, or a wait for one. The next pass is posted, so
  // a cancellation that arrived meanwhile is taken before it.
  void pass() {
    if (ended_) return;
    const int fd = ::accept4(listener_.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      const int err = errno;
      if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR) return wait();
      log::warn(kLogTarget, std::string("agent socket accept error: ") + std::strerror(err));
    } else {
      admit(fd);
    }
    asio::post(strand_, [self = shared_from_this()] { self->pass(); });
  }

  void wait() {
    listener_.async_wait(asio::posix::descriptor_base::wait_read,
                         [self = shared_from_this()](const asio::error_code& ec) {
                           if (!ec) self->pass();
                         });
  }

  // A refused connection is closed with nothing written: the peer sees the stream end.
  void admit(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
      log::warn(kLogTarget,
                std::string("agent socket peer_cred failed, dropping connection: ") + std::strerror(errno));
      ::close(fd);
      return;
    }
    // The user id alone decides; the process and group ids are not looked at.
    if (cred.uid != options_.own_uid) {
      log::warn(kLogTarget, "agent socket connection from foreign uid, dropping",
                {{"peer_uid", std::to_string(cred.uid)}, {"own_uid", std::to_string(options_.own_uid)}});
      ::close(fd);
      return;
    }
    // The value before the addition decides, so the cap needs no lock.
    if (shared_.counter->fetch_add(1) >= options_.session_cap) {
      shared_.counter->fetch_sub(1);
      note_cap_refusal();
      ::close(fd);
      return;
    }
    SessionShared session{shared_.context, shared_.build_router,   shared_.presence,
                          shared_.counter, shared_.cancel.child(), shared_.completion};
    serve_connection(io_, fd, std::move(session), options_.session);
  }

  // A client retrying in a loop would write a line per try: the first refusal is logged,
  // then one line a minute with the count of those since.
  void note_cap_refusal() {
    const auto now = std::chrono::steady_clock::now();
    if (cap_logged_at_ && now - *cap_logged_at_ < std::chrono::minutes(1)) {
      ++cap_refusals_unlogged_;
      return;
    }
    std::string line =
        "agent session cap (" + std::to_string(options_.session_cap) + ") reached, dropping connection";
    if (cap_refusals_unlogged_ > 0)
      line += " (" + std::to_string(cap_refusals_unlogged_) + " more dropped in the minute before)";
    log::warn(kLogTarget, line);
    cap_logged_at_ = now;
    cap_refusals_unlogged_ = 0;
  }

  void end() {
    if (ended_) return;
    ended_ = true;
    if (cap_refusals_unlogged_ > 0)
      log::warn(kLogTarget, "agent session cap: " + std::to_string(cap_refusals_unlogged_) +
                                " more connections dropped since the last line");
    stop_registration_.reset();
    if (shared_.presence) shared_.presence->clear();
    // Sessions keep their own references; the loop lets go of its own.
    shared_ = AcceptShared{};
    asio::error_code ignored;
    listener_.close(ignored);
    finished_ = CompletionSender{};
  }

  // Not a runtime handle: the pending wait holds the loop, and a handle here would keep the
  // I/O context, and so the loop, alive after the runtime is shut down.
  asio::io_context& io_;
  asio::strand<asio::io_context::executor_type> strand_;
  asio::posix::stream_descriptor listener_;
  AcceptShared shared_;
  CompletionSender finished_;
  AcceptOptions options_;
  CancelRegistration stop_registration_;
  bool ended_ = false;
  std::optional<std::chrono::steady_clock::time_point> cap_logged_at_;
  uint64_t cap_refusals_unlogged_ = 0;
};

}  // namespace accept_detail
}  // namespace

void accept_loop(const vek::data::RuntimeHandle& runtime, int listener, AcceptShared shared,
                 CompletionSender finished, AcceptOptions options) {
  using accept_detail::AcceptLoop;
  auto loop =
      std::make_shared<AcceptLoop>(runtime.io(), std::move(shared), std::move(finished), std::move(options));
  if (!loop->adopt(listener)) {
    ::close(listener);
    log::warn(accept_detail::kLogTarget, "agent socket listener could not be registered");
    return;
  }
  loop->launch();
}

}  // namespace vek::agent::socket
