/*
 * Fills the window's callback slots with launchers that copy their arguments into a closure and
 * hand it to the runtime, so the calling thread only queues work. Reads, market data and
 * transaction pages are queued with spawn_asked, while storage actions, the export and the pages'
 * own computations use plain spawn. Each slot group is built as a local struct and then moved into
 * the shared callbacks. The read slots are built first but installed last, because they also carry
 * an export service that wraps a launcher from the transaction slots.
 */
#include "app/logic/services/launchers/loader_launchers.h"

#include <utility>

#include "app/logic/services/jobs/fundamentals_loader.h"
#include "app/logic/services/jobs/market_loaders.h"
#include "app/logic/services/jobs/position_detail_jobs.h"
#include "app/logic/services/jobs/research_jobs.h"
#include "app/logic/services/jobs/transactions_jobs.h"
#include "app/logic/services/launchers/launcher.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::services {

namespace {

// Reads and fetches for what the window shows: they go before the background work queued
// (see spawn_asked), and a quit drops the ones not yet started.
state::ReadSlots read_launchers(const LoaderLauncherInputs& in) {
  state::ReadSlots c;
  // The handle and the environment are copied out of `in` because the launchers outlive this call,
  // while `in` is only a reference to the caller's struct.
  const data::RuntimeHandle rt = in.runtime;
  const jobs::LoaderEnv env = in.loaders;
  c.open_security =
      launcher<void(const state::RecentSecurity&)>([rt, env](const state::RecentSecurity& security) {
        // Runs on the calling thread before the job is queued, so the job can't start ahead of it.
        jobs::ask_research(env.mailbox, security.symbol);
        // The instant is taken at the click, not when a worker picks the job up, so time spent in
        // the queue counts in whatever is measured from it.
        rt.spawn_asked([env, symbol = security.symbol, asked_at = env.clock_ref().now()] {
          jobs::security_research_job(env, symbol, asked_at);
        });
      });
  // Built once and shared by all fundamentals requests; the launcher holds the pointer, which
  // keeps the service alive as long as the slot does.
  auto fundamentals = std::make_shared<const jobs::FundamentalsService>(
      jobs::fundamentals_service(jobs::FundamentalsLoader{env, rt}));
  c.request_fundamentals = launcher<void(const state::FundamentalsRequest&)>(
      [fundamentals](const state::FundamentalsRequest& request) { (*fundamentals)(request); });
  // One throttle serves all insight jobs. Made inside the launcher it would start afresh with each
  // request and could not space attempts. Queued jobs share ownership, so the reference they pass
  // on stays valid even if the slots are gone.
  auto attempts = std::make_shared<jobs::FetchThrottle>(jobs::kInsightAttemptSpacing);
  c.request_tag_insights = launcher<void(const state::TagInsightsRequest&)>(
      [rt, env, attempts](const state::TagInsightsRequest& request) {
        rt.spawn_asked([env, attempts, request] { jobs::tag_insights_job(env, *attempts, request); });
      });
  c.load_position_drawer = launcher<void(const std::string&, const std::string&)>(
      [rt, env](const std::string& security_id, const std::string& account_id) {
        rt.spawn_asked(
            [env, security_id, account_id] { jobs::position_detail_job(env, security_id, account_id); });
      });
  c.load_security_drawer =
      launcher<void(const std::string&, const std::vector<std::pair<std::string, std::string>>&)>(
          [rt, env](const std::string& security_id,
                    const std::vector<std::pair<std::string, std::string>>& accounts) {
            rt.spawn_asked(
                [env, security_id, accounts] { jobs::security_positions_job(env, security_id, accounts); });
          });
  // Works in two steps: the worker runs `work`, which returns a second function holding the
  // result's effect. That function is not called here but left in the mailbox's finished_work for
  // the receiving side to run. An empty one means there is nothing to apply, and nothing is
  // posted.
  c.run_off_thread =
      launcher<void(state::OffThreadWork)>([rt, mailbox = env.mailbox](state::OffThreadWork work) {
        rt.spawn([mailbox, work = std::move(work)] {
          std::function<void()> apply = work();
          if (apply)
            mailbox.write([&](window::UiMailbox& m) { m.finished_work.push_back(std::move(apply)); });
        });
      });
  return c;
}

// The chart's and the overview's market data: asked for and dropped on a quit as the reads are.
state::MarketDataSlots market_data_launchers(const LoaderLauncherInputs& in) {
  const data::RuntimeHandle rt = in.runtime;
  const jobs::LoaderEnv env = in.loaders;
  state::MarketDataSlots j;
  j.load_market_events =
      launcher<void(const std::vector<std::string>&)>([rt, env](const std::vector<std::string>& symbols) {
        // The symbols are captured by value: the caller's vector is only borrowed for the launch,
        // and the job reads its copy later on a worker.
        rt.spawn_asked([env, symbols] { jobs::market_events_job(env, symbols); });
      });
  j.load_market_snapshot =
      launcher<void(const std::vector<std::string>&)>([rt, env](const std::vector<std::string>& symbols) {
        rt.spawn_asked([env, symbols] { jobs::market_snapshot_job(env, symbols); });
      });
  j.load_holders =
      launcher<void(const state::HoldersRequest&)>([rt, env](const state::HoldersRequest& request) {
        rt.spawn_asked([env, request] { jobs::holders_job(env, request); });
      });
  j.load_price_bars =
      launcher<void(const state::PriceBarsRequest&)>([rt, env](const state::PriceBarsRequest& request) {
        rt.spawn_asked([env, request] { jobs::price_bars_job(env, request); });
      });
  return j;
}

// Installs its slots itself instead of returning them, because it has two outcomes: the index
// rebuild is either installed or declared absent.
void install_storage_actions(state::CallbackSlots& c, const LoaderLauncherInputs& in) {
  const data::RuntimeHandle rt = in.runtime;
  const jobs::JobEnv env = in.env;
  const jobs::MaintenanceEnv maintenance{env, in.usage};
  state::StorageSlots j;
  j.compact_database = launcher<void()>(
      [rt, maintenance] { rt.spawn([maintenance] { jobs::compact_database_job(maintenance); }); });
  // loaders.benchmark() is evaluated inside the job, so the sweep uses the benchmark as it stands
  // when it starts, not as it stood at installation or at the launch.
  j.prune_orphans = launcher<void()>([rt, maintenance, loaders = in.loaders] {
    rt.spawn([maintenance, loaders] { jobs::retention_sweep_job(maintenance, loaders.benchmark()); });
  });
  // Filled by position, with the third member left at its default; a member added to the struct
  // ahead of the index would shift these values.
  const jobs::ResetEnv reset{env, in.delete_user, {}, in.index};
  j.reset_all_data = launcher<void()>([rt, reset] { rt.spawn([reset] { jobs::data_reset_job(reset); }); });
  j.clear_unavailable = launcher<void(const std::string&)>([rt, env](const std::string& security_id) {
    rt.spawn([env, security_id] { jobs::clear_unavailable_job(env, security_id); });
  });
  // Must come before the index check, whose early return would otherwise leave the storage actions
  // uninstalled.
  state::install(c, std::move(j));
  if (!in.index) {
    state::declare_absent(c, state::Provider::SearchIndex, "no symbol index");
    return;
  }
  state::install(c, state::SearchIndexSlots{launcher<void()>([rt, env, index = in.index] {
                   rt.spawn([env, index] { jobs::search_index_rebuild_job(env, index); });
                 })});
}

// Takes the app state only for its base-currency signal, which the page launcher captures and
// reads anew at each launch.
state::TransactionSlots transaction_launchers(const state::AppState& s, const LoaderLauncherInputs& in) {
  const data::RuntimeHandle rt = in.runtime;
  const jobs::JobEnv env = in.env;
  state::TransactionSlots j;
  j.load_transactions_page =
      launcher<void(const data::repo::TransactionQuery&, std::shared_ptr<std::atomic<uint64_t>>, uint64_t)>(
          [rt, env, base = s.portfolio.base_currency](const data::repo::TransactionQuery& query,
                                                      std::shared_ptr<std::atomic<uint64_t>> latest,
                                                      uint64_t sequence) {
            // The currency is read here, on the calling thread, so the job gets a plain value and
            // never touches the signal; the untracked read subscribes nobody. `sequence` is this
            // request's own number, while `latest` is the shared counter itself. If request 4 is
            // still queued when the caller moves the counter to 5, its job holds 4 and reads 5.
            rt.spawn_asked([env, query, latest, sequence, currency = base.get_untracked()] {
              jobs::transactions_page_job(env, query, sequence, currency, latest);
            });
          });
  // Without a notifications function the export is told by default; the function is asked once per
  // launch, on the calling thread.
  j.export_transactions =
      launcher<void(const core::TransactionFilter&, data::repo::TransactionSort, bool, const std::string&)>(
          [rt, env, notifications = in.export_notifications](const core::TransactionFilter& filter,
                                                             data::repo::TransactionSort sort,
                                                             bool descending, const std::string& path) {
            // Decided now: a switch turned off later does not silence this export.
            const bool notify = !notifications || notifications();
            rt.spawn([env, filter, sort, descending, path, notify] {
              jobs::transactions_export_job(env, filter, sort, descending, path, notify);
            });
          });
  return j;
}

}  // namespace

