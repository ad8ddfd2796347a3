// vek-agent-harness: the agent server without the window, for the conformance bed and
// benchmarks. It seeds a small portfolio into --data-dir, serves the agent socket there
// and says on standard output what happened:
//   ready                  the socket is bound (after every start)
//   stopped                access was switched off and the server stopped
//   audit <action> <detail> an audit row was written
// The agent's notes are filed in the vault folder "vault" of --data-dir. With
// --window=answer|dialog|silent|drop the app tools reach a fake window that answers,
// refuses as with a dialog open, never answers, or drops the reply; without it there is
// no window. --test-data names the folder of the SEC answer it seeds from (the agent
// tests' data folder by default), so a copy can run as a user who cannot read the checkout.
// Standard input takes "off" and "on" to switch access; end of input or SIGTERM stops the
// server, removes the socket and exits 0.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/bridge/agent_dir.h"
#include "agent/bridge/supervisor.h"
#include "agent/capabilities.h"
#include "agent/tools/catalogue.h"
#include "agent/tools/warm_up.h"
#include "app/logic/services/agent_bridge/ui_bridge.h"
#include "app/logic/tests/fake_window.h"
#include "data/notes_vault/disk_vault.h"
#include "data/repo/audit.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "log/log.h"
#include "tests/conformance/harness/fixture.h"
#include "tests/conformance/harness/hosts.h"

namespace {

using namespace vek;
using agent::bridge::SupervisorInputs;

struct Args {
  std::string data_dir;
  std::string test_data = VEK_AGENT_TEST_DATA_DIR;
  agent::CapabilitySet caps;
  bool offline = false;
  std::chrono::milliseconds overview_delay{0};
  std::optional<app::testing::WindowMode> window;
};

int usage(const std::string& problem) {
  std::fprintf(
      stderr,
      "vek-agent-harness: %s\nusage: vek-agent-harness --data-dir DIR [--test-data DIR] [--caps a,b,...] "
      "[--offline] [--overview-delay-ms N] [--window=answer|dialog|silent|drop]\n",
      problem.c_str());
  return 2;
}

std::optional<std::string> parse_caps(std::string_view list, agent::CapabilitySet& caps) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (name.empty()) continue;
    auto c = agent::parse_capability(name);
    if (!c) return "unknown capability '" + std::string(name) + "'";
    caps.set(*c, true);
  }
  return std::nullopt;
}

std::mutex out_mu;

void say(const std::string& line) {
  std::lock_guard lock(out_mu);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Writes the row like the application's hook, then reports it; "ready" and "stopped"
// are said at the call, when the server has just started or stopped.
agent::AgentAuditHook reporting_hook(data::RuntimeHandle runtime,
                                     std::shared_ptr<data::SqliteRepository> repo,
                                     data::stored::AuditActor actor) {
  return [runtime, repo = std::move(repo), actor](const std::string& action, const std::string& detail) {
    if (action == "agent.enabled") say("ready");
    if (action == "agent.disabled") say("stopped");
    data::stored::AuditEntry entry;
    entry.action = data::stored::AuditAction::custom(action);
    entry.detail = detail;
    entry.created_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(runtime.clock().wall());
    entry.actor = actor;
    runtime.spawn([repo, entry = std::move(entry), action, detail] {
      if (auto r = data::repo::append_audit_entry(*repo, entry); !r) {
        std::fprintf(stderr, "vek-agent-harness: audit write failed: %s\n", r.error().fmt().c_str());
        return;
      }
      say("audit " + action + " " + detail);
    });
  };
}

// Lines from standard input until its end or a quit signal.
int serve(int signal_fd, data::LatestValue<bool>::Sender& access) {
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[1].revents & POLLIN) return 0;
    if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    pending.append(buf, static_cast<size_t>(n));
    for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (line == "on")
        access.send(true);
      else if (line == "off")
        access.send(false);
      else if (!line.empty())
        std::fprintf(stderr, "vek-agent-harness: unknown command '%s'\n", line.c_str());
    }
  }
}

