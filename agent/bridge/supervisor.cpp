#include "agent/bridge/supervisor.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "agent/bridge/agent_dir.h"
#include "data/held_folder.h"
#include "data/sql.h"
#include "log/log.h"

namespace vek::agent::bridge {

namespace {
namespace supervisor_detail {

constexpr std::string_view kLogTarget = "vek::agent_bridge";

// The accept loop ends as soon as it is cancelled; the bound only matters when the
// runtime has already stopped and nothing runs it.
constexpr std::chrono::seconds kAcceptEndLimit{5};

std::string os_error(int err) { return std::strerror(err); }

// True when a live process answers on the path within the timeout. A refused or failed
// connection, or the timeout running out (a full backlog), means the file is stale.
bool answers_on(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string p = path.string();
  sockaddr_un addr{};
  if (p.size() >= sizeof addr.sun_path) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A blocking connect on a unix socket waits for backlog room as long as the send timeout.
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, p.data(), p.size());
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  return rc == 0;
}

std::string bind_error(const std::string& path, int err) {
  return "failed to bind agent socket at " + vek::data::held_folder::text_as_shown(path) + ": " +
         os_error(err);
}

// The listening socket on the path, owner-only; the error is the spawn failure's text.
vek::Result<int, std::string> bind_agent_socket(const std::filesystem::path& path) {
  if (auto folder = check_agent_dir(path.parent_path()); !folder)
    return Err(std::move(folder).error().message);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return Err("failed to remove stale agent socket: " + os_error(errno));
  const std::string p = path.string();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path keeps the terminating NUL: 107 bytes of path at most.
  if (p.size() >= sizeof addr.sun_path) return Err(bind_error(p, ENAMETOOLONG));
  std::memcpy(addr.sun_path, p.data(), p.size());
  // No SIGPIPE option exists for sockets here: every session write passes MSG_NOSIGNAL.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Err(bind_error(p, errno));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    const int err = errno;
    ::close(fd);
    return Err(bind_error(p, err));
  }
  // The file is left behind on failure; the next start removes it.
  if (::chmod(p.c_str(), 0600) != 0) {
    const int err = errno;
    ::close(fd);
    return Err("failed to set agent socket permissions: " + os_error(err));
  }
  return fd;
}

// The socket file at the path; none when there is none.
std::optional<std::pair<uint64_t, uint64_t>> socket_file_at(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return std::pair<uint64_t, uint64_t>{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// A loop accepting on a listener bound for the running server: its sessions count, show and
// stop with the server's own.
void serve_listener(const SupervisorInputs& in, AgentServerHandle& handle, int listener) {
  socket::AcceptShared shared{handle.context, in.build_router,       in.presence,
                              handle.counter, handle.cancel.child(), handle.completion.sender()};
  socket::accept_loop(in.runtime, listener, std::move(shared), handle.accept_task.sender(),
                      in.options.accept);
  handle.bound = socket_file_at(handle.socket_path);
}

// The socket file of a running server removed or replaced (a clean-up of stale sockets, the
// agent folder deleted): bound again, the folder made again first; the sessions open go on.
// A failure is told once until a bind works again.
void keep_socket(const SupervisorInputs& in, AgentServerHandle& handle) {
  if (handle.bound && socket_file_at(handle.socket_path) == handle.bound) return;
  const std::string path = vek::data::held_folder::shown(handle.socket_path);
  if (!handle.loss_told)
    log::warn(kLogTarget, "the agent socket was removed while the server ran; binding it again",
              {{"path", path}});
  auto folder = prepare_agent_dir(handle.socket_path.parent_path());
  auto listener = folder ? bind_agent_socket(handle.socket_path)
                         : vek::Result<int, std::string>(vek::Err(std::move(folder).error().message));
  if (!listener) {
    if (std::exchange(handle.loss_told, true)) return;
    log::error(kLogTarget, "agent: the socket could not be bound again: " + listener.error());
    if (in.tell_unreachable)
      in.tell_unreachable("The agent socket " + path +
                          " was removed while Vek ran, and it could not be made again: " + listener.error() +
                          ". Turn AI agent access off and on in Settings, or restart Vek.");
    return;
  }
  serve_listener(in, handle, *listener);
  if (std::exchange(handle.loss_told, false))
    log::info(kLogTarget, "agent socket bound again", {{"path", path}});
}

// Cancels what still runs, lets go of the database and removes the socket file.
void end_server(AgentServerHandle& handle) {
  handle.cancel.cancel();
  if (handle.pool) handle.pool->close();
  ::unlink(handle.socket_path.c_str());
}

void start_server(const SupervisorInputs& in) {
  if (in.slot->closed()) return;  // the application is quitting
  const std::filesystem::path& path = in.socket_path;
  if (answers_on(path, in.options.probe_timeout)) {
    log::warn(kLogTarget, "agent socket at " + path.string() +
                              " appears owned by another running Vek instance; skipping takeover");
    return;
  }
  auto pool = in.open_pool(in.database_path);
  if (!pool) {
    AgentError e = AgentError::from_data(std::move(pool).error());
    log::error(kLogTarget, "agent: failed to open read-only portfolio: " + e.message);
    return;
  }
  std::shared_ptr<ResearchSource> research;
  if (in.research) {
    auto built = in.research();
    if (!built) {
      const ResearchBuildError& e = built.error();
      const char* which = e.client == ResearchClient::Overview ? "overview" : "profile";
      log::error(kLogTarget, std::string("agent: failed to build ") + which + " client: " + e.message);
      return;
    }
    research = std::move(built).value();
  }
  HostObjects hosts = in.hosts ? in.hosts() : HostObjects{};

  auto context = std::make_shared<AgentContext>();
  context->benchmark_symbol = in.benchmark_symbol;
  context->read_only = *pool;
  context->settings = in.settings;
  context->notes = std::move(hosts.notes);
  context->tags = std::move(hosts.tags);
  context->research = std::move(research);
  context->ui = std::move(hosts.ui);
  context->activity = in.activity;
  context->clock = in.runtime.shared_clock();
  context->audit = in.agent_audit;
  context->keep = in.keep;
  context->research_budget = std::make_shared<RateBucket>(context->clock, kResearchBurst, kResearchPerMinute);

  auto listener = bind_agent_socket(path);
  if (!listener) {
    log::error(kLogTarget, "agent: failed to spawn socket server: " + listener.error());
    return;
  }
  in.presence->start_listening();
  AgentServerHandle handle{path, CancelToken{}, CompletionReceiver{}, CompletionReceiver{}, *pool};
  handle.context = context;
  handle.counter = std::make_shared<socket::SessionCounter>(0);
  serve_listener(in, handle, *listener);
  if (in.warm_up)
    in.runtime.spawn(
        [warm_up = in.warm_up, context, cancel = handle.cancel.child(), done = handle.completion.sender()] {
          if (!cancel.cancelled()) warm_up(*context, cancel);
          (void)done;  // held until here: the stop waits for the warm-up's reads
        });
  if (auto refused = in.slot->store(std::move(handle))) {
    // The stop hook ran during the start: stopped as it would have stopped it.
    end_server(*refused);
    return;
  }
  if (in.on_serving) in.on_serving(true);
  if (in.user_audit) in.user_audit("agent.enabled", "agent socket started");
}

void stop_server(const SupervisorInputs& in) {
  auto handle = in.slot->take();
  if (!handle) return;
  handle->cancel.cancel();
  handle->accept_task.wait_for(kAcceptEndLimit);
  // Sessions still busy after the wait finish on their own once they see the cancel.
  handle->completion.wait_for(in.options.session_wait);
  end_server(*handle);
  handle.reset();
  if (in.on_serving) in.on_serving(false);
  if (in.user_audit) in.user_audit("agent.disabled", "toggle disabled");
}

void supervise(AgentAccessSwitch access, const SupervisorInputs& in) {
  // Changes published while a start or stop runs are coalesced: only the newest counts.
  while (access.wait_next() == AgentAccessSwitch::Next::Changed) {
    const bool on = access.borrow_and_update();
    const bool running = in.slot->running();
    if (on && !running)
      start_server(in);
    else if (!on && running)
      stop_server(in);
  }
}

}  // namespace supervisor_detail
}  // namespace

std::optional<AgentServerHandle> AgentServerSlot::store(AgentServerHandle handle) {
  std::lock_guard lock(mu_);
  if (closed_) return handle;
  handle_ = std::move(handle);
  return std::nullopt;
}

std::optional<AgentServerHandle> AgentServerSlot::take() {
  std::lock_guard lock(mu_);
  return std::exchange(handle_, std::nullopt);
}

std::optional<AgentServerHandle> AgentServerSlot::close() {
  std::lock_guard lock(mu_);
  closed_ = true;
  return std::exchange(handle_, std::nullopt);
}

void AgentServerSlot::with_running(const std::function<void(AgentServerHandle&)>& f) {
  std::lock_guard lock(mu_);
  if (handle_ && !closed_) f(*handle_);
}

bool AgentServerSlot::closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

bool AgentServerSlot::running() const {
  std::lock_guard lock(mu_);
  return handle_.has_value();
}

vek::Result<std::shared_ptr<vek::data::sql::Pool>, vek::data::DataError> open_read_only_pool(
    const std::filesystem::path& database) {
  namespace sql = vek::data::sql;
  sql::PoolOptions options;
  options.path = database.string();
  // Opened with SQLITE_OPEN_READONLY and query_only, so the file is never created or written.
  options.mode = sql::OpenMode::ReadOnly;
  options.max_connections = 2;
  options.acquire_timeout = std::chrono::seconds(30);
  options.idle_timeout = std::chrono::seconds(600);
  options.max_lifetime = std::chrono::seconds(1800);
  options.on_connect = [](sql::Connection& conn) { return conn.execute_batch("PRAGMA busy_timeout=5000"); };
  auto pool = sql::Pool::open(std::move(options));
  if (!pool) return Err(vek::data::DataError(pool.error()));
  return std::move(pool).value();
}

std::thread start_agent_server(AgentAccessSwitch access, SupervisorInputs inputs) {
  auto shared = std::make_shared<const SupervisorInputs>(std::move(inputs));
  shared->runtime.run_every(shared->options.socket_check, [in = shared] {
    in->slot->with_running([&](AgentServerHandle& handle) { supervisor_detail::keep_socket(*in, handle); });
  });
  return std::thread([access = std::move(access), in = shared]() mutable {
    supervisor_detail::supervise(std::move(access), *in);
  });
}

void stop_agent_server(AgentServerSlot& slot) {
  auto handle = slot.close();
  if (handle) supervisor_detail::end_server(*handle);
}

}  // namespace vek::agent::bridge
