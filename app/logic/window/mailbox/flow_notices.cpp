/*
 * Moves the results that background work left in the mailboxes into the window's signals, and
 * tells the user of them by toasts and activity entries. Each message is taken out of its slot, so
 * it is applied once, and an empty slot changes nothing. Within one call the order matters: a
 * reset is applied before imports and accounts, and an import's summary before its outcome.
 * Several signals are read before they are replaced, because the old value decides what is shown.
 * Success toasts mostly follow the notification preferences, while failures are shown regardless.
 */
#include "app/logic/window/mailbox/flow_notices.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/toast/notifications.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/mailbox/log_target.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/view_switch.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/text.h"
#include "log/log.h"
#include "reactive/reactive.h"
#include "reactive/set_if_changed.h"

namespace vek::app::window {

namespace {

using activity::ActivityKind;
using toast::ToastAction;
using toast::ToastKind;

// A failed import's toast, which a file read or an import done since makes stale.
constexpr std::string_view kImportFailed = "Import failed";
// A large import's "keep Vek open" notice, over once the import ended either way.
constexpr std::string_view kImportStarted = "Import started";
// A finished import's toasts: their Open review shows the import staged after them instead.
constexpr std::string_view kImportComplete = "Import complete";
constexpr std::string_view kImportWarned = "Import finished with warnings";

// Joins several lambdas into one visitor, so std::visit picks the one that fits the alternative
// held. An alternative that no lambda accepts fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// The entry is built before the list is touched, with the time source of the drain context, and
// append_trimmed then adds it to the list in place.
void append_activity(DrainContext& ctx, ActivityKind kind, uint8_t outcome, std::string message) {
  auto entry = activity::activity_entry_with_outcome(kind, outcome, std::move(message), *ctx.clock);
  ctx.app.status.activity.update([&](auto& list) { activity::append_trimmed(list, std::move(entry)); });
}

// Both the callback holder and the function inside it may be empty; with either one empty the
// refresh does nothing.
void run_refresh(const state::AppState& s) {
  if (const auto& refresh = s.shared->callbacks.price_sync.refresh_prices; refresh && *refresh) (*refresh)();
}

// Read untracked, so asking does not subscribe a running effect to the network state.
bool offline(const state::AppState& s) { return s.status.network_state.get_untracked() == kOffline; }

// The day of the newest stored quote, for the offline notice.
std::optional<core::Date> stored_quotes_date(const state::AppState& s) {
  return s.portfolio.portfolio_snapshot.with_untracked(
      [](const state::PortfolioSnapshot& p) -> std::optional<core::Date> {
        if (!p.quotes_as_of) return std::nullopt;
        return core::utc_date(*p.quotes_as_of);
      });
}

// The window after a reset: an empty portfolio, in the configured base (nothing is left to
// build in another), and no selections.
void clear_portfolio(const state::AppState& s) {
  // Read from the configuration and not from the old snapshot, which may have been built in
  // another currency.
  const core::Currency base = s.prefs.config.with_untracked(
      [](const core::config::LayeredConfig& c) { return config::base_currency(c); });
  state::PortfolioSnapshot empty;
  empty.base_currency = base;
  // The benchmark symbol is the one value carried over from the old snapshot, so it has to be read
  // before the set below replaces that snapshot.
  empty.benchmark_symbol =
      s.portfolio.portfolio_snapshot.with_untracked([](const auto& p) { return p.benchmark_symbol; });
  s.portfolio.portfolio_snapshot.set(std::move(empty));
  // An empty series map is stored, not a null pointer, so readers can dereference it after a
  // reset.
  s.history.series.set(std::make_shared<const state::SeriesCache::element_type>());
  s.history.series_version.set(0);
  s.portfolio.holding_rows.set({});
  s.portfolio.transaction_rows.set({});
  s.portfolio.accounts.set({});
  s.portfolio.securities.set({});
  s.portfolio.allocation_pairs.set({});
  s.portfolio.snapshot_row_count.set(0);
  s.subject.notes.set({});
  s.subject.agent_note_ids.set({});
  s.subject.note_provenance.set({});
  s.flows.selected_account.set(std::nullopt);
  s.flows.account_list_rows.set({});
  s.flows.editing_account.set(std::nullopt);
  s.flows.tracking_dialog_request.set(std::nullopt);
  s.subject.open_security.set(std::nullopt);
  s.subject.selected_tag.set(std::nullopt);
  s.overlays.holdings_drawer_target.set(std::nullopt);
  s.overlays.security_drawer_target.set(std::nullopt);
  s.overlays.drawer_selection.set(std::nullopt);
  // These two notify only when the value differs, so a reset that leaves the base currency as it
  // was does not wake what depends on it.
  reactive::set_if_changed(s.portfolio.base_currency, base);
  reactive::set_if_changed(s.portfolio.recomputing_in, std::nullopt);
  s.portfolio.total_value_text.set(state::empty_total_text(base));
  s.portfolio.change_text.set(state::empty_change_text(base));
  s.portfolio.change_non_negative.set(true);
  s.portfolio.demo_loading.set(false);
  s.portfolio.demo.set(false);
}

// A failed reset leaves the portfolio, the dialog and the typed confirmation as they are. A
// successful one clears all three. The running flag falls in both cases, at the end, once the rest
// is in place.
void apply_data_reset(DrainContext& ctx, state::Outcome<state::DataResetReport> outcome) {
  const auto& s = ctx.app;
  if (!outcome) {
    std::string message = "Reset failed: " + outcome.error().message;
    activity::log_activity(ActivityKind::Reset, true, message);
    toast::push(ToastKind::Error, "Data reset failed", message);
    append_activity(ctx, ActivityKind::Reset, activity::kFailed, std::move(message));
  } else {
    const state::DataResetReport& report = outcome.value();
    std::string message = data_reset_message(report);
    activity::log_activity(ActivityKind::Reset, false, message);
    // The preference silences only the toast; the activity entry is written either way. The
    // message is copied into the toast first, because the next step moves it away.
    if (notifications_on(s, "data_reset")) toast::push(ToastKind::Success, "All data reset", message);
    append_activity(ctx, ActivityKind::Reset, activity::kSucceeded, std::move(message));
    // Keychain entries left behind do not turn the reset into a failure: the data is gone, so the
    // success entry stands and a second entry, marked failed, follows with a warning toast. With 2
    // entries left, the text starts "2 keychain entries could not be removed".
    if (!report.failed_keychain_entries.empty()) {
      std::string incomplete = std::to_string(report.failed_keychain_entries.size()) +
                               " keychain entries could not be removed; they may still exist on this machine";
      activity::log_activity(ActivityKind::Reset, true, incomplete);
      toast::push(ToastKind::Warning, "Reset incomplete", incomplete);
      append_activity(ctx, ActivityKind::Reset, activity::kFailed, std::move(incomplete));
    }
    clear_portfolio(s);
    s.flows.reset_dialog_open.set(false);
    s.flows.reset_confirm_text.set(std::string());
  }
  s.flows.reset_running.set(false);
}

// The steps follow an import's course: start, staging, review changes, plan, summary, outcome.
// Several may be waiting in one drain, and a later step then sees the signals the earlier ones
// set.
void apply_import_steps(DrainContext& ctx, UiMailbox& m) {
  const auto& s = ctx.app;
  if (auto started = m.import_started.take(); started && notifications_on(s, "import"))
    toast::push(ToastKind::Info, kImportStarted, *started);

  // A new staging starts a fresh review: the edits of an earlier one are dropped, and only
  // the online look-up choice is taken from the staged plan.
  if (auto staged = m.staged_import.take()) {
    // A file read now: a failure told of an earlier one is over, and an earlier import's
    // Open review would open this one.
    toast::withdraw(kImportFailed);
    toast::withdraw(kImportComplete);
    toast::withdraw(kImportWarned);
    // Starts from default decisions. A staging without a plan, such as one that could not be
    // planned, keeps the default look-up choice as well.
    core::import::ImportDecisions fresh;
    if (staged->plan) fresh.lookup_online = staged->plan->decisions.lookup_online;
    s.flows.decisions.set(std::move(fresh));
    // The session number goes up with each staging, so two stagings in a row can be told apart
    // even when their contents are equal.
    s.flows.review_session.set(s.flows.review_session.get_untracked() + 1);
    s.flows.review_message.set(std::nullopt);
    s.flows.show_last_import.set(false);
    s.flows.review_loading.set(false);
    // The row count and readiness are read here because the staged import is moved into its signal
    // below. Without a plan they are 0 and false.
    const size_t rows = staged->plan ? staged->plan->rows.size() : 0;
    const bool ready = staged->plan && staged->plan->ready;
    log::debug(kMailboxLogTarget, "staged an import; opening the review page",
               {{"rows", std::to_string(rows)}, {"can_commit", ready ? "true" : "false"}});
    s.flows.staged_import.set(std::move(*staged));
    s.flows.commit_running.set(false);
    switch_view(s.nav, state::View::ImportReview);
  }

  // The update holds either a text or a new staging. A text leaves the staged import and the
  // commit flag alone; a new staging clears the message, replaces the import and ends the commit.
  // The decisions stay, unlike when a file is staged above.
  if (auto update = m.review_update.take()) {
    if (auto* message = std::get_if<std::string>(&*update)) {
      s.flows.review_message.set(std::move(*message));
    } else {
      s.flows.review_message.set(std::nullopt);
      s.flows.staged_import.set(std::move(std::get<state::StagedImport>(*update)));
      s.flows.commit_running.set(false);
    }
  }

  // Comes after the review update, so when both arrive together this message is the one left
  // standing, and the commit is marked as ended.
  if (auto message = m.review_message.take()) {
    s.flows.review_message.set(std::move(*message));
    s.flows.commit_running.set(false);
  }

  // Only the newest derivation's plan is shown; one overtaken by a later edit is dropped.
  if (auto derived = m.review_plan.take();
      derived && derived->generation == s.flows.review_plan_generation.get_untracked())
    s.flows.review_plan.set(std::move(derived->plan));

  // The first import committed since the window opened shows its rows on Holdings; later
  // ones return to the page they started from.
  if (auto summary = m.import_summary.take()) {
    // Has to be read before the new summary is set below, since from then on a summary is always
    // present and the first import would look like a later one.
    const bool earlier =
        s.flows.import_summary.with_untracked([](const auto& last) { return last.has_value(); });
    // The return page is stored in the staged import, which is cleared a few steps down, so it is
    // copied out first.
    auto back = s.flows.staged_import.with_untracked(
        [](const auto& staged) { return staged ? staged->return_view : std::nullopt; });
    // The counter adds up over imports: with 2 accounts added so far and 3 created now it becomes
    // 5. An import that creates none does not notify its readers.
    if (const uint64_t created = summary->summary.accounts_created; created != 0)
      s.flows.accounts_added.set(s.flows.accounts_added.get_untracked() + static_cast<uint32_t>(created));
    s.flows.import_summary.set(std::move(*summary));
    s.flows.staged_import.set(std::nullopt);
    s.flows.commit_running.set(false);
    // The first import goes to Holdings even when a return page is known. A later one uses that
    // page, or Holdings when the staged import named none.
    switch_view(s.nav, earlier ? back.value_or(state::View::Holdings) : state::View::Holdings);
  }

  // Handled after the summary, so when both arrive in one drain the completion toast already finds
  // the summary it is to open.
  if (auto outcome = m.import_outcome.take()) {
    std::visit(Overloaded{
                   // The staged import and the decisions stay, so the user can commit again.
                   [&](state::ImportFailed& f) {
                     toast::withdraw(kImportStarted);
                     s.flows.commit_running.set(false);
                     toast::push(ToastKind::Error, kImportFailed, f.message);
                   },
                   [&](state::ImportCompleted& c) {
                     toast::withdraw(kImportStarted);
                     toast::withdraw(kImportFailed);
                     // Leaves only this lambda. The two stale toasts are withdrawn before it, so
                     // they go away even with import notifications turned off.
                     if (!notifications_on(s, "import")) return;
                     // Open review needs a summary to show; without one the toast carries no
                     // action.
                     const ToastAction action =
                         s.flows.import_summary.get_untracked() ? ToastAction::OpenReview : ToastAction::None;
                     if (c.warnings)
                       toast::push(ToastKind::Warning, kImportWarned, c.summary + ". " + *c.warnings, action);
                     else
                       toast::push(ToastKind::Success, kImportComplete, c.summary, action);
                   },
               },
               *outcome);
  }
}

// Each import message reaches the review in one step: its effects run once it is applied
// whole, so the plan is never derived from a new staging with the old decisions.
void apply_import(DrainContext& ctx, UiMailbox& m) {
  // The toasts and view switches inside run at once, but effects on the changed signals wait until
  // the whole step is done.
  reactive::batch([&] { apply_import_steps(ctx, m); });
}

void apply_accounts(DrainContext& ctx, UiMailbox& m) {
  const auto& s = ctx.app;
  // Success clears the form's error, pending state and request and selects the new account.
  // Failure ends the pending state but leaves the request, so the form stays open with the reason
  // in it.
  if (auto created = m.account_created.take()) {
    if (*created) {
      s.flows.account_form_error.set(std::nullopt);
      s.flows.account_form_pending.set(std::nullopt);
      s.flows.account_form_request.set(std::nullopt);  // the form closes
      s.flows.selected_account.set(std::move(created->value()));
      s.flows.accounts_added.set(s.flows.accounts_added.get_untracked() + 1);
    } else {
      s.flows.account_form_pending.set(std::nullopt);
      s.flows.account_form_error.set(created->error().message);
      toast::push(ToastKind::Error, "Could not create the account", created->error().message);
    }
  }
  // A tracking switch's word: its dialog closed on the choice, so the toast is where it is
  // said; the new-account form's error line is that form's own.
  if (auto update = m.account_update.take()) {
    if (*update)
      toast::push(ToastKind::Success, "Accounts", update->value());
    else
      toast::push(ToastKind::Error, "Accounts", update->error().message);
  }
  // Takes the whole list and leaves an empty one behind, so no notice is handled twice.
  if (auto notices = std::exchange(m.account_write_notices, {}); !notices.empty()) {
    // The draft follows its own ticket's word: a stored name leaves it, a refused one keeps
    // the typed text with the reason for the editor.
    if (auto draft = s.flows.account_display_draft.get_untracked()) {
      // The notices are worked into a local copy of the draft, which is set once at the end, and
      // only when a notice carried its ticket.
      bool changed = false;
      bool quit = false;  // a quit waited for this name
      for (const state::WriteNotice& n : notices) {
        // Once a stored name has reset the draft, the remaining notices are skipped. With ticket 7
        // in the draft, notices for 6, 7 (held) and 7 (stored) skip the first, mark the draft
        // held, then drop it.
        if (!draft || n.ticket != draft->ticket) continue;
        changed = true;
        if (n.stage == state::WriteNotice::Stage::Stored) {
          // Read before the draft is reset, as the wish to quit is kept in the draft itself.
          quit = draft->quit_asked;
          draft.reset();
        } else if (n.stage == state::WriteNotice::Stage::Held) {
          draft->held = true;
        } else {
          draft->held = false;
          draft->refusal = n.text;
        }
      }
      if (changed) s.flows.account_display_draft.set(std::move(draft));
      // The quit comes after the draft's signal is set, so the window action finds the draft
      // already gone. A held or refused name never starts it.
      if (const auto& act = s.shared->callbacks.pages.window_action; quit && act && *act)
        (*act)(state::WindowAction::Quit);
    }
    s.flows.account_write_notices.set(std::move(notices));
  }
  // The exchange stands first, so the flag is cleared even when the window is offline; the request
  // is not kept for later.
  if (std::exchange(m.refresh_after_import, false) && !offline(s)) run_refresh(s);
}

void apply_self_update(DrainContext& ctx, UiMailbox& m) {
  const auto& s = ctx.app;
  if (auto release = m.update_available.take()) {
    if (release->notify)
      toast::push(ToastKind::Info, "Vek " + release->version + " is available",
                  "Click to open Settings > About and install it.", ToastAction::OpenUpdate);
    // The version and outcome are read before the release is moved into its signal on the next
    // step.
    s.status.release_status.set(state::ReleaseStatus{release->outcome});
    s.flows.release_details.set(std::move(*release));
    s.flows.update_checking.set(false);
    s.flows.update_check_message.set(std::nullopt);
  }
  if (auto progress = m.update_state.take()) {
    s.status.update_flow_state.set(static_cast<uint8_t>(progress->phase));
    s.flows.update_progress.set(std::move(*progress));
  }
  // Applied after the release above, so if both are waiting, the message replaces the cleared one.
  if (auto message = m.update_check_message.take()) {
    s.flows.update_checking.set(false);
    s.flows.update_check_message.set(std::move(*message));
  }
  if (auto notice = m.connection_notice.take()) s.status.connection_notice.set(std::move(*notice));
  if (auto user = m.brokerage_user.take()) s.flows.brokerage_user.set(std::move(*user));
}

// Both a missing update and one that holds something other than text give nothing. Callers that
// must tell the two apart test the update itself first.
std::optional<std::string> notice_text(const std::optional<state::NoticeUpdate>& update) {
  if (!update) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*update)) return *text;
  return std::nullopt;
}
}  // namespace

