#include "agent/socket/session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <asio/bind_executor.hpp>
#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/error.h"
#include "agent/log_text.h"
#include "agent/rpc.h"
#include "agent/server/handler.h"
#include "agent/server/revision.h"
#include "agent/socket/jsonrpc.h"
#include "log/log.h"

namespace vek::agent::socket {

namespace {
namespace session_detail {

constexpr std::string_view kLogTarget = "vek_agent::socket";

// The reader's buffer; lines longer than this are assembled across reads.
constexpr size_t kReadChunk = 8192;

enum class Phase { Handshaking, Serving, Draining, Ended };

// What happens once an answer line has been written whole.
enum class AfterWrite { Nothing, OpenSession, FailHandshake };

struct Outgoing {
  std::string bytes;
  size_t written = 0;
  AfterWrite after = AfterWrite::Nothing;
};

// A change the call was making when it was dropped may still be stored: called again blindly,
// a save_note would make a second note.
constexpr std::string_view kMayHaveLanded =
    ". A call that changes something may have made its change before it was dropped: look first "
    "(list_notes, get_portfolio, get_audit_log with actor=agent) and call it again only if the change "
    "is not there";

struct InFlight {
  std::string id;
  CancelToken cancel;
};

class AgentSession : public std::enable_shared_from_this<AgentSession> {
 public:
  AgentSession(asio::io_context& io, SessionShared shared, SessionOptions options)
      : io_(io),
        strand_(asio::make_strand(io)),
        sock_(strand_),
        handshake_timer_(strand_),
        drain_timer_(strand_),
        shared_(std::move(shared)),
        options_(options) {}

  void launch() {
    asio::post(strand_, [self = shared_from_this()] { self->start(); });
  }

  bool adopt(int fd) {
    asio::error_code ec;
    sock_.assign(asio::local::stream_protocol(), fd, ec);
    return !ec;
  }

  void start() {
    server_.context = shared_.context;
    if (shared_.build_router) server_.router = shared_.build_router(shared_.context);
    std::weak_ptr<AgentSession> weak = weak_from_this();
    stop_registration_ = shared_.cancel.on_cancel([weak] {
      if (auto self = weak.lock()) asio::post(self->strand_, [self] { self->on_server_stop(); });
    });
    handshake_timer_.expires_after(options_.handshake_deadline);
    handshake_timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (!ec) self->on_handshake_deadline();
    });
    read_more();
  }

  // Ends a session that never started (the connection could not be taken over).
  void abandon() { end(); }

 private:
  // ---- reading ---------------------------------------------------------------------

  void read_more() {
    if (reading_ || paused_ || input_ended_ || !accepting_input()) return;
    if (holding_back()) {
      held_ = true;
      return;
    }
    reading_ = true;
    sock_.async_read_some(asio::buffer(chunk_),
                          [self = shared_from_this()](const asio::error_code& ec, size_t n) {
                            self->reading_ = false;
                            self->on_read(ec, n);
                          });
  }

  bool accepting_input() const { return phase_ == Phase::Handshaking || phase_ == Phase::Serving; }

  // The client is behind on its answers, or enough of its requests are being worked on.
  bool holding_back() const { return behind_ || in_flight_.size() >= options_.max_in_flight; }

  // Goes on with the lines read so far, then reads again, once nothing holds it back. Posted:
  // it is called from the middle of writing and completing.
  void resume_reading() {
    if (!held_ || holding_back() || phase_ == Phase::Ended) return;
    held_ = false;
    asio::post(strand_, [self = shared_from_this()] { self->take_lines(); });
  }

  void on_read(const asio::error_code& ec, size_t n) {
    if (!accepting_input()) return;
    if (ec) {
      if (ec != asio::error::eof) log::error(kLogTarget, "agent session read failed: " + ec.message());
      input_ended_ = true;
    } else {
      chunk_begin_ = 0;
      chunk_end_ = n;
    }
    take_lines();
  }

