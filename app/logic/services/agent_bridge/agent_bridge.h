#pragma once
// The application's side of the agent server: the private agent folder, the two channels
// through which the window tells the server about access and capabilities, the
// supervisor and the stop hook main calls at exit.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "agent/activity.h"
#include "agent/bridge/supervisor.h"
#include "agent/capabilities.h"
#include "agent/socket/presence.h"
#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/services/agent_bridge/writers.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "data/net/environment.h"
#include "data/runtime.h"

namespace vek::data::sql {
class Pool;
}
namespace vek::data::search {
class Index;
}
namespace vek::data::yahoo {
class YahooClient;
}

namespace vek::app::agent_bridge {

inline constexpr std::string_view kLogTarget = "vek::agent_bridge";

// Wakes the window once it has handed over its own waker; does nothing before.
class LateWaker final : public platform::UiWaker {
 public:
  void attach(std::shared_ptr<platform::UiWaker> target) { target_.set(std::move(target)); }
  void wake() override {
    if (const auto* t = target_.get(); t && *t) (*t)->wake();
  }

 private:
  support::SetOnce<std::shared_ptr<platform::UiWaker>> target_;
};

// What main keeps of the agent server for the whole run.
class AgentWiring {
 public:
  AgentWiring(agent::AgentAccess::Sender access, agent::AgentCapabilities::Sender capabilities,
              std::shared_ptr<agent::bridge::AgentServerSlot> slot,
              std::shared_ptr<agent::socket::AgentPresence> presence,
              std::shared_ptr<agent::ActivityLog> activity)
      : access(std::move(access)),
        capabilities(std::move(capabilities)),
        slot(std::move(slot)),
        presence(std::move(presence)),
        activity(std::move(activity)) {}
  AgentWiring(const AgentWiring&) = delete;
  AgentWiring& operator=(const AgentWiring&) = delete;
  // The supervisor ends with the last publisher; a server still running keeps running.
  ~AgentWiring();

  // The publishing ends: "agent.enabled" and the capability switches.
  agent::AgentAccess::Sender access;
  agent::AgentCapabilities::Sender capabilities;
  std::shared_ptr<agent::bridge::AgentServerSlot> slot;
  std::shared_ptr<agent::socket::AgentPresence> presence;  // for the settings window
  std::shared_ptr<agent::ActivityLog> activity;            // for the settings window
  // Where the note and tag writers post: the window drains the mailbox, attaches its
  // waker and fills the history hook once its fetch queues run.
  window::MailboxHandle mailbox;
  std::shared_ptr<LateWaker> window_waker;
  std::shared_ptr<HistoryHookCell> history_hook;
  // True while the window reads offline; the research tools refuse live requests then.
  std::shared_ptr<std::atomic<bool>> offline;
  std::thread supervisor;

  // The stop hook: stops a running server at once and removes its socket.
  std::function<void()> stop_hook() const;
};

struct AgentInputs {
  std::filesystem::path data_dir;
  vek::data::RuntimeHandle runtime;
  std::shared_ptr<vek::data::sql::Pool> db_pool;  // the read-write pool, for the audit rows
  std::string benchmark_symbol;
  // The writers' window refreshes; empty ones post nothing.
  NotesRefresh refresh_notes;
  SnapshotRebuild rebuild_snapshot;
  // The application's repository (with its vault); null: one over `db_pool`.
  std::shared_ptr<data::SqliteRepository> repository;
  // The window's offline flag (null: always online).
  std::shared_ptr<std::atomic<bool>> offline{};
  // Where each server start's research clients go, over the market-data client and the
  // symbol index (either may be null); none: the server has no research source.
  std::optional<data::net::NetEnvironment> research_net{};
  std::shared_ptr<const data::yahoo::YahooClient> market{};
  std::shared_ptr<const data::search::Index> index{};
  // Told whether the server listens (empty: nobody).
  std::function<void(bool serving)> serving{};
  // The writes the quit waits for: the audit entries count among them (null: not waited for).
  services::PendingWritesHandle writes{};
};

// Makes the agent folder ours and owner-only, then spawns the supervisor with the switch
// off. Null, with the error logged, when the folder cannot be prepared: the run goes on
// without an agent server.
std::unique_ptr<AgentWiring> start_agent(const AgentInputs& inputs);

// Publishes the stored "agent.enabled" and capability switches (each on only for the exact
// text "true"), so a run whose access is stored on serves from the start.
void publish_stored_settings(AgentWiring& wiring, const std::shared_ptr<vek::data::sql::Pool>& db_pool);

}  // namespace vek::app::agent_bridge