void install_loader_launchers(const state::AppState& s, const LoaderLauncherInputs& in) {
  state::CallbackSlots& c = s.shared->callbacks;
  // Kept aside rather than installed at once, since the export service is added to it further
  // down.
  state::ReadSlots reads = read_launchers(in);
  state::install(c, market_data_launchers(in));
  install_storage_actions(c, in);
  state::TransactionSlots transactions = transaction_launchers(s, in);
  // Holds the launcher itself, not the slots: the service outlives no handle it keeps.
  reads.transactions_export_service = std::make_shared<const std::function<void(
      const core::TransactionFilter&, data::repo::TransactionSort, bool, const std::string&)>>(
      [launcher = transactions.export_transactions](
          const core::TransactionFilter& filter, data::repo::TransactionSort sort, bool descending,
          const std::string& path) { export_transactions_csv(launcher, filter, sort, descending, path); });
  // Moved only after the service above has copied the export launcher; the other way round it
  // would capture an emptied slot and exports through it would do nothing.
  state::install(c, std::move(transactions));
  state::install(c, std::move(reads));
}

void export_transactions_csv(const decltype(state::TransactionSlots::export_transactions)& launcher,
                             const core::TransactionFilter& filter, data::repo::TransactionSort sort,
                             bool descending, const std::string& path) {
  // Two separate checks: the slot's pointer may be null, and the function it points to may be
  // empty, which would throw std::bad_function_call when called.
  if (launcher && *launcher) (*launcher)(filter, sort, descending, path);
}

}  // namespace vek::app::services