  // Splits what was read into lines and handles them one by one until the reader must
  // wait (for the answer that opens the session) or the chunk is used up.
  void take_lines() {
    while (!paused_ && accepting_input() && chunk_begin_ < chunk_end_) {
      if (holding_back()) {
        held_ = true;
        return;
      }
      std::string_view rest(chunk_.data() + chunk_begin_, chunk_end_ - chunk_begin_);
      const size_t lf = rest.find('\n');
      std::string_view piece = rest.substr(0, lf);
      chunk_begin_ += lf == std::string_view::npos ? rest.size() : lf + 1;
      append_to_line(piece);
      if (lf != std::string_view::npos) finish_line();
    }
    if (paused_ || !accepting_input()) return;
    if (input_ended_) {
      if (holding_back()) {
        held_ = true;
        return;
      }
      // A last line without its line feed still counts.
      if (!line_.empty() || discarding_) finish_line();
      if (!paused_ && accepting_input()) on_input_end();
      return;
    }
    read_more();
  }

  void append_to_line(std::string_view piece) {
    if (discarding_) return;
    if (line_.size() + piece.size() > options_.max_line) {
      // Refused without holding it: the rest is skipped up to its line feed.
      discarding_ = true;
      std::string().swap(line_);
      return;
    }
    line_.append(piece);
  }

  void finish_line() {
    if (discarding_) {
      discarding_ = false;
      log::debug(kLogTarget, "agent session line over the length limit skipped",
                 {{"limit", std::to_string(options_.max_line)}});
      enqueue(invalid_request_line("null"));
      return;
    }
    std::string line;
    line.swap(line_);
    auto message = decode_line(line);
    std::string().swap(line);
    if (!message) return;
    if (phase_ == Phase::Handshaking)
      on_handshake_message(std::move(*message));
    else
      on_message(std::move(*message));
  }

  // ---- handshake -------------------------------------------------------------------

  void on_handshake_message(Message m) {
    switch (m.kind) {
      case MessageKind::Invalid:
        log::debug(kLogTarget, "agent session undecodable line: " + log_text(m.problem));
        enqueue(invalid_request_line(m.id));
        return;
      case MessageKind::Notification:
        return fail_handshake("expect initialized request, but received: notification `" +
                              log_text(m.method) + "`");
      case MessageKind::Response: return fail_handshake("expect initialized request, but received: response");
      case MessageKind::Request: break;
    }
    if (m.method == "initialize") {
      auto answer = server::answer_initialize(m.params);
      if (!answer) {
        handshake_failure_ = "initialize failed: " + log_text(answer.error().message);
        paused_ = true;
        enqueue(encode_answer(m.id, answer), AfterWrite::FailHandshake);
        return;
      }
      if (const JsonValue* v = m.params.find("protocolVersion"); v && v->kind == JsonValue::Kind::String)
        requested_revision_ = v->text;
      peer_ = std::make_shared<const JsonValue>(std::move(m.params));
      paused_ = true;
      enqueue(encode_answer(m.id, answer), AfterWrite::OpenSession);
      return;
    }
    if (server::declares_revision(server::request_meta(m.params))) {
      paused_ = true;
      opening_request_ = dispatch(std::move(m));
      return;
    }
    if (m.method == "ping") {
      enqueue(encode_answer(m.id, RawJson{"{}"}));
      return;
    }
    fail_handshake("expect initialized request, but received: request `" + log_text(m.method) + "`");
  }

  void on_handshake_deadline() {
    if (phase_ != Phase::Handshaking) return;
    log::warn(kLogTarget, "agent session did not send initialize within " +
                              format_limit(options_.handshake_deadline) + ", dropping");
    end();
  }

  void fail_handshake(const std::string& why) {
    if (phase_ != Phase::Handshaking) return;
    log::warn(kLogTarget, "agent session failed to initialize: " + why);
    end();
  }

  void open_session() {
    if (phase_ != Phase::Handshaking) return;
    handshake_timer_.cancel();
    opened_ = true;
    phase_ = Phase::Serving;
    if (peer_) {
      const JsonValue* info = peer_->find("clientInfo");
      const JsonValue* name = info ? info->find("name") : nullptr;
      label_ =
          name && name->kind == JsonValue::Kind::String ? std::string(cut_utf8(name->text, kMaxLabel)) : "";
    } else {
      label_ = "connected";
    }
    if (shared_.presence) shared_.presence->join(label_, shared_.counter.get());
    if (shared_.context && shared_.context->audit)
      shared_.context->audit("agent.connected", log_text(label_));
    paused_ = false;
    // A stop that came during the handshake ends serving at once.
    if (shared_.cancel.cancelled()) return begin_drain(Drain::Stop);
    take_lines();
  }