bool notifications_on(const state::AppState& s, std::string_view kind) {
  return s.prefs.config.with_untracked(
      [&](const auto& config) { return toast::notification_enabled(config, kind); });
}

std::string maintenance_message(const state::MaintenanceResult& result) {
  return std::visit(
      Overloaded{
          [](const state::Compacted& c) {
            // The sizes are unsigned, so a file that grew would wrap round to a huge number; it
            // counts as 0 reclaimed. From 500 to 300 bytes gives 200, from 300 to 500 gives 0.
            const uint64_t reclaimed = c.size_before > c.size_after ? c.size_before - c.size_after : 0;
            char seconds[32];
            // One decimal is kept: 2.34 seconds reads "2.3s".
            std::snprintf(seconds, sizeof seconds, "%.1f", c.seconds);
            return "Compacted database: " + data::text::human_bytes(c.size_before) + " to " +
                   data::text::human_bytes(c.size_after) + " (" + data::text::human_bytes(reclaimed) +
                   " reclaimed, " + seconds + "s)";
          },
          [](const state::Pruned& p) {
            return "Pruned " + std::to_string(p.prices) + " price rows, " + std::to_string(p.quotes) +
                   " live quotes, " + std::to_string(p.intraday_bars) + " intraday bars";
          },
          [](const state::MaintenanceFailed& f) { return "Action failed: " + f.message; },
      },
      result);
}

