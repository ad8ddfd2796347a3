/*
 * Wires the window's brokerage slots and the resync scheduler to threads of their own.
 * start_brokerage fills one resync context, copies its repository, mailbox, clock and client
 * factory into the connect context, and hands out closures holding copies of both. A resync is
 * admitted by the write gate, a connect by its own running flag; either launcher claims its guard
 * first, then marks the mailbox, then starts the thread. The status load runs on the runtime,
 * beside whatever the slots start.
 */
#include "app/logic/flows/brokerage/brokerage_launchers.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/scheduler.h"
#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/display/disabled_connections.h"
#include "data/repo/settings.h"

namespace vek::app::snaptrade_flow {

std::vector<std::string> disabled_brokerage_names(
    const std::vector<data::repo::SnapTradeConnection>& connections) {
  std::unordered_set<std::string> healthy;
  // The whole list is gone through first, since a working connection may stand after the disabled
  // one it excuses.
  for (const auto& c : connections)
    if (!c.disabled) healthy.insert(window::connection_label(c));
  std::unordered_set<std::string> seen;
  return window::disabled_connection_names(connections, healthy, seen);
}

void load_brokerage_status(const data::SqliteRepository& repo, const window::MailboxHandle& mailbox) {
  auto connections = data::repo::list_snaptrade_connections(repo);
  // A failed read is treated as an empty list, so the rest of the status still loads.
  std::optional<std::string> notice = snaptrade_flow::disabled_connections_notice(
      disabled_brokerage_names(connections ? *connections : std::vector<data::repo::SnapTradeConnection>{}));
  // The flag counts by being stored, whatever its text; a finished connect deletes the setting. A
  // failed read leaves the notice from above in place.
  auto relink = data::repo::get_setting(repo, snaptrade_flow::kRelinkRequiredKey);
  if (relink && *relink) notice = std::string(snaptrade_flow::kRelinkRequiredText);
  std::vector<state::TransactionSyncRow> rows = snaptrade_flow::load_account_sync_summaries(repo);
  std::optional<state::BrokerageSyncAttempt> attempt = snaptrade_flow::load_sync_attempt(repo);
  mailbox.write_sync([&](window::SyncMailbox& m) {
    // No notice is put as an explicit ClearedNotice, so one shown earlier is taken down. A missing
    // attempt, by contrast, leaves its slot untouched.
    m.reconnect_notice.put(notice ? state::NoticeUpdate(std::move(*notice))
                                  : state::NoticeUpdate(state::ClearedNotice{}));
    m.transaction_sync_rows.put(std::move(rows));
    if (attempt) m.sync_attempt.put(std::move(*attempt));
  });
}

bool start_brokerage_resync(const ResyncLaunchInputs& in, ResyncTrigger trigger) {
  if (!in.write_gate || !in.write_gate->try_take()) return false;
  // The gate is already taken at this point, so the guard adopts it. Moving the guard into the
  // thread ties the gate to the length of the resync.
  services::WriteGateGuard gate(in.write_gate, true);
  // A copy for this start: the trigger flag is set on it, and the inputs stay reusable for the
  // next one.
  snaptrade_flow::ResyncContext ctx = in.context;
  ctx.scheduled = trigger == ResyncTrigger::Scheduled;
  // Marked before the thread exists; later, this write could land behind the thread's own.
  ctx.mailbox.write_sync([](window::SyncMailbox& m) { m.syncing.put(true); });
  try {
    std::thread(snaptrade_flow::resync_thread, std::move(ctx), std::move(gate)).detach();
  } catch (const std::system_error&) {
    panic_hook::panic("failed to spawn thread");
  }
  return true;
}

std::function<void()> manual_resync_hook(ResyncLaunchInputs in) {
  return [in = std::move(in)] { start_brokerage_resync(in, ResyncTrigger::Manual); };
}

std::function<void()> scheduled_resync_hook(ResyncLaunchInputs in) {
  return [in = std::move(in)] { start_brokerage_resync(in, ResyncTrigger::Scheduled); };
}

namespace {
snaptrade_flow::ClientFactory client_factory(std::function<data::net::NetEnvironment()> net) {
  // The environment is asked for whenever a client is made, not once at start-up.
  return [net = std::move(net)] {
    return snaptrade_flow::build_client(net ? net() : data::net::NetEnvironment::production());
  };
}
}  // namespace

std::function<bool(const std::string& user_id)> brokerage_user_delete(
    std::shared_ptr<data::SqliteRepository> repo, std::function<data::net::NetEnvironment()> net) {
  return [repo = std::move(repo), make = client_factory(std::move(net))](const std::string& user_id) {
    return snaptrade_flow::delete_user_server_side(*repo, user_id, make);
  };
}

bool start_brokerage_connect(const ConnectLaunchInputs& in, bool reconnect) {
  // The exchange tests and claims in one step, so of two requests at the same moment just one gets
  // through.
  if (in.running->exchange(true)) return false;
  snaptrade_flow::ConnectContext ctx = in.context;
  ctx.reconnect = reconnect;
  ctx.mailbox.write_sync([](window::SyncMailbox& m) { m.linking.put(true); });
  try {
    std::thread([ctx = std::move(ctx), running = in.running]() mutable {
      snaptrade_flow::connect_thread(std::move(ctx));
      // Released after connect_thread has returned, so the next attempt cannot start while this
      // one is still reporting.
      running->store(false);
    }).detach();
  } catch (const std::system_error&) {
    panic_hook::panic("failed to spawn thread");
  }
  return true;
}

std::optional<state::BrokerageSlots> start_brokerage(const services::BrokerageInputs& in) {
  if (!in.repo || !in.runtime.valid()) return std::nullopt;
  state::BrokerageSlots slots;
  ResyncLaunchInputs launch;
  launch.write_gate = in.write_gate;
  snaptrade_flow::ResyncContext& c = launch.context;
  c.repo = in.repo;
  c.mailbox = in.mailbox;
  c.clock = in.runtime.shared_clock();
  c.make_client = client_factory(in.net_environment);
  if (in.rebuild) {
    c.rebuild_snapshot = [rebuild = in.rebuild, benchmark = in.benchmark, mailbox = in.mailbox] {
      std::string symbol;
      // The symbol is copied under the lock, which is released before the rebuild; without a
      // benchmark it stays empty.
      if (benchmark) {
        std::lock_guard lock(benchmark->mu);
        symbol = benchmark->value;
      }
      auto snapshot = rebuild(symbol, config::load_base_currency());
      if (snapshot) mailbox.post_snapshot(std::move(*snapshot));
    };
  }
  // The hook takes a copy of `launch`, so the fields set through `c` must be complete by here.
  slots.resync_brokerage = std::make_shared<const std::function<void()>>(manual_resync_hook(launch));
  ConnectLaunchInputs connect;
  snaptrade_flow::ConnectContext& cc = connect.context;
  cc.repo = c.repo;
  cc.mailbox = c.mailbox;
  cc.clock = c.clock;
  cc.make_client = c.make_client;
  cc.rebuild_snapshot = c.rebuild_snapshot;
  cc.launcher = in.portal_launcher ? in.portal_launcher : snaptrade_flow::xdg_open_launcher();
  // Both closures copy `connect` and with it the same shared running flag, so a connect and a
  // reconnect shut each other out.
  slots.connect_account =
      std::make_shared<const std::function<void()>>([connect] { start_brokerage_connect(connect, false); });
  slots.reconnect_brokerage =
      std::make_shared<const std::function<void()>>([connect] { start_brokerage_connect(connect, true); });
  in.runtime.spawn([repo = in.repo, mailbox = in.mailbox] { load_brokerage_status(*repo, mailbox); });
  if (!in.credentials) return slots;
  snaptrade_flow::SchedulerContext sc;
  sc.repo = in.repo;
  sc.enabled = in.daily_sync;
  sc.busy = in.write_gate;
  // Just kOffline counts as offline; any other state lets the scheduler go on.
  sc.offline = [mailbox = in.mailbox] {
    std::lock_guard lock(mailbox.ui->mu);
    return mailbox.ui->value.online == window::kOffline;
  };
  sc.trigger = scheduled_resync_hook(launch);
  sc.make_client = c.make_client;
  sc.clock = in.scheduler_clock;
  snaptrade_flow::start_resync_scheduler(in.runtime, std::move(sc));
  return slots;
}

}  // namespace vek::app::snaptrade_flow