int run(const Args& args) {
  // Quit signals are read from a descriptor, so every thread made below leaves them blocked.
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGTERM);
  sigaddset(&quit, SIGINT);
  pthread_sigmask(SIG_BLOCK, &quit, nullptr);
  const int signal_fd = ::signalfd(-1, &quit, SFD_CLOEXEC);
  if (signal_fd < 0) return usage("cannot read signals");

  auto repo = agent::harness::open_seeded(args.data_dir, args.test_data);
  if (!repo) {
    std::fprintf(stderr, "vek-agent-harness: %s\n", repo.error().message.c_str());
    return 1;
  }
  // The notes vault the note writer files the agent's notes in.
  auto vault = data::notes_vault::DiskVault::open(std::filesystem::path(args.data_dir) / "vault");
  if (!vault) {
    std::fprintf(stderr, "vek-agent-harness: %s\n", vault.error().fmt().c_str());
    return 1;
  }
  (*repo)->set_vault(*vault);
  const auto paths = agent::bridge::agent_paths(args.data_dir);
  if (auto ready = agent::bridge::prepare_agent_dir(paths.folder); !ready) {
    log::error("vek::agent_bridge",
               "agent socket directory setup failed; agent server disabled: " + ready.error().message);
    return 1;
  }
  data::RuntimeOptions options;
  options.workers = 4;
  auto runtime = data::Runtime::create(options);
  if (!runtime) {
    std::fprintf(stderr, "vek-agent-harness: %s\n", runtime.error().fmt().c_str());
    return 1;
  }
  const data::RuntimeHandle rt = (*runtime)->handle();

  auto [access_tx, access_rx] = agent::AgentAccess::make(false);
  auto [caps_tx, caps_rx] = agent::AgentCapabilities::make(args.caps);
  auto offline = std::make_shared<std::atomic<bool>>(args.offline);
  auto slot = std::make_shared<agent::bridge::AgentServerSlot>();

  SupervisorInputs in;
  in.runtime = rt;
  in.socket_path = paths.socket;
  in.database_path = paths.database;
  in.benchmark_symbol = "SPY";
  in.slot = slot;
  auto presence = std::make_shared<agent::socket::AgentPresence>();
  in.presence = presence;
  in.activity = std::make_shared<agent::ActivityLog>();
  in.settings = std::make_shared<agent::AgentSettings>(caps_rx);
  in.user_audit = reporting_hook(rt, *repo, data::stored::AuditActor::User);
  in.agent_audit = reporting_hook(rt, *repo, data::stored::AuditActor::Agent);
  std::shared_ptr<app::testing::FakeWindow> window;
  app::agent_bridge::UiBridgeHost ui;
  if (args.window) {
    window = std::make_shared<app::testing::FakeWindow>(
        std::make_shared<app::window::Locked<app::window::UiMailbox>>(), *args.window);
    ui = {rt, *repo, app::testing::FakeWindow::wire(window), in.agent_audit};
  }
  in.hosts = [rt, r = *repo, ui, with_window = args.window.has_value()] {
    return agent::bridge::HostObjects{agent::harness::repo_note_writer(rt, r),
                                      agent::harness::repo_tag_writer(rt, r),
                                      with_window ? app::agent_bridge::make_ui_bridge(ui) : nullptr};
  };
  in.research = [offline, delay = args.overview_delay]()
      -> vek::Result<std::shared_ptr<agent::ResearchSource>, agent::ResearchBuildError> {
    return agent::harness::canned_research(offline, delay);
  };
  in.build_router = [](const std::shared_ptr<const agent::AgentContext>& context) {
    return agent::tools::build_tool_router(context);
  };
  in.warm_up = &agent::tools::warm_read_cache;

  std::thread supervisor = agent::bridge::start_agent_server(access_rx, std::move(in));
  access_tx.send(true);
  const int status = serve(signal_fd, access_tx);

  // A start still under way stops the server it makes once it finds the slot closed.
  agent::bridge::stop_agent_server(*slot);
  {
    // The supervisor ends with the last publisher.
    auto gone = std::move(access_tx);
  }
  supervisor.join();
  // The stop only cancels: let the accept loop see it before the runtime stops, or its
  // pending work (holding the server) is never run nor freed.
  presence->wait_for([](const agent::socket::PresenceState& p) { return !p.listening; },
                     std::chrono::seconds(5));
  (*runtime)->shutdown();
  ::close(signal_fd);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--data-dir" && i + 1 < argc) {
      args.data_dir = argv[++i];
    } else if (a == "--test-data" && i + 1 < argc) {
      args.test_data = argv[++i];
    } else if (a == "--caps" && i + 1 < argc) {
      if (auto problem = parse_caps(argv[++i], args.caps)) return usage(*problem);
    } else if (a == "--offline") {
      args.offline = true;
    } else if (a.starts_with("--window=")) {
      args.window = app::testing::parse_window_mode(a.substr(9));
      if (!args.window) return usage("--window takes answer, dialog, silent or drop");
    } else if (a == "--overview-delay-ms" && i + 1 < argc) {
      char* end = nullptr;
      const long ms = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || ms < 0) return usage("--overview-delay-ms takes a count of milliseconds");
      args.overview_delay = std::chrono::milliseconds(ms);
    } else {
      return usage("unexpected argument '" + std::string(a) + "'");
    }
  }
  if (args.data_dir.empty()) return usage("--data-dir is required");
  return run(args);
}