std::string data_reset_message(const state::DataResetReport& report) {
  std::string message = "All user data deleted (" + std::to_string(report.rows_deleted) + " rows, " +
                        std::to_string(report.keychain_removed) + " keychain entries)";
  // The brokerage part only adds a sentence to the message; with no user to delete, the text ends
  // after the counts.
  switch (report.brokerage) {
    case state::BrokerageDelete::Failed:
      message +=
          " SnapTrade server-side delete failed; Vek retries it in the background, and relinking registers a "
          "fresh user.";
      break;
    case state::BrokerageDelete::Deleted: message += " SnapTrade user deleted server-side."; break;
    case state::BrokerageDelete::NoUser: break;
  }
  return message;
}

void apply_refresh_and_connection(DrainContext& ctx, bool prices_refreshing, std::optional<bool> sync_flag,
                                  uint8_t online) {
  const auto& s = ctx.app;
  reactive::set_if_changed(s.status.prices_refreshing, prices_refreshing);
  // Only a refresh the user asked for ends with a toast; a request made while one runs
  // survives until that one ends.
  if (ctx.prices_refreshing_seen && !prices_refreshing && ctx.refresh_requested &&
      ctx.refresh_requested->exchange(false) && notifications_on(s, "price_refresh"))
    toast::push(ToastKind::Success, "Prices updated");
  // Stored after the test above, which needs the previous value: a refresh counts as ended only
  // when the last call saw it running and this one does not.
  ctx.prices_refreshing_seen = prices_refreshing;

  if (sync_flag) s.portfolio.sync_flag.set(sync_flag);

  // The state shown so far decides which notice fits. Equal states skip the block, so a poll that
  // repeats the same state says nothing again.
  const uint8_t shown = s.status.network_state.get_untracked();
  if (shown != online) {
    // Losing a network the window had is worth the episode's one notice; starting without
    // one, the status bar says it.
    if (shown == kOnline && online == kOffline)
      toast::report_offline(stored_quotes_date(s), data::local_today());
    else if (online == kOffline)
      toast::note_offline();
    else if (shown == kOffline && online == kOnline)
      toast::report_online(true);
    // Set after the notices, which compare against the old state.
    s.status.network_state.set(online);
  }
}

