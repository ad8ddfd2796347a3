#include "app/logic/startup/tasks/sequence.h"

#include <algorithm>
#include <exception>
#include <future>
#include <map>
#include <string>
#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/background/markers.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "app/logic/startup/tasks/backfill.h"
#include "app/logic/startup/tasks/ledger_mend.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "core/datetime.h"
#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/search/seed.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
core::Instant wall_now(const data::Clock& clock) {
  return core::Instant{std::chrono::duration_cast<std::chrono::nanoseconds>(clock.wall().time_since_epoch())};
}

// Security id to stored ticker; the snapshot's own symbols when the listing fails.
std::map<std::string, std::optional<std::string>> tickers_of(const data::SqliteRepository& repo,
                                                             const std::vector<state::PositionRow>& rows) {
  std::map<std::string, std::optional<std::string>> out;
  if (auto securities = data::repo::list_securities(repo)) {
    for (const core::Security& s : *securities) out.emplace(s.id.str(), s.ticker);
  } else {
    for (const state::PositionRow& r : rows) out.emplace(r.security_id, r.symbol);
  }
  return out;
}

// Settings and audit row in one transaction: all three rows or none.
data::repo::RepoResult<vek::Unit> record_startup(const data::SqliteRepository& repo, uint64_t elapsed_ms,
                                                 core::Instant now) {
  auto conn = repo.connection();
  if (!conn) return Err(std::move(conn).error());
  auto tx = (*conn)->begin();
  if (!tx) return Err(data::stored::Error(tx.error()));
  const std::string at = core::format_rfc3339_offset(now);
  const std::string elapsed = std::to_string(elapsed_ms);
  for (const auto& [key, value] :
       {std::pair{"startup.last_elapsed_ms", elapsed}, std::pair{"startup.last_at", at}}) {
    auto r = (*tx)->execute(
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value",
        {key, value});
    if (!r) return Err(data::stored::Error(r.error()));
  }
  auto audit = (*tx)->execute("INSERT INTO audit_log (action, detail, created_at, actor) VALUES (?, ?, ?, ?)",
                              {"custom:app.startup", "startup ready in " + elapsed + " ms", at, "user"});
  if (!audit) return Err(data::stored::Error(audit.error()));
  if (auto c = tx->commit(); !c) return Err(data::stored::Error(c.error()));
  return vek::Unit{};
}

// Returns once the window has drained the mailbox twice from now, or `limit` has passed, or
// the runtime stopped. The first drain takes what was posted before; the second comes only
// after the turn of the first, with the pages its changes built, has ended.
void wait_for_window_turn(const window::MailboxHandle& mailbox, const data::RuntimeHandle& runtime,
                          std::chrono::milliseconds limit) {
  using std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kSlice{50};
  const auto until = steady_clock::now() + limit;
  for (int drain = 0; drain < 2; ++drain) {
    auto drained = std::make_shared<ReadyNotifier>();
    mailbox.write(
        [drained](window::UiMailbox& m) { m.finished_work.push_back([drained] { drained->notify(); }); });
    while (!drained->wait_for(kSlice)) {
      if (steady_clock::now() >= until || (runtime.valid() && runtime.stopped())) return;
    }
  }
}
}  // namespace

void ReadyNotifier::notify() {
  {
    std::lock_guard lock(mu_);
    permit_ = true;
  }
  cv_.notify_one();
  if (on_notify_) on_notify_();
}

void ReadyNotifier::wait() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return permit_; });
  permit_ = false;
}

bool ReadyNotifier::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  if (!cv_.wait_for(lock, limit, [&] { return permit_; })) return false;
  permit_ = false;
  return true;
}

SnapshotRebuild snapshot_rebuild(std::shared_ptr<data::history::SparklineCache> cache, std::string benchmark,
                                 std::shared_ptr<const state::TagWrites> tag_writes) {
  return [cache = std::move(cache), benchmark = std::move(benchmark), tag_writes = std::move(tag_writes)](
             const data::SqliteRepository& repo, core::Currency base) -> SnapshotBuilt {
    services::snapshot::BuildEnvironment env = services::snapshot::BuildEnvironment::current();
    env.tag_writes = tag_writes;
    auto built = services::snapshot::rebuild_portfolio_snapshot(repo, *cache, benchmark, base, env);
    if (!built) log::error(kLogTarget, "startup snapshot rebuild failed: " + built.error().logged());
    return built;
  };
}

std::shared_ptr<std::atomic<bool>> process_sweep_flag() {
  static const auto flag = std::make_shared<std::atomic<bool>>(false);
  return flag;
}

