/*
 * Links a brokerage from start to end: settles on a service user, opens the sign-in portal, polls
 * until a new or revived connection appears, then imports its data. run_connect walks these steps
 * in order and returns the first error that stops it. connect_thread opens one activity entry
 * around it, and the closing update reuses that entry's sequence number. The linking mark set by
 * the launcher is cleared by finish on success and by connect_thread on failure.
 */
#include "app/logic/flows/brokerage/connect.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/logic/flows/brokerage/bookkeeping.h"
#include "app/logic/flows/brokerage/lifecycle.h"
#include "app/logic/flows/brokerage/texts.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/window/display/disabled_connections.h"
#include "core/datetime.h"
#include "data/repo/settings.h"
#include "data/snaptrade/calls.h"
#include "data/snaptrade/user.h"
#include "log/log.h"

namespace vek::app::snaptrade_flow {
namespace {

// The later service calls need the id and the secret together, so they travel as a pair.
struct User {
  std::string id;
  data::Secret secret;
};

// Posts a milestone that is complete from the start; the attempt's own entry stays open beside it.
void post_done(const ConnectContext& ctx, std::string message) {
  window::post(ctx.mailbox,
               activity::activity_entry_with_outcome(activity::ActivityKind::Sync, activity::kSucceeded,
                                                     std::move(message), *ctx.clock));
}

// `ref` names the secret within the secrets store; the secret itself is not handed to the
// database.
BrokerageResult<vek::Unit> persist_user(const ConnectContext& ctx, const std::string& id,
                                        const std::string& ref) {
  auto written = data::repo::upsert_snaptrade_user(*ctx.repo, {id, ref, wall_now(*ctx.clock)});
  if (!written)
    return vek::Err(BrokerageError{BrokerageErrorKind::Storage,
                                   "failed to persist snaptrade user: " + written.error().fmt()});
  return vek::Unit{};
}

// The identity the secrets store still names, when the service lists it (or cannot say).
// Emptying a stale one lets the registration start clean.
BrokerageResult<std::optional<User>> readopt(const ConnectContext& ctx,
                                             const data::snaptrade::SnapTradeClient& client,
                                             data::SecretsStore* store) {
  // A missing store, identity or secret gives an empty optional rather than an error, which sends
  // resolve_user on to register_new.
  if (!store) return std::optional<User>{};
  auto identity = store->snaptrade_credentials();
  if (!identity) return std::optional<User>{};
  const std::string id(identity->first.view());
  const std::string ref(identity->second.view());
  auto secret = store->lookup(ref);
  if (!secret) return std::optional<User>{};
  auto users = data::snaptrade::list_users(client);
  if (!users)
    log::warn(kFlowLogTarget,
              "listUsers failed, assuming stored snaptrade user valid: " + users.error().fmt(),
              {{"user_id", id}});
  // A failed list counts as a yes: giving up a good identity over a network fault would make the
  // flow register another user. The order of the test matters too, as `users` may be dereferenced
  // just when the call succeeded.
  if (!users || std::ranges::find(*users, id) != users->end()) {
    auto persisted = persist_user(ctx, id, ref);
    if (!persisted) return vek::Err(persisted.error());
    log::info(kFlowLogTarget, "re-adopted existing snaptrade user from secrets store", {{"user_id", id}});
    return std::optional<User>{User{id, std::move(*secret)}};
  }
  // Reached when the service answered and did not list the id. A failed purge is logged and the
  // registration goes on.
  auto purged = store->update_snaptrade();
  if (!purged) log::warn(kFlowLogTarget, "failed to purge stale snaptrade entry: " + purged.error().fmt());
  return std::optional<User>{};
}

BrokerageResult<User> register_new(const ConnectContext& ctx, const data::snaptrade::SnapTradeClient& client,
                                   data::SecretsStore* store) {
  // Checked before the service is called, because a user registered with nowhere to keep its
  // secret could not be used again.
  if (!store)
    return vek::Err(BrokerageError{BrokerageErrorKind::Keychain,
                                   "secrets store unavailable; cannot safely register a SnapTrade user"});
  auto answer = data::snaptrade::register_user(client, data::snaptrade::user::new_user_id());
  if (!answer) return vek::Err(service_error("failed to register snaptrade user: ", answer.error()));
  User user{answer->user_id, data::Secret::adopt(std::move(answer->user_secret))};
  // The secret is stored before the database row is written: the row needs the reference this
  // returns, and a refusal here leaves no row pointing at a secret that was not kept.
  auto ref = store->store_snaptrade_secret(user.id, user.secret);
  if (!ref)
    return vek::Err(
        BrokerageError{BrokerageErrorKind::Keychain, "keychain store failed: " + ref.error().fmt()});
  auto persisted = persist_user(ctx, user.id, *ref);
  if (!persisted) return vek::Err(persisted.error());
  log::info(kFlowLogTarget, "registered snaptrade user", {{"user_id", user.id}});
  return user;
}

// Tries three sources in turn: the user in the database, the identity in the secrets store, and a
// new registration. Database and keychain errors stop the search, so a passing fault does not end
// in a needless new user.
BrokerageResult<User> resolve_user(const ConnectContext& ctx,
                                   const data::snaptrade::SnapTradeClient& client) {
  auto stored = data::repo::get_snaptrade_user(*ctx.repo);
  if (!stored)
    return vek::Err(BrokerageError{BrokerageErrorKind::Storage,
                                   "failed to read snaptrade user: " + stored.error().fmt()});
  data::SecretsStore* store = secrets_from(ctx.secrets);
  if (*stored) {
    const data::repo::SnapTradeUser& user = **stored;
    // Only an answer of false retires the stored user; an undecided check keeps it.
    if (verify_stored_user(client, user.user_id) != false) {
      if (!store)
        return vek::Err(BrokerageError{
            BrokerageErrorKind::Keychain,
            "failed to load user secret: " + std::string(data::secrets_store::kNotInitialized)});
      auto secret = store->get_snaptrade_secret(user.user_secret_ref);
      if (!secret)
        return vek::Err(BrokerageError{BrokerageErrorKind::Keychain,
                                       "failed to load user secret: " + secret.error().fmt()});
      return User{user.user_id, std::move(*secret)};
    }
    // The stored user is retired before the search goes on, so a later source can take its place
    // in the database.
    retire_unregistered_user(*ctx.repo, user, store);
  }
  auto adopted = readopt(ctx, client, store);
  if (!adopted) return vek::Err(adopted.error());
  if (*adopted) return std::move(**adopted);
  return register_new(ctx, client, store);
}

// The wait for the connection made in the portal, on the context's clock.
BrokerageResult<vek::Unit> wait_for_connection(const ConnectContext& ctx,
                                               const data::snaptrade::SnapTradeClient& client,
                                               const User& user, const ConnectionFlags& before) {
  const auto start = ctx.clock->now();
  std::optional<std::string> last_error;
  // `next` advances from the start time, not from the end of a call, so slow calls do not stretch
  // the rhythm. Were the interval 5 seconds, polls would be due at 5, 10 and 15 seconds after the
  // start.
  for (auto next = start + kConnectPollInterval;; next += kConnectPollInterval) {
    // The deadline is checked before the sleep, so the last poll can still begin up to one
    // interval after it.
    if (ctx.clock->now() - start > kConnectDeadline) {
      const std::string minutes =
          std::to_string(std::chrono::duration_cast<std::chrono::minutes>(kConnectDeadline).count());
      std::string text = "timed out waiting for SnapTrade connection (" + minutes + " minutes)";
      if (last_error) text += "; last poll error: " + *last_error;
      return vek::Err(BrokerageError{BrokerageErrorKind::SignInTimedOut, std::move(text)});
    }
    ctx.clock->sleep_until(next);
    auto listed = data::snaptrade::list_authorizations(client, user.id, user.secret.view());
    if (!listed) {
      // One failed poll does not end the wait; its text is kept so that a timeout can name it.
      last_error = listed.error().fmt();
      log::warn(kFlowLogTarget, "snaptrade connection poll failed; retrying", {{"error", *last_error}});
      continue;
    }
    if (has_new_connection(before, *listed)) return vek::Unit{};
  }
}

// Reports a finished import. A partial import or a disabled brokerage turns the closing entry into
// a warning, yet the link result is still a success.
void finish(const ConnectContext& ctx, uint64_t sequence, const data::snaptrade::sync::SyncReport& report) {
  const std::string summary = connect_summary(report);
  const std::optional<std::string> notice = disabled_connections_notice(report.disabled_brokerages);
  std::string message = "Connected · " + summary;
  if (notice) message += " — " + *notice;
  const bool warned = report.partial || notice;
  window::post(
      ctx.mailbox,
      window::ActivityUpdate{std::move(message), sequence, warned ? activity::kFailed : activity::kSucceeded,
                             warned ? activity::kFinishedWithWarning : activity::kFinished});
  // Read after the import, so the new accounts are among the rows, and before the mailbox write,
  // so its callback does no database work.
  std::vector<state::AccountListRow> rows = load_connections_state(*ctx.repo);
  std::vector<state::TransactionSyncRow> sync_rows = load_account_sync_summaries(*ctx.repo);
  const std::string finished_at = core::format_rfc3339_offset(wall_now(*ctx.clock));
  // One write carries the whole outcome, so the linking mark goes down together with the result
  // and the rows that explain it.
  ctx.mailbox.write_sync([&](window::SyncMailbox& m) {
    m.linking.put(false);
    m.link_status.put(std::nullopt);
    m.link_user_initiated = true;
    m.link_result.put(state::Outcome<Unit>(Unit{}));
    m.account_list.put(std::move(rows));
    m.transaction_sync_rows.put(std::move(sync_rows));
    m.last_synced_at.put(finished_at);
    m.reconnect_notice.put(notice ? state::NoticeUpdate(*notice)
                                  : state::NoticeUpdate(state::ClearedNotice{}));
    m.refresh_prices = true;
    m.imported_summary.put(summary);
  });
  // The rebuild comes last, so the window has the result without waiting for it.
  if (ctx.rebuild_snapshot) ctx.rebuild_snapshot();
}
}  // namespace

// Picks the first disabled connection, in row order, whose label has no enabled one. With rows A
// disabled, A enabled, B disabled, the answer is B's id, since A already works through its second
// connection.
std::optional<std::string> reconnect_target(const std::vector<data::repo::SnapTradeConnection>& connections) {
  std::vector<std::string> enabled;
  for (const auto& c : connections)
    if (!c.disabled) enabled.push_back(window::connection_label(c));
  for (const auto& c : connections)
    if (c.disabled && std::ranges::find(enabled, window::connection_label(c)) == enabled.end())
      return c.authorization_id;
  return std::nullopt;
}

// Maps an authorization id to whether it is disabled. A missing flag counts as enabled, and of a
// repeated id the last entry stands.
ConnectionFlags connection_flags(const std::vector<data::snaptrade::BrokerageAuthorization>& listed) {
  ConnectionFlags out;
  for (const auto& a : listed) out.insert_or_assign(a.id, a.disabled.value_or(false));
  return out;
}

// True when a connection enabled now was unlisted or disabled before. With `before` holding x as
// disabled and y as enabled, x enabled now counts, y does not, and an unlisted z counts unless it
// is itself disabled. A repaired connection keeps its id, so looking for new ids alone would miss
// it.
bool has_new_connection(const ConnectionFlags& before,
                        const std::vector<data::snaptrade::BrokerageAuthorization>& now) {
  return std::ranges::any_of(now, [&](const data::snaptrade::BrokerageAuthorization& a) {
    if (a.disabled.value_or(false)) return false;
    const auto it = before.find(a.id);
    return it == before.end() || it->second;
  });
}

// Two accounts, 14 positions and 120 written transactions give "2 accounts · 14 holdings · 120
// transactions".
std::string connect_summary(const data::snaptrade::sync::SyncReport& report) {
  std::string out = std::to_string(report.accounts_synced) + " account" +
                    (report.accounts_synced == 1 ? "" : "s") + " · " + std::to_string(report.positions) +
                    " holdings · " + std::to_string(report.transactions_written) + " transactions";
  if (report.partial) out += " (partial — will finish next sync)";
  return out;
}

// An empty text takes the status line away instead of showing a blank one.
void set_progress(const window::MailboxHandle& mailbox, std::string_view text) {
  mailbox.write_sync([&](window::SyncMailbox& m) {
    m.link_status.put(text.empty() ? std::nullopt : std::optional<std::string>(text));
  });
}

BrokerageResult<vek::Unit> run_connect(const ConnectContext& ctx, uint64_t sequence) {
  auto client = ctx.make_client();
  if (!client) return vek::Err(std::move(client).error());
  set_progress(ctx.mailbox, "Preparing connection…");

  auto user = resolve_user(ctx, *client);
  if (!user) return vek::Err(std::move(user).error());
  // Put as soon as the user is known, so the window has the id even if a later step fails.
  ctx.mailbox.write([&](window::UiMailbox& m) { m.brokerage_user.put(user->id); });

  // With no target, be it a plain connect, a failed read or nothing to repair, the portal is asked
  // for without naming a connection.
  std::optional<std::string> target;
  if (ctx.reconnect) {
    auto stored = data::repo::list_snaptrade_connections(*ctx.repo);
    if (stored) target = reconnect_target(*stored);
  }

  // This list must be taken before the portal opens. Taken later, it could already hold a quickly
  // finished sign-in, and the wait would find nothing new until its deadline.
  auto listed = data::snaptrade::list_authorizations(*client, user->id, user->secret.view());
  if (!listed) return vek::Err(service_error("failed to list existing connections: ", listed.error()));
  const ConnectionFlags before = connection_flags(*listed);

  auto link = data::snaptrade::login(*client, user->id, user->secret.view(),
                                     target ? std::optional<std::string_view>(*target) : std::nullopt);
  if (!link) return vek::Err(service_error("failed to start connection portal: ", link.error()));
  // Held as a Secret from here on, and left out of the messages below.
  const data::Secret portal = data::Secret::adopt(std::move(*link));

  set_progress(ctx.mailbox, "Opening SnapTrade in your browser…");
  if (!ctx.launcher)
    return vek::Err(
        BrokerageError{BrokerageErrorKind::Browser, "failed to open browser: no browser launcher"});
  auto page =
      open_portal(*ctx.launcher, ctx.handoff_folder ? ctx.handoff_folder() : handoff_folder(), portal.view());
  if (!page)
    return vek::Err(
        BrokerageError{BrokerageErrorKind::Browser, "failed to open browser: " + page.error().message});
  post_done(ctx, "Opened SnapTrade in your browser");

  set_progress(ctx.mailbox, "Waiting for you to finish in the browser…");
  auto connected = wait_for_connection(ctx, *client, *user, before);
  // The hand-off page goes before the result is looked at, so it is removed after a timeout as
  // well as after a sign-in.
  page->remove();
  if (!connected) return vek::Err(std::move(connected).error());
  post_done(ctx, "Brokerage connected — importing your data");

  set_progress(ctx.mailbox, "Importing accounts…");
  // One clock reading serves both ends of the range, which is therefore exactly kActivityWindow
  // long.
  const core::Instant now = wall_now(*ctx.clock);
  const data::snaptrade::sync::SyncInputs inputs{user->id, user->secret.view(), now - kActivityWindow, now,
                                                 true};
  auto report = data::snaptrade::sync::sync_connections(*client, *ctx.repo, inputs,
                                                        [&ctx](const data::snaptrade::SyncProgress& p) {
                                                          std::optional<std::string> line = p.text();
                                                          if (!line) return;
                                                          // The status line is set first because the next call
                                                          // moves the text away.
                                                          set_progress(ctx.mailbox, *line);
                                                          post_done(ctx, std::move(*line));
                                                        });
  if (!report) return vek::Err(service_error("initial sync failed: ", report.error()));

  // A partial import does not fail the attempt; the flow warns and carries on to finish.
  if (report->partial)
    toast::warn("Account sync incomplete",
                "Some transactions couldn't be fetched. We'll finish on the next sync.");
  // Cleared once the import has gone through, so an attempt that fails earlier leaves the relink
  // notice to the next status load. A failed delete is just logged, as the accounts are already
  // linked.
  auto cleared = data::repo::delete_setting(*ctx.repo, kRelinkRequiredKey);
  if (!cleared) log::warn(kFlowLogTarget, "failed to clear relink flag: " + cleared.error().fmt());
  finish(ctx, sequence, *report);
  return vek::Unit{};
}

void connect_thread(ConnectContext ctx) {
  const ConnectContext run = std::move(ctx);
  const activity::ActivityEntry entry = activity::activity_entry(
      activity::ActivityKind::Sync, run.reconnect ? "Reconnecting brokerage…" : "Connecting brokerage…",
      *run.clock);
  const uint64_t sequence = entry.sequence;
  window::post(run.mailbox, entry);
  // Starts out as a failure: an exception skips the assignment below, and the attempt still ends
  // in the failure branch with the linking mark cleared.
  BrokerageResult<vek::Unit> outcome =
      vek::Err(BrokerageError{BrokerageErrorKind::Interrupted, "the connect attempt stopped unexpectedly"});
  try {
    // Exceptions are caught here because one that left the thread's function would end the whole
    // program.
    outcome = run_connect(run, sequence);
  } catch (...) {
    panic_hook::report_caught(panic_hook::info_from_exception(std::current_exception()));
  }
  // On success finish has already closed the entry and written the result.
  if (outcome) return;
  const std::string& error = outcome.error().message;
  // The flow's own words go to the log; the window gets a sentence a person can act on.
  log::error(kFlowLogTarget, "snaptrade link flow failed: " + error);
  const std::string shown = connect_failure_text(outcome.error());
  window::post(run.mailbox, window::ActivityUpdate{"Connection failed: " + shown, sequence, activity::kFailed,
                                                   activity::kStateFailed});
  // Account rows, sync rows and the reconnect notice are left as they were, since a failed attempt
  // has no fresh ones to offer.
  run.mailbox.write_sync([&](window::SyncMailbox& m) {
    m.linking.put(false);
    m.link_status.put(std::nullopt);
    m.link_user_initiated = true;
    m.link_result.put(state::Outcome<Unit>(vek::Err(state::FlowError{shown})));
  });
}

}  // namespace vek::app::snaptrade_flow
