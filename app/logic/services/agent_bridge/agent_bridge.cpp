/*
 * Starts the agent server's supervisor for a run and hands it what it needs from the application:
 * writers, audit hooks, research clients and the tool router. start_agent builds an AgentWiring
 * with access switched off; publish_stored_settings then sends the stored switches over its two
 * channels. The wiring's destructor closes those channels and waits for the supervisor thread.
 * Notes, tags and interface requests reach the window through one mailbox, whose waker starts as
 * an empty holder that the window fills later.
 */
#include "app/logic/services/agent_bridge/agent_bridge.h"

#include <optional>
#include <utility>

#include "agent/bridge/agent_dir.h"
#include "agent/research/yahoo_source.h"
#include "agent/tools/catalogue.h"
#include "agent/tools/warm_up.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/agent_bridge/ui_bridge.h"
#include "app/logic/support/config/config.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/yahoo_overview/fetch.h"
#include "data/yahoo_profile/fetch.h"
#include "log/log.h"

namespace vek::app::agent_bridge {

namespace {
// A failed read counts as off and is logged. A missing key is off too, and so are "TRUE" and "1",
// since the comparison is exact.
bool stored_true(const vek::data::SqliteRepository& repo, std::string_view key) {
  auto value = vek::data::repo::get_setting(repo, key);
  if (!value) {
    log::warn(kLogTarget, "agent setting read failed: " + value.error().fmt(), {{"key", std::string(key)}});
    return false;
  }
  return *value == std::optional<std::string>("true");
}

// Each server start builds its overview and profile clients afresh.
agent::ResearchFactory research_factory(const AgentInputs& inputs) {
  // Everything is captured by value because the factory runs on later server starts, after the
  // inputs may be gone. The caller must have checked that research_net is set, since it is
  // dereferenced here.
  return [net = *inputs.research_net, market = inputs.market, index = inputs.index, runtime = inputs.runtime,
          offline = inputs.offline]()
             -> vek::Result<std::shared_ptr<agent::ResearchSource>, agent::ResearchBuildError> {
    auto overview = vek::data::yahoo_overview::YahooOverviewClient::create(net);
    if (!overview)
      return Err(agent::ResearchBuildError{agent::ResearchClient::Overview, overview.error().fmt()});
    auto profile = vek::data::yahoo_profile::YahooProfileClient::create(net);
    if (!profile)
      return Err(agent::ResearchBuildError{agent::ResearchClient::Profile, profile.error().fmt()});
    return agent::research::yahoo_research_source({market, *overview, *profile, index}, runtime, {offline});
  };
}
}  // namespace

AgentWiring::~AgentWiring() {
  {
    // Both senders move into locals that end with this block, closing the channels before the
    // join. Members are destroyed only after the destructor's body, so without this the join would
    // wait for a supervisor that is itself waiting for the last sender to go.
    auto gone_access = std::move(access);
    auto gone_caps = std::move(capabilities);
  }
  if (supervisor.joinable()) supervisor.join();
}

std::function<void()> AgentWiring::stop_hook() const {
  // The hook holds its own share of the slot, so it can still be called after the wiring is
  // destroyed.
  return [slot = slot] { agent::bridge::stop_agent_server(*slot); };
}

std::unique_ptr<AgentWiring> start_agent(const AgentInputs& inputs) {
  const auto paths = agent::bridge::agent_paths(inputs.data_dir);
  if (auto ready = agent::bridge::prepare_agent_dir(paths.folder); !ready) {
    log::error(kLogTarget,
               "agent socket directory setup failed; agent server disabled: " + ready.error().message);
    return nullptr;
  }
  auto [access_tx, access_rx] = agent::AgentAccess::make(false);
  auto [caps_tx, caps_rx] = agent::AgentCapabilities::make(agent::CapabilitySet{});
  auto wiring = std::make_unique<AgentWiring>(
      std::move(access_tx), std::move(caps_tx), std::make_shared<agent::bridge::AgentServerSlot>(),
      std::make_shared<agent::socket::AgentPresence>(), std::make_shared<agent::ActivityLog>());
  auto repo =
      inputs.repository ? inputs.repository : std::make_shared<vek::data::SqliteRepository>(inputs.db_pool);
  wiring->window_waker = std::make_shared<LateWaker>();
  // The waker is set before the mailbox handle is copied into the hosts below, so that their
  // copies carry it too.
  wiring->mailbox.waker = wiring->window_waker;
  wiring->history_hook = std::make_shared<HistoryHookCell>();
  wiring->offline = inputs.offline;

  WriterHost host;
  host.runtime = inputs.runtime;
  host.repo = repo;
  host.mailbox = wiring->mailbox;
  host.refresh_notes = inputs.refresh_notes;
  host.rebuild_snapshot = inputs.rebuild_snapshot;
  host.base_currency = [] { return config::load_base_currency(); };
  host.history = wiring->history_hook;

  agent::bridge::SupervisorInputs in;
  in.runtime = inputs.runtime;
  in.socket_path = paths.socket;
  in.database_path = paths.database;
  in.benchmark_symbol = inputs.benchmark_symbol;
  in.slot = wiring->slot;
  in.presence = wiring->presence;
  in.activity = wiring->activity;
  in.settings = std::make_shared<agent::AgentSettings>(caps_rx);
  in.user_audit = make_audit_hook(inputs.runtime, repo, vek::data::stored::AuditActor::User, inputs.writes);
  in.agent_audit = make_audit_hook(inputs.runtime, repo, vek::data::stored::AuditActor::Agent, inputs.writes);
  in.keep = make_keep_hook(inputs.runtime, repo);
  // This copies in.agent_audit, so it has to come after the hook is made and before `in` is moved
  // into the supervisor.
  UiBridgeHost ui{inputs.runtime, repo, wiring->mailbox, in.agent_audit};
  in.hosts = [host, ui] {
    return agent::bridge::HostObjects{make_note_writer(host), make_tag_writer(host), make_ui_bridge(ui)};
  };
  if (inputs.research_net) in.research = research_factory(inputs);
  in.build_router = [](const std::shared_ptr<const agent::AgentContext>& context) {
    return agent::tools::build_tool_router(context);
  };
  in.warm_up = &agent::tools::warm_read_cache;
  in.on_serving = inputs.serving;
  in.tell_unreachable = [](const std::string& why) {
    toast::push_until_dismissed(toast::ToastKind::Warning, "AI agent access stopped", why);
  };
  wiring->supervisor = agent::bridge::start_agent_server(access_rx, std::move(in));
  return wiring;
}

void publish_stored_settings(AgentWiring& wiring, const std::shared_ptr<vek::data::sql::Pool>& db_pool) {
  const vek::data::SqliteRepository repo(db_pool);
  agent::CapabilitySet caps;
  // Charts has no switch of its own in the settings; it stays off.
  for (agent::Capability c : {agent::Capability::ReadPortfolio, agent::Capability::Research,
                              agent::Capability::Notes, agent::Capability::Tags, agent::Capability::App})
    caps.set(c, stored_true(repo, agent::setting_key(c)));
  // Capabilities go out before access, so a server started by the access switch already finds the
  // stored set rather than the empty one from start_agent.
  wiring.capabilities.send(caps);
  wiring.access.send(stored_true(repo, "agent.enabled"));
}

}  // namespace vek::app::agent_bridge