namespace {
void store_kept_writes(jobs::KeptWrites& kept, const data::SqliteRepository& repo,
                       const window::MailboxHandle& mailbox) {
  // Read here, on the start's worker: opening a passphrase's seal is a scrypt.
  const std::vector<jobs::KeptWrite> left = kept.left_over();
  const std::optional<jobs::SetAsideKeptWrites> aside = kept.take_set_aside();
  if (left.empty() && !aside) return;
  // Named as Settings titled them when the work was typed: a display name stored below
  // would name its own account.
  std::map<std::string, std::string> names;
  if (!left.empty())
    if (auto listed = data::repo::list_accounts(repo)) names = accounts::shown_account_names(*listed);
  const std::vector<jobs::AppliedKeptWrite> applied = jobs::apply_kept_writes(repo, left);
  // Once stored the entries go; a run killed before this finds each stored and stores none twice.
  // One another program's hold kept out again waits for the next start.
  std::vector<jobs::KeptWrite> again;
  for (const jobs::AppliedKeptWrite& a : applied)
    if (a.again) again.push_back(a.write);
  kept.settle_left_over(std::move(again));
  std::string text = jobs::kept_writes_notice(applied, [&](const core::AccountId& id) {
    auto it = names.find(id.str());
    return it == names.end() ? id.str() : it->second;
  });
  if (aside) text += (text.empty() ? "" : " ") + jobs::set_aside_notice(*aside);
  const bool all_stored =
      !aside && std::all_of(applied.begin(), applied.end(), [](const jobs::AppliedKeptWrite& a) {
        return a.outcome == jobs::KeptOutcome::Stored || a.outcome == jobs::KeptOutcome::AlreadyStored;
      });
  const toast::ToastKind kind = all_stored ? toast::ToastKind::Info : toast::ToastKind::Warning;
  mailbox.write([text, kind](window::UiMailbox& m) {
    m.finished_work.push_back(
        [text, kind] { toast::push_until_dismissed(kind, std::string(jobs::kKeptWritesTitle), text); });
  });
}
}  // namespace