void apply_flow_results(DrainContext& ctx, UiMailbox& m) {
  const auto& s = ctx.app;

  if (auto stats = m.storage_stats.take()) {
    s.flows.storage_stats.set(std::make_shared<const state::StorageStats>(std::move(*stats)));
    s.flows.maintenance_running.set(false);
  }
  if (auto report = m.usage_report.take()) {
    s.flows.usage_report.set(std::move(*report));
    s.flows.maintenance_running.set(false);
  }
  // Only a failure ends the running flag here. After a success it stays up until storage stats or
  // a usage report arrives, and those two are taken above.
  if (auto result = m.maintenance_result.take()) {
    s.flows.maintenance_outcome.set(*result);
    std::string message = maintenance_message(*result);
    s.flows.maintenance_message.set(message);
    if (std::holds_alternative<state::MaintenanceFailed>(*result)) {
      s.flows.maintenance_running.set(false);
      toast::push(ToastKind::Error, "Maintenance failed", message);
    } else {
      activity::log_activity(ActivityKind::Ui, false, message);
    }
  }

  if (auto demo = m.demo_result.take()) {
    s.portfolio.demo_loading.set(false);
    if (!*demo) {
      toast::push(ToastKind::Error, "Could not load the demo", demo->error().message);
    } else {
      s.portfolio.demo.set(true);
      toast::push(ToastKind::Success, "Demo portfolio loaded", demo->value());
    }
  }

  // Placed before the import and account steps, since clearing the portfolio also clears the
  // selected account: an account created in the same drain is selected afterwards and keeps its
  // selection.
  if (auto reset = m.data_reset.take()) {
    // The window now shows an empty portfolio, whatever the last snapshot held.
    m.snapshot.forget_shown();
    apply_data_reset(ctx, std::move(*reset));
  }
  apply_import(ctx, m);
  apply_accounts(ctx, m);

  if (auto workspace = m.workspace_import.take()) {
    if (ctx.open_workspace) ctx.open_workspace(s, std::move(*workspace));
    if (notifications_on(s, "import"))
      toast::push(ToastKind::Success, "Workspace imported", "Opened as the active chart tab.");
  }
  apply_self_update(ctx, m);
}