  // ---- serving ---------------------------------------------------------------------

  void on_message(Message m) {
    switch (m.kind) {
      case MessageKind::Invalid:
        log::debug(kLogTarget, "agent session undecodable line: " + log_text(m.problem));
        enqueue(invalid_request_line(m.id));
        return;
      case MessageKind::Response:
        log::debug(kLogTarget, "agent session ignored a response", {{"id", log_text(m.id)}});
        return;
      case MessageKind::Notification:
        if (m.method == "notifications/cancelled") cancel_request(m.params);
        return;
      case MessageKind::Request: dispatch(std::move(m)); return;
    }
  }

  void cancel_request(const JsonValue& params) {
    auto id = cancelled_request_id(params);
    if (!id) return;
    for (auto it = in_flight_.begin(); it != in_flight_.end();) {
      if (it->second.id == *id) {
        it->second.cancel.cancel();
        it = in_flight_.erase(it);
      } else {
        ++it;
      }
    }
    resume_reading();
    maybe_finish_drain();
  }

  // Runs one request on the runtime; its answer comes back through complete().
  uint64_t dispatch(Message m) {
    const uint64_t seq = next_seq_++;
    InFlight& flight = in_flight_[seq];
    flight.id = m.id;
    const JsonValue* meta = server::request_meta(m.params);
    if (m.method != "initialize") {
      if (auto refused = server::check_request_meta(m.method, meta)) {
        complete(seq, m.id, vek::Err(std::move(*refused)));
        return seq;
      }
    }
    RequestContext ctx;
    ctx.revision = server::declared_revision(meta);
    if (!ctx.revision) ctx.revision = requested_revision_;
    ctx.peer = peer_;
    ctx.cancel = flight.cancel;
    server::Request request{std::move(m.method), std::move(m.params)};
    asio::post(io_, [self = shared_from_this(), seq, id = m.id, request = std::move(request),
                     ctx = std::move(ctx)]() mutable {
      server::handle_request(
          self->server_, std::move(request), std::move(ctx),
          [self, seq, id](RpcAnswer answer) { self->complete(seq, id, std::move(answer)); });
    });
    return seq;
  }

  // Any thread: the answer is written unless the request was cancelled or abandoned.
  void complete(uint64_t seq, const std::string& id, RpcAnswer answer) {
    std::string line = encode_answer(id, answer);
    asio::post(strand_, [self = shared_from_this(), seq, line = std::move(line)]() mutable {
      if (self->in_flight_.erase(seq) == 0 || self->phase_ == Phase::Ended) return;
      const bool opening = self->opening_request_ == seq && self->phase_ == Phase::Handshaking;
      self->enqueue(std::move(line), opening ? AfterWrite::OpenSession : AfterWrite::Nothing);
      self->resume_reading();
      self->maybe_finish_drain();
    });
  }

  void on_server_stop() {
    if (phase_ == Phase::Serving) begin_drain(Drain::Stop);
    // A session still in its handshake ends by its deadline, or stops once it opens.
  }

  void on_input_end() {
    if (phase_ == Phase::Handshaking) return fail_handshake("connection closed: initialize request");
    begin_drain(Drain::HangUp);
  }

  // ---- draining and the end --------------------------------------------------------

  // Why the session drains: the server stops (a quit, access switched off), or the client's
  // input ended.
  enum class Drain : uint8_t { Stop, HangUp };

  void begin_drain(Drain why) {
    if (phase_ != Phase::Serving) return;
    phase_ = Phase::Draining;
    arm_drain(why);
    maybe_finish_drain();
  }

  void arm_drain(Drain why) {
    drain_timer_.expires_after(why == Drain::Stop ? options_.drain_after_stop : options_.drain_after_hangup);
    drain_timer_.async_wait([self = shared_from_this(), why](const asio::error_code& ec) {
      if (ec || self->phase_ != Phase::Draining) return;
      self->drain_over(why);
    });
  }