void run(StartupInputs in) {
  const data::Clock& clock = in.runtime.clock();
  const data::SqliteRepository& repo = *in.repo;

  // 1. The data-load probe.
  if (auto accounts = data::repo::list_accounts(repo); !accounts) {
    const std::string text = accounts.error().fmt();
    log::error(kLogTarget, "startup data load failed: " + text);
    auto entry = activity::activity_entry_with_outcome(activity::ActivityKind::Ui, activity::kFailed,
                                                       "Startup data load failed: " + text, clock);
    in.mailbox.write([&](window::UiMailbox& m) {
      m.startup_state.put({state::StartupState::Phase::Failed, text});
      m.activity.push_back(std::move(entry));
    });
    return;
  }

  // 1b. Typed work the last run kept under another program's hold, stored before the first
  // snapshot shows the accounts, and told until dismissed.
  if (in.kept_writes) store_kept_writes(*in.kept_writes, repo, in.mailbox);

  // 2. The first snapshot.
  const core::Currency base = in.base_currency ? in.base_currency() : config::load_base_currency();
  std::optional<state::PortfolioSnapshot> snapshot;
  // Why there is none: told where the portfolio would show, not "No holdings yet".
  std::string snapshot_error;
  if (in.rebuild_snapshot) {
    if (auto built = in.rebuild_snapshot(repo, base))
      snapshot = std::move(built).value();
    else
      snapshot_error = built.error().message;
  }

  // 3. Quote markers; held securities get another chance at their history.
  static const std::vector<state::PositionRow> kNoRows;
  const std::vector<state::PositionRow>& rows = snapshot ? snapshot->positions : kNoRows;
  Markers markers = load_markers(repo);
  const TickerList held = held_list(rows, tickers_of(repo, rows));
  clear_stale_markers(repo, held, markers);

  // 4. What the window can show now. The holdings rows are made here, as the bridge makes
  // them for each later snapshot: made in the window's drain they held the start's first turn.
  const bool seeding = in.search_index != nullptr;
  const bool posted = snapshot.has_value();
  if (snapshot) window::make_holding_rows_ahead(*snapshot);
  in.mailbox.write([&](window::UiMailbox& m) {
    if (snapshot) m.snapshot.put(std::move(*snapshot));
    for (const std::string& id : markers.unavailable) m.history_unavailable_add.push_back(id);
    for (const auto& [id, seconds] : markers.history_starts)
      if (auto at = history_start_instant(seconds)) m.history_start_updates.emplace_back(id, *at);
    m.startup_state.put(
        {seeding ? state::StartupState::Phase::DataLoaded : state::StartupState::Phase::Complete,
         snapshot_error});
  });
  if (posted && in.window_turn_wait.count() > 0)
    wait_for_window_turn(in.mailbox, in.runtime, in.window_turn_wait);
  if (in.after_first_snapshot) in.after_first_snapshot();

  // Holdings an older build stored apart from their transactions, mended once per database
  // once the first data shows, so the first picture never waits for the pass.
  mend_ledger_positions(
      repo, in.mailbox,
      [&]() -> std::optional<state::PortfolioSnapshot> {
        if (!in.rebuild_snapshot) return std::nullopt;
        auto built = in.rebuild_snapshot(repo, base);
        if (!built) return std::nullopt;
        return std::move(built).value();
      },
      clock);

  // The notes vault against the database, once the data shows: the pass reads every file of
  // the vault, and what it takes in reaches the window as a notes reload. Beside the first
  // snapshot it took the cores the snapshot needs on a small machine.
  const std::shared_ptr<data::notes_vault::NotesVault> vault = in.repo->vault();
  std::future<StartPass> vault_pass;
  if (vault) {
    vault_pass =
        std::async(std::launch::async, [vault, &repo] { return reconcile_vault_at_start(vault, repo); });
    // Raised from the window's drain: these tasks may end before the window takes toasts,
    // and a toast raised then is lost.
    if (auto kept = take_kept_at_quit(*vault); !kept.empty())
      in.mailbox.write([text = kept_at_quit_text(kept)](window::UiMailbox& m) {
        m.finished_work.push_back(
            [text] { toast::push_until_dismissed(toast::ToastKind::Warning, kKeptAtQuitTitle, text); });
      });
  }

  // 5. What the vault's pass found, then the notes context, and the watcher unless one
  // runs already: a watcher's batch never meets the start's pass.
  const auto notes_context =
      std::make_shared<const NotesWatchContext>(NotesWatchContext{in.runtime, in.repo, in.mailbox});
  if (vault_pass.valid()) {
    const StartPass pass = vault_pass.get();
    // Listed once, at the start: the watcher's batches never look at such entries.
    if (!pass.passed_over.empty()) {
      auto entry =
          activity::activity_entry(activity::ActivityKind::Ui, passed_over_text(pass.passed_over), clock);
      in.mailbox.write([&](window::UiMailbox& m) { m.activity.push_back(std::move(entry)); });
    }
    // Read after the pass, this list replaces the snapshot's whichever the window takes first.
    if (pass.notes_changed) reload_notes(*notes_context);
    // After the pass, which reads in what was edited outside since the quit.
    if (auto saved = take_saved_at_quit(*vault, *in.repo); !saved.empty())
      in.mailbox.write([notice = saved_at_quit_notice(saved)](window::UiMailbox& m) {
        m.finished_work.push_back(
            [notice] { toast::push_until_dismissed(toast::ToastKind::Info, notice.title, notice.body); });
      });
  }
  publish_notes_context(notes_context);
  if (!vault_watcher_running()) start_vault_watcher(published_notes_context());

  // 6. The first price-history requests.
  const TickerList to_fetch = to_fetch_list(repo, held);
  if (in.history_queue)
    enqueue_backfill(*in.history_queue, in.history_generation, to_fetch, markers.history_starts,
                     wall_now(clock));

  // 7. The overview sweep, once per process.
  auto sweep_flag = in.sweep_started ? in.sweep_started : process_sweep_flag();
  if (!sweep_flag->exchange(true)) {
    std::vector<std::string> tickers;
    for (const auto& [id, ticker] : to_fetch) tickers.push_back(ticker);
    overview_sweep(std::move(tickers), in.repo, in.runtime, in.overview_clients);
  }

  // 9.
  if (in.ready) in.ready->notify();

  // 8. Brokerage connections.
  if (in.load_connections) {
    in.load_connections(repo);
    in.mailbox.wake();
  }

  // 9. The deferred symbol index seed, off the runtime's workers.
  if (in.search_index) {
    auto seed = std::async(std::launch::async, [&] {
      data::search::seed_reading(data::search::reading(repo), *in.search_index);
    });
    try {
      seed.get();
    } catch (const std::exception& e) {
      log::warn(kLogTarget, std::string("index seed task failed: ") + e.what());
    } catch (...) {
      log::warn(kLogTarget, "index seed task failed: unknown error");
    }
    in.mailbox.write([&](window::UiMailbox& m) {
      m.startup_state.put({state::StartupState::Phase::Complete, snapshot_error});
    });
  }

  // 12–13. How long it took, kept for the next start.
  const auto since = clock.now() - in.start;
  const uint64_t elapsed_ms =
      since.count() > 0
          ? static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count())
          : 0;
  if (auto r = record_startup(repo, elapsed_ms, wall_now(clock)); !r)
    log::warn(kLogTarget, "failed to record app startup: " + r.error().fmt());

  // 14.
  in.mailbox.write([&](window::UiMailbox& m) { m.startup_ms.put(elapsed_ms); });
  log::info(kLogTarget, "deferred startup complete in " + std::to_string(elapsed_ms) + " ms");
}

}  // namespace vek::app::startup
