/*
 * Runs one sync of the linked brokerage connections and reports it to the activity log, the
 * settings, the audit trail and the window's mailbox. resync_thread holds the write gate around
 * resync, which calls run for the work, records the attempt, and then publishes the outcome in a
 * single mailbox write. run returns either Finished or Failure; a sync that ended with gaps is
 * still Finished, but its missing transactions or partial state count as an error in the attempt
 * record. The failure streak lives in the settings, so it carries over from one attempt to the
 * next.
 */
#include "app/logic/flows/brokerage/resync.h"

#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/support/panic_hook.h"
#include "core/datetime.h"
#include "data/repo/audit.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "log/log.h"

namespace vek::app::snaptrade_flow {
namespace {

// Why a resync did not finish: the service forgot the user, or a text.
struct Failure {
  // Set only after the service's own user list was fetched and lacked the user. The text is then
  // already worded for the person and skips the rewording in user_text.
  bool relink = false;
  std::string text;
};

// What a completed sync leaves for the attempt record and the mailbox. Disabled connections and
// accounts without transactions are notices here, not a Failure.
struct Finished {
  std::string finished_at;
  std::string summary;
  std::optional<std::string> disabled_notice;
  std::optional<std::string> transactions_notice;
  bool partial = false;
};

using Outcome = std::variant<Finished, Failure>;

// Adds an s for any count but one: 0 gives "0 accounts", 1 gives "1 account".
std::string plural(uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

std::string trigger_text(bool scheduled) { return scheduled ? "scheduled" : "manual"; }

// Tries the typed error first, then the formatted text, which also catches an error that was
// wrapped as plain text on the way. A match is only a hint: run asks the service for its user list
// before it retires anyone.
bool means_unknown_user(const data::DataError& e) {
  const auto* service = std::get_if<data::DataError::SnapTrade>(&e.v);
  return (service && service->code == "1083") || e.fmt().find("snaptrade error (1083)") != std::string::npos;
}

// The user read again, its secret, and the sync of its connections.
vek::Result<data::snaptrade::sync::SyncReport, data::DataError> run_full_sync(
    const ResyncContext& ctx, const data::snaptrade::SnapTradeClient& client) {
  auto user = data::repo::get_snaptrade_user(*ctx.repo);
  if (!user) return vek::Err(data::DataError::other(user.error().fmt()));
  if (!*user) return vek::Err(data::DataError::other("no registered snaptrade user"));
  data::SecretsStore* store = secrets_from(ctx.secrets);
  if (!store) return vek::Err(data::DataError::other(std::string(data::secrets_store::kNotInitialized)));
  auto secret = store->get_snaptrade_secret((*user)->user_secret_ref);
  if (!secret) return vek::Err(secret.error());
  // Stores the id and the secret's reference together in the secrets store, so the user can be
  // adopted again from there. The sync doesn't depend on it, so a failure is only logged.
  auto remembered = store->set_snaptrade_user((*user)->user_id, (*user)->user_secret_ref);
  if (!remembered) {
    log::warn("vek_data::snaptrade::sync",
              "failed to record snaptrade user id for re-adoption: " + remembered.error().fmt());
  }
  // Read once and used for both ends of the window, which is therefore exactly 730 days long: a
  // sync on 1 January 2025 asks from 2 January 2023, as 2024 had 366 days.
  const core::Instant now = wall_now(*ctx.clock);
  // The inputs only view the secret's text, so the local that owns it has to live until the sync
  // returns.
  const data::snaptrade::sync::SyncInputs inputs{(*user)->user_id, secret->view(), now - kActivityWindow, now,
                                                 false};
  return data::snaptrade::sync::sync_connections(
      client, *ctx.repo, inputs,
      [&ctx](const data::snaptrade::SyncProgress& p) { post_progress(ctx.mailbox, p, *ctx.clock); });
}

// Updates the activity entry that was posted under the same sequence number; run calls it once on
// either way out after posting.
void complete(const ResyncContext& ctx, uint64_t sequence, std::string message, bool failed, uint8_t status) {
  window::post(ctx.mailbox,
               window::ActivityUpdate{std::move(message), sequence,
                                      failed ? activity::kFailed : activity::kSucceeded, status});
}

// Failures before the activity entry is posted, such as no client or no linked user, leave no
// entry in the log and reach the person through the mailbox alone. Once the entry is posted, each
// way out has to call complete, or the entry would never get its result.
Outcome run(const ResyncContext& ctx) {
  auto client = ctx.make_client();
  if (!client) return Failure{false, client.error().message};
  auto user = data::repo::get_snaptrade_user(*ctx.repo);
  if (!user) return Failure{false, "failed to read snaptrade user: " + user.error().fmt()};
  if (!*user) return Failure{false, std::string(kNoBrokerageLinkedText)};

  const activity::ActivityEntry entry =
      activity::activity_entry(activity::ActivityKind::Sync, "Resyncing SnapTrade…", *ctx.clock);
  const uint64_t sequence = entry.sequence;
  window::post(ctx.mailbox, entry);

  auto report = run_full_sync(ctx, *client);
  if (!report) {
    bool relink = false;
    // The explicit comparison with false matters: the check gives none when the list can't be
    // fetched, and none is not equal to false. A network error therefore never retires a user.
    if (means_unknown_user(report.error()) && verify_stored_user(*client, (*user)->user_id) == false) {
      relink = true;
      retire_unregistered_user(*ctx.repo, **user, secrets_from(ctx.secrets));
    }
    const std::string reason = relink ? std::string(kRelinkRequiredText) : report.error().fmt();
    complete(ctx, sequence, "SnapTrade resync failed: " + reason, true, activity::kStateFailed);
    if (relink) return Failure{true, std::string(kRelinkRequiredText)};
    return Failure{false, "sync failed: " + report.error().fmt()};
  }

  Finished done;
  done.summary = resync_summary(*report);
  done.disabled_notice = disabled_connections_notice(report->disabled_brokerages);
  done.transactions_notice = missing_transactions_notice(report->failed_accounts);
  done.partial = report->partial;
  std::string message = done.summary;
  if (done.disabled_notice) message += " — " + *done.disabled_notice;
  if (done.transactions_notice) message += " — " + *done.transactions_notice;
  // A notice marks the entry as failed with the warning status although the data was stored. A
  // partial sync alone doesn't; it shows only in the summary's text.
  const bool noticed = done.disabled_notice || done.transactions_notice;
  complete(ctx, sequence, std::move(message), noticed,
           noticed ? activity::kFinishedWithWarning : activity::kFinished);
  if (ctx.rebuild_snapshot) ctx.rebuild_snapshot();
  // Taken after the snapshot rebuild, so the time shown as last synced includes it.
  done.finished_at = core::format_rfc3339_offset(wall_now(*ctx.clock));
  return done;
}

std::string user_text(const Failure& f) {
  if (f.relink) return f.text;
  return user_error_text(data::DataError::other(f.text));
}
}  // namespace

// Two accounts, 14 positions, one new transaction and one new holding give "Synced 2 accounts · 14
// holdings · 1 new transaction · 1 new holding". The new-holding part is left out when there are
// none, while zero transactions are spelled out.
std::string resync_summary(const data::snaptrade::sync::SyncReport& report) {
  const uint64_t n = report.new_transactions;
  const std::string transactions =
      n == 0 ? "no new transactions"
             : (n == 1 ? "1 new transaction" : std::to_string(n) + " new transactions");
  std::string out = "Synced " + plural(report.accounts_synced, "account") + " · " +
                    std::to_string(report.positions) + " holdings · " + transactions;
  if (!report.new_holdings.empty()) out += " · " + plural(report.new_holdings.size(), "new holding");
  if (report.partial) out += " (partial — will retry shortly)";
  return out;
}

// Accounts "A" and "B" are listed as "accounts: A, B"; an empty list gives none, which resync
// turns into clearing the earlier notice.
std::optional<std::string> missing_transactions_notice(const std::vector<std::string>& accounts) {
  if (accounts.empty()) return std::nullopt;
  std::string names;
  for (const auto& a : accounts) names += (names.empty() ? "" : ", ") + a;
  return "Holdings updated, but transactions could not be fetched for " +
         std::string(accounts.size() == 1 ? "account" : "accounts") + ": " + names +
         ". We'll retry on the next sync.";
}

state::BrokerageSyncAttempt record_sync_attempt(const data::SqliteRepository& repo, bool scheduled,
                                                const std::optional<std::string>& last_error,
                                                const data::Clock& clock) {
  // An attempt without an error resets the streak to 0.
  uint32_t streak = 0;
  if (last_error) {
    streak = 1;
    // What is not a count reads 0, so it restarts at 1.
    auto stored = data::repo::get_setting(repo, kFailureStreakKey);
    if (stored && *stored) {
      const uint32_t previous = parse_failure_streak(**stored);
      // A stored 2 becomes 3. At the largest value the count stays put, since adding one would
      // wrap it to 0 and make a long run of failures look like none.
      streak = previous == std::numeric_limits<uint32_t>::max() ? previous : previous + 1;
    }
  }
  // One timestamp serves both the stored setting and the returned attempt, so the window and the
  // database agree.
  const std::string at = core::format_rfc3339_offset(wall_now(clock));
  // Each write stands alone: a failed one is logged, the rest still run, and the returned attempt
  // carries the new values regardless.
  auto persist = [](const auto& written) {
    if (!written)
      log::warn(kFlowLogTarget, "failed to persist snaptrade attempt record: " + written.error().fmt());
  };
  persist(data::repo::set_setting(repo, kLastAttemptAtKey, at));
  persist(data::repo::set_setting(repo, kLastAttemptScheduledKey, scheduled ? "1" : "0"));
  persist(data::repo::set_setting(repo, kFailureStreakKey, std::to_string(streak)));
  // A clean attempt deletes the earlier error text, so it can't be read back as current.
  persist(last_error ? data::repo::set_setting(repo, kLastErrorKey, *last_error)
                     : data::repo::delete_setting(repo, kLastErrorKey));
  if (last_error) {
    const std::string trigger = trigger_text(scheduled);
    log::warn(kFlowLogTarget, "snaptrade sync did not complete cleanly: " + *last_error,
              {{"trigger", trigger}, {"failure_streak", std::to_string(streak)}});
    auto audited = data::repo::record_audit(
        repo, data::stored::AuditAction::Kind::Sync,
        "snaptrade sync (" + trigger + ") failed (attempt " + std::to_string(streak) + "): " + *last_error,
        data::stored::AuditActor::Sync);
    if (!audited)
      log::warn(kFlowLogTarget, "failed to audit snaptrade sync failure: " + audited.error().fmt());
  }
  return state::BrokerageSyncAttempt{at, scheduled, last_error, streak};
}

void resync(const ResyncContext& ctx) {
  const std::string trigger = trigger_text(ctx.scheduled);
  log::info(kFlowLogTarget, "snaptrade resync starting", {{"trigger", trigger}});
  const Outcome outcome = run(ctx);

  const auto* done = std::get_if<Finished>(&outcome);
  const auto* failed = std::get_if<Failure>(&outcome);
  std::vector<state::AccountListRow> rows;
  std::vector<state::TransactionSyncRow> sync_rows;
  std::optional<std::string> last_error;
  // The lists are read after the sync has stored its rows and before the mailbox write begins,
  // which keeps the database reads out of that callback.
  if (done) {
    rows = load_connections_state(*ctx.repo);
    sync_rows = load_account_sync_summaries(*ctx.repo);
    // Missing transactions win over a partial sync, as their notice names the accounts. Either one
    // makes the attempt count towards the failure streak, although the result posted below is a
    // success.
    if (done->transactions_notice) {
      last_error = done->transactions_notice;
    } else if (done->partial) {
      last_error = "sync was partial";
    }
  } else {
    last_error = user_text(*failed);
  }
  // Runs before the mailbox write because the attempt shown in the window carries the streak
  // worked out here.
  state::BrokerageSyncAttempt attempt = record_sync_attempt(*ctx.repo, ctx.scheduled, last_error, *ctx.clock);

  ctx.mailbox.write_sync([&](window::SyncMailbox& m) {
    m.sync_attempt.put(std::move(attempt));
    m.syncing.put(false);
    m.sync_user_initiated = !ctx.scheduled;
    if (done) {
      m.sync_result.put(state::Outcome<Unit>(Unit{}));
      m.last_synced_at.put(done->finished_at);
      m.sync_summary.put(done->summary);
      m.account_list.put(std::move(rows));
      m.transaction_sync_rows.put(std::move(sync_rows));
      // Put on each success, even with nothing to say: the cleared value takes down a notice from
      // an earlier run.
      m.reconnect_notice.put(done->disabled_notice ? state::NoticeUpdate(*done->disabled_notice)
                                                   : state::NoticeUpdate(state::ClearedNotice{}));
      m.missing_transactions_notice.put(done->transactions_notice
                                            ? state::NoticeUpdate(*done->transactions_notice)
                                            : state::NoticeUpdate(state::ClearedNotice{}));
      m.refresh_prices = true;
    } else {
      log::error(kFlowLogTarget, "snaptrade resync failed: " + failed->text, {{"trigger", trigger}});
      m.sync_result.put(state::Outcome<Unit>(vek::Err(state::FlowError{user_text(*failed)})));
      // Other failures leave the reconnect notice as it was, since they say nothing new about the
      // connections.
      if (failed->relink) m.reconnect_notice.put(state::NoticeUpdate(std::string(kRelinkRequiredText)));
    }
  });
}

void resync_thread(ResyncContext ctx, services::WriteGateGuard gate) {
  // Has to stay declared above run: locals are destroyed in reverse order, which is what lets the
  // context go first and the gate last.
  const services::WriteGateGuard held = std::move(gate);
  // Dropped before the gate frees, so a waiter on the gate finds the handles let go.
  const ResyncContext run = std::move(ctx);
  try {
    resync(run);
  } catch (...) {
    // A crash record instead of ending the process; the gate still frees.
    panic_hook::report_caught(panic_hook::info_from_exception(std::current_exception()));
  }
}

}  // namespace vek::app::snaptrade_flow