  // The calls still running when the window ends are answered with why no answer comes, so
  // the client hears it rather than a closed connection alone; the session ends once those
  // lines are written, or after one more window when they cannot be.
  void drain_over(Drain why) {
    if (in_flight_.empty()) return end();
    log::warn(kLogTarget, "timed out draining in-flight responses");
    const std::string limit =
        format_limit(why == Drain::Stop ? options_.drain_after_stop : options_.drain_after_hangup);
    const AgentError error =
        why == Drain::Stop
            ? AgentError{"Vek quit or turned agent access off before this call finished (it waited " + limit +
                             "); call it again once Vek serves agents" + std::string(kMayHaveLanded),
                         true, ErrorCode::AppUnreachable}
            : AgentError{"the session's input ended and this call did not finish within " + limit +
                             " after it; call it again in a new session" + std::string(kMayHaveLanded),
                         true, ErrorCode::Timeout};
    std::vector<std::string> lines;
    for (auto& [seq, flight] : in_flight_) {
      flight.cancel.cancel();
      lines.push_back(
          encode_answer(flight.id, vek::Err(RpcError{kInternalError, to_data_json(error), std::nullopt})));
    }
    in_flight_.clear();
    // All queued before any is written: the end comes only after the last.
    for (std::string& line : lines) {
      unread_ += line.size();
      out_.push_back(Outgoing{std::move(line), 0, AfterWrite::Nothing});
    }
    if (!writing_ && !pumping_) pump_writes();
    maybe_finish_drain();
    if (phase_ == Phase::Draining) arm_drain(why);
  }

  void maybe_finish_drain() {
    if (phase_ == Phase::Draining && in_flight_.empty() && out_.empty()) end();
  }