void apply_sync_results(DrainContext& ctx, SyncMailbox& m) {
  const auto& s = ctx.app;
  // Comes before the link result, so a failure that arrives in the same drain as a new start sets
  // the error after it was cleared, and stays visible.
  if (auto linking = m.linking.take()) {
    // A new link starts without the last one's failure.
    if (*linking) s.flows.link_error.set(std::nullopt);
    s.flows.linking.set(*linking);
  }
  if (auto status = m.link_status.take()) s.flows.link_status.set(std::move(*status));
  // The user flag and the imported text matter only to a link result taken in this same call; they
  // are used up here whether or not one is waiting.
  const bool link_user_initiated = std::exchange(m.link_user_initiated, false);
  // The slot holds an optional text, so taking it gives one optional inside another. An empty slot
  // and a stored "no text" both become no text.
  const std::optional<std::string> imported = m.imported_summary.take().value_or(std::nullopt);

  // Remembers that the connection toast already spoke of fetching prices, so the refresh at the
  // end does not announce it a second time.
  bool connected_toast = false;
  if (auto result = m.link_result.take()) {
    if (*result) {
      if (link_user_initiated && notifications_on(s, "account_sync")) {
        toast::push(ToastKind::Success, "Account connected",
                    imported ? "Imported " + *imported + ". Fetching the latest prices now."
                             : std::string("Fetching the latest prices now."));
        connected_toast = true;
      }
    } else {
      toast::push(ToastKind::Error, "Account link failed", result->error().message);
      s.flows.link_error.set(result->error().message);
    }
    // The result is moved last, after its error text has been copied to the toast and the link
    // error.
    s.flows.brokerage_result.set(std::move(*result));
  }

  if (auto accounts = m.linked_accounts.take()) s.flows.linked_accounts.set(std::move(*accounts));
  // The same list again builds nothing anew: the accounts list keeps its rows, and with them
  // the focus a person tabbed to a row's button.
  if (auto rows = m.account_list.take();
      rows && s.flows.account_list_rows.with_untracked([&](const auto& shown) { return shown != *rows; }))
    s.flows.account_list_rows.set(std::move(*rows));
  if (auto syncing = m.syncing.take()) s.flows.syncing.set(*syncing);
  const auto sync_summary = m.sync_summary.take().value_or(std::nullopt);
  const auto reconnect = m.reconnect_notice.take();
  // An empty slot leaves the shown notice alone, while an update without text clears it.
  if (reconnect) s.flows.reconnect_notice.set(notice_text(reconnect));
  if (auto statuses = m.connection_statuses.take()) s.flows.connection_statuses.set(std::move(*statuses));
  if (auto details = m.sync_details.take()) s.flows.sync_details.set(std::move(*details));
  const auto missing = notice_text(m.missing_transactions_notice.take());
  const bool sync_user_initiated = std::exchange(m.sync_user_initiated, false);

  if (auto result = m.sync_result.take()) {
    if (*result) {
      if (sync_user_initiated && notifications_on(s, "account_sync")) {
        // One toast at most, the most pressing first: a needed reconnection, then missing
        // transactions, then plain success. A sync the user did not start ends without one unless
        // it failed.
        if (auto text = notice_text(reconnect))
          toast::push(ToastKind::Warning, "Synced, but needs reconnecting", *text);
        else if (missing)
          toast::push(ToastKind::Warning, "Synced, some transactions missing", *missing);
        else
          toast::push(ToastKind::Success, "Accounts synced", sync_summary);
      }
    } else {
      toast::push(ToastKind::Error, "Account sync failed", result->error().message);
    }
    s.flows.brokerage_result.set(std::move(*result));
  }

  // A time that is absent or cannot be parsed leaves the shown text empty, while the raw value is
  // stored as it came.
  if (auto synced = m.last_synced_at.take()) {
    std::string shown;
    if (*synced) {
      if (auto at = core::parse_rfc3339(**synced)) {
        const auto wall = std::chrono::time_point_cast<std::chrono::system_clock::duration>(at.value());
        shown = local_time_format(wall, "%Y-%m-%d %H:%M");
      }
    }
    s.flows.last_synced_raw.set(std::move(*synced));
    s.flows.last_synced_text.set(std::move(shown));
  }

  if (auto attempt = m.sync_attempt.take()) s.flows.brokerage_attempt.set(std::move(*attempt));
  if (auto rows = m.transaction_sync_rows.take()) s.flows.transaction_sync_rows.set(std::move(*rows));

  // The flag is cleared even when no refresh callback is set, and then neither the toast nor the
  // refresh follows.
  const bool refresh = std::exchange(m.refresh_prices, false);
  if (refresh && s.shared->callbacks.price_sync.refresh_prices &&
      *s.shared->callbacks.price_sync.refresh_prices) {
    if (!connected_toast && !offline(s))
      toast::push(ToastKind::Info, "Updating prices",
                  "Holdings synced. Keep Vek open while the latest prices load.");
    // Runs offline too; being offline only holds back the toast.
    run_refresh(s);
  }
}

}  // namespace vek::app::window