  void end() {
    if (phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    asio::error_code ignored;
    handshake_timer_.cancel();
    drain_timer_.cancel();
    sock_.shutdown(asio::socket_base::shutdown_both, ignored);
    sock_.close(ignored);
    for (auto& [seq, flight] : in_flight_) flight.cancel.cancel();
    in_flight_.clear();
    out_.clear();
    unread_ = 0;
    // Free the place before the disconnect is announced: whoever reads that row may
    // connect again at once, and must not find the old session still counted.
    if (shared_.counter) shared_.counter->fetch_sub(1);
    if (opened_ && shared_.context && shared_.context->audit)
      shared_.context->audit("agent.disconnected", log_text(label_));
    if (opened_ && shared_.presence) shared_.presence->leave(label_, shared_.counter.get());
    // Let go of everything the accept loop lent; tools still running keep this object
    // alive, but not the server's completion.
    stop_registration_.reset();
    shared_.completion = {};
    shared_.presence.reset();
    shared_.counter.reset();
  }

  // ---- writing ---------------------------------------------------------------------

  void enqueue(std::string line, AfterWrite after = AfterWrite::Nothing) {
    if (phase_ == Phase::Ended) return;
    unread_ += line.size();
    out_.push_back(Outgoing{std::move(line), 0, after});
    if (!writing_ && !pumping_) pump_writes();
    if (!behind_ && unread_ >= options_.max_unread) fall_behind();
  }

  // ---- a client that does not read -------------------------------------------------

  // Reading stops here (holding_back); the deadline runs on the context's clock, so a
  // test moves it instead of waiting.
  void fall_behind() {
    behind_ = true;
    const uint64_t episode = ++behind_episode_;
    log::debug(kLogTarget, "agent session stopped reading: its client is behind on its answers",
               {{"unread", std::to_string(unread_)}});
    std::shared_ptr<const vek::data::Clock> clock =
        shared_.context && shared_.context->clock ? shared_.context->clock : vek::data::SystemClock::shared();
    std::weak_ptr<AgentSession> weak = weak_from_this();
    clock->call_at(io_, clock->now() + options_.unread_deadline, [weak, episode] {
      if (auto self = weak.lock())
        asio::post(self->strand_, [self, episode] { self->on_unread_deadline(episode); });
    });
  }

  void catch_up() {
    behind_ = false;
    resume_reading();
  }

  void on_unread_deadline(uint64_t episode) {
    if (phase_ == Phase::Ended || !behind_ || episode != behind_episode_) return;
    const std::string limit = format_limit(options_.unread_deadline);
    log::warn(kLogTarget, "agent session left its answers unread for " + limit + ", closing",
              {{"unread", std::to_string(unread_)}});
    if (opened_ && shared_.context && shared_.context->audit)
      shared_.context->audit("agent.dropped", log_text(label_) + ": answers unread for " + limit);
    end();
  }

  // Writes whole lines in order. MSG_NOSIGNAL: a client that hung up is a failed write,
  // never a signal that ends the application.
  void pump_writes() {
    pumping_ = true;
    while (!out_.empty() && phase_ != Phase::Ended) {
      Outgoing& o = out_.front();
      ssize_t n = ::send(sock_.native_handle(), o.bytes.data() + o.written, o.bytes.size() - o.written,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        writing_ = true;
        sock_.async_wait(asio::socket_base::wait_write,
                         [self = shared_from_this()](const asio::error_code& ec) {
                           self->writing_ = false;
                           if (ec || self->phase_ == Phase::Ended) return;
                           self->pump_writes();
                         });
        pumping_ = false;
        return;
      }
      if (n < 0) {
        on_write_failed(std::strerror(errno));
        pumping_ = false;
        return;
      }
      o.written += static_cast<size_t>(n);
      unread_ -= static_cast<size_t>(n);
      if (behind_ && unread_ <= options_.max_unread / 2) catch_up();
      if (o.written < o.bytes.size()) continue;
      const AfterWrite after = o.after;
      out_.pop_front();
      if (after == AfterWrite::OpenSession)
        open_session();
      else if (after == AfterWrite::FailHandshake)
        fail_handshake(handshake_failure_);
    }
    pumping_ = false;
    maybe_finish_drain();
  }

  void on_write_failed(const std::string& why) {
    if (phase_ == Phase::Handshaking) return fail_handshake(why);
    log::debug(kLogTarget, "agent session write failed: " + why);
    end();
  }

  asio::io_context& io_;
  asio::strand<asio::io_context::executor_type> strand_;
  asio::local::stream_protocol::socket sock_;
  asio::steady_timer handshake_timer_;
  asio::steady_timer drain_timer_;
  SessionShared shared_;
  SessionOptions options_;
  AgentServer server_;
  CancelRegistration stop_registration_;

  Phase phase_ = Phase::Handshaking;
  bool opened_ = false;
  std::string label_;
  std::shared_ptr<const JsonValue> peer_;
  std::optional<std::string> requested_revision_;
  std::string handshake_failure_;
  std::optional<uint64_t> opening_request_;

  std::array<char, kReadChunk> chunk_{};
  size_t chunk_begin_ = 0;
  size_t chunk_end_ = 0;
  std::string line_;
  bool discarding_ = false;
  bool reading_ = false;
  bool paused_ = false;
  bool input_ended_ = false;

  uint64_t next_seq_ = 1;
  std::map<uint64_t, InFlight> in_flight_;

  std::deque<Outgoing> out_;
  size_t unread_ = 0;  // bytes of out_ not yet handed to the connection
  bool writing_ = false;
  bool pumping_ = false;
  bool behind_ = false;          // unread_ went past the limit and has not come down to half
  uint64_t behind_episode_ = 0;  // which time behind the pending deadline belongs to
  bool held_ = false;            // reading stopped by holding_back(), to go on later
};

}  // namespace session_detail
}  // namespace

void serve_connection(asio::io_context& io, int fd, SessionShared shared, SessionOptions options) {
  using namespace session_detail;
  auto session = std::make_shared<AgentSession>(io, std::move(shared), options);
  if (!session->adopt(fd)) {
    ::close(fd);
    log::warn(kLogTarget, "agent session could not take over its connection");
    session->abandon();
    return;
  }
  session->launch();
}

std::string format_limit(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + "s";
  return std::to_string(limit.count()) + "ms";
}

}  // namespace vek::agent::socket
