/*
 * Drives the window's mailbox from the posting side and checks what comes out on the signal side.
 * Most tests fill the mailbox through the fixture, call drain once for each simulated wake, and
 * then read signals untracked, a recorder's list of writes, or the toasts taken from a store that
 * outlives a single test. Bridge tests instead run the bridge on its own thread and take the
 * posted mailbox once for each wake they count. The remaining tests cover the packed series types,
 * label texts and the busy ticker, with a manual clock where the passing of time matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <thread>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/indicator_cache.h"
#include "app/logic/pages/chart/pane_body.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/services/workers/snapshot/build_report.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/mailbox/flow_notices.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/notes_reads.h"
#include "app/logic/window/state/snapshot_digest.h"
#include "data/clock.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using toast::ToastKind;

// Names each watched signal as it is written, after the first (installing) run.
struct Recorder {
  // Holds one name for each effect run after the installing one, in the order the effects ran. A
  // name repeats when its signal is written again, so the raw list answers how often and
  // first_writes answers in which order. A test with several phases clears the list or remembers
  // its length before the phase it wants to judge.
  std::vector<std::string> writes;

  // The effect belongs to the scope that is current at the call, which is why callers wrap this in
  // in_scope or scope.run. It captures `this`, so a watched signal must not be written once the
  // Recorder has gone out of scope.
  template <class T>
  void watch(const state::Signal<T>& signal, std::string name) {
    // A shared flag rather than a captured bool: the lambda below is not mutable, so it could not
    // change a bool of its own, but it can change what the pointer points to. The first run finds
    // true, swaps in false and returns without recording; later runs find false and record the
    // name.
    auto first = std::make_shared<bool>(true);
    reactive::create_effect([this, signal, name, first] {
      signal.track();
      if (std::exchange(*first, false)) return;
      writes.push_back(name);
    });
  }
  // Each name once, where it was first written.
  std::vector<std::string> first_writes() const {
    // Keeps the first place of each name, so writes of a, b, a give a, b. The search through the
    // output is linear for each entry, which is fine for the few dozen names a test watches.
    std::vector<std::string> out;
    for (const auto& w : writes)
      if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    return out;
  }
  // A name that was never watched also counts 0, so a zero says something only when the signal was
  // watched under exactly this name.
  size_t count(std::string_view name) const { return std::count(writes.begin(), writes.end(), name); }
};

// Sets up one window without a toolkit: an empty app state, a mailbox inside the drain context, a
// manual clock and a scope that owns the reactive parts. A test changes hooks on `ctx` before it
// drains; whatever is left unset keeps the context's default.
struct DrainFixture : ::testing::Test {
  void SetUp() override {
    // Set before the app state is created below, so that the temporary home is already in place if
    // building the state looks for a config directory.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    // Created inside the child scope, so the state's signals belong to it and end with the dispose
    // in TearDown instead of living on in the root scope through the tests that follow.
    s = scope.run([] { return state::AppState::create_empty(); });
    // The drain works on this copy while the tests read through `s`. That works because copies of
    // the state refer to the same signals; a member held by value would have to be set on both.
    ctx.app = s;
    ctx.clock = clock;
    ctx.refresh_requested = std::make_shared<std::atomic<bool>>(false);
    // Stands in for the real price refresh and counts the calls. The closure captures the fixture,
    // so it must not be called after the fixture is gone.
    s.shared->callbacks.price_sync.refresh_prices =
        std::make_shared<const std::function<void()>>([this] { ++refreshes; });
    // Toasts are kept outside the fixture, so leftovers of an earlier test are thrown away here;
    // otherwise the first check of the shown toasts could count them.
    testing::drain_toasts();
  }
  void TearDown() override { scope.dispose(); }

  template <class F>
  void post(F&& f) {
    // The closure gets the mailbox itself and may fill several fields in one go, which makes them
    // arrive in the same drain. Two calls before one drain work just as well, and tests use that
    // to see how a field treats a second value.
    ctx.mailbox.write(std::forward<F>(f));
  }
  template <class F>
  void post_sync(F&& f) {
    // Account linking and syncing have a mailbox of their own, with its own lock. One call to
    // drain empties both, so a test can mix post and post_sync before it.
    ctx.mailbox.write_sync(std::forward<F>(f));
  }
  void drain() {
    // One call is one wake of the window. It runs inside the fixture's scope so that anything
    // reactive created while a field is applied is owned by that scope and disposed with it.
    scope.run([&] { window::drain_ui_mailbox(ctx); });
  }
  template <class F>
  void in_scope(F&& f) {
    scope.run(std::forward<F>(f));
  }
  // Replaces the whole set of config layers with one user layer, so a switch set by an earlier
  // call does not carry over. The ASSERT returns from this helper alone: a text that does not
  // parse marks the test as failed and leaves the previous config in place while the test goes on.
  void set_config(std::string_view toml) {
    auto table = core::config::parse_toml(toml);
    ASSERT_TRUE(table.ok()) << toml;
    core::config::LayeredConfig layers;
    layers.user = table.value();
    s.prefs.config.set(layers);
  }

  testing::TempHome home;
  // A fixed start, 20000 hours or 833 days and 8 hours after the clock's epoch, keeps time texts
  // the same from run to run. Time moves when a test calls advance and at no other moment.
  std::shared_ptr<data::ManualClock> clock =
      std::make_shared<data::ManualClock>(std::chrono::system_clock::time_point{} + 20000h);
  reactive::Scope scope;
  state::AppState s;
  window::DrainContext ctx;
  int refreshes = 0;
};

// The benchmark symbol serves as a name tag: reading it back from the shown snapshot tells which
// of several posted snapshots was applied. No digests are set here, so such a snapshot is not
// recognised as a repeat of the one shown.
state::PortfolioSnapshot snapshot_named(std::string benchmark) {
  state::PortfolioSnapshot snap;
  snap.benchmark_symbol = std::move(benchmark);
  return snap;
}

// The entry gets its sequence and its time text when it is made, not when it is drained. Tests
// keep the sequence to address a later update, and compare the time text to see whether an update
// refreshed it.
activity::ActivityEntry entry(const data::Clock& clock, std::string message) {
  return activity::activity_entry(activity::ActivityKind::Fetch, std::move(message), clock);
}

// ------------------------------------------------------------------------ drain order

TEST_F(DrainFixture, OneRunAppliesEveryFieldInTheMailboxOrder) {
  // The expected order is taken from the table of watched signals, so the table is the
  // specification. Moving a field in the drain means moving its row here as well, and a new field
  // needs both a row in the right place and a post further down.
  Recorder rec;
  // Finished work is a list of closures and has no signal of its own. The closure posted below
  // sets this one, which makes the moment the drain runs it visible to the recorder like any other
  // write.
  const auto answered = scope.run([] { return reactive::create_signal(0); });
  // Pairs a mailbox field's name with a closure that watches a signal the drain writes for it. The
  // signal is often named differently: update_state shows up in update_progress, and
  // account_created in selected_account. The posted values must therefore really cause a write, or
  // the name would be missing from the result.
  const std::vector<std::pair<std::string, std::function<void()>>> watched = {
      {"snapshot", [&] { rec.watch(s.portfolio.portfolio_snapshot, "snapshot"); }},
      {"overview_widgets", [&] { rec.watch(s.layout.overview_layout, "overview_widgets"); }},
      {"notes", [&] { rec.watch(s.subject.notes, "notes"); }},
      {"last_sync_label", [&] { rec.watch(s.status.last_sync_label, "last_sync_label"); }},
      {"last_sync_at", [&] { rec.watch(s.status.last_sync_at, "last_sync_at"); }},
      {"activity", [&] { rec.watch(s.status.activity, "activity"); }},
      {"tick", [&] { rec.watch(s.history.tick, "tick"); }},
      {"history_loading", [&] { rec.watch(s.history.loading, "history_loading"); }},
      {"prices_refreshing", [&] { rec.watch(s.status.prices_refreshing, "prices_refreshing"); }},
      {"sync_flag", [&] { rec.watch(s.portfolio.sync_flag, "sync_flag"); }},
      {"online", [&] { rec.watch(s.status.network_state, "online"); }},
      {"history_notice", [&] { rec.watch(s.history.notice, "history_notice"); }},
      {"series", [&] { rec.watch(s.history.series, "series"); }},
      {"unavailable", [&] { rec.watch(s.history.unavailable, "unavailable"); }},
      {"history_starts", [&] { rec.watch(s.history.first_dates, "history_starts"); }},
      {"startup_state", [&] { rec.watch(s.status.startup_state, "startup_state"); }},
      {"startup_ms", [&] { rec.watch(s.status.startup_time_line, "startup_ms"); }},
      {"position_detail_a", [&] { rec.watch(s.loaded.position_detail, "position_detail_a"); }},
      {"transactions_page", [&] { rec.watch(s.loaded.transactions_page, "transactions_page"); }},
      {"security_research", [&] { rec.watch(s.loaded.security_research, "security_research"); }},
      {"position_detail_b", [&] { rec.watch(s.loaded.position_detail_all, "position_detail_b"); }},
      {"tag_insights", [&] { rec.watch(s.loaded.tag_insights, "tag_insights"); }},
      {"market_events", [&] { rec.watch(s.loaded.market_events, "market_events"); }},
      {"market_snapshots", [&] { rec.watch(s.loaded.market_snapshots, "market_snapshots"); }},
      {"fundamentals_filings", [&] { rec.watch(s.loaded.fundamentals_filings, "fundamentals_filings"); }},
      {"storage_stats", [&] { rec.watch(s.flows.storage_stats, "storage_stats"); }},
      {"maintenance_result", [&] { rec.watch(s.flows.maintenance_message, "maintenance_result"); }},
      {"demo_result", [&] { rec.watch(s.portfolio.demo, "demo_result"); }},
      {"staged_import", [&] { rec.watch(s.flows.review_session, "staged_import"); }},
      {"import_summary", [&] { rec.watch(s.flows.import_summary, "import_summary"); }},
      {"account_created", [&] { rec.watch(s.flows.selected_account, "account_created"); }},
      {"update_available", [&] { rec.watch(s.flows.release_details, "update_available"); }},
      {"update_state", [&] { rec.watch(s.flows.update_progress, "update_state"); }},
      {"connection_notice", [&] { rec.watch(s.status.connection_notice, "connection_notice"); }},
      {"finished_work", [&] { rec.watch(answered, "finished_work"); }},
      {"linking", [&] { rec.watch(s.flows.linking, "linking"); }},
      {"linked_accounts", [&] { rec.watch(s.flows.linked_accounts, "linked_accounts"); }},
      {"account_list", [&] { rec.watch(s.flows.account_list_rows, "account_list"); }},
      {"last_synced_at", [&] { rec.watch(s.flows.last_synced_text, "last_synced_at"); }},
  };
  // The closures run inside the scope, since creating an effect needs an owner. Each effect runs
  // once right here, and the recorder leaves that run out, so the list is still empty when posting
  // starts.
  in_scope([&] {
    for (const auto& [name, install] : watched) install();
  });

  // Posted in reverse, so the order seen is the drain's, not the posting's.
  post_sync([&](window::SyncMailbox& m) {
    // These four rows are the last ones in the table although they are posted first, because the
    // drain applies the sync mailbox's fields after those of the UI mailbox.
    m.last_synced_at.put("2026-03-05T14:03:09Z");
    m.account_list.put({state::AccountListRow{.id = "a1"}});
    m.linked_accounts.put({{"a1", "Broker"}});
    m.linking.put(true);
  });
  post([&](window::UiMailbox& m) {
    m.finished_work.push_back([answered] { answered.set(1); });
    m.connection_notice.put("Connection restored");
    m.update_state.put({state::UpdateProgress::Phase::Downloading, {}});
    m.update_available.put({"2.0.0", "notes", false});
    m.account_created.put(std::string("acct-1"));
    m.import_summary.put({"12 transactions"});
    // The return page is Accounts on purpose: the check for Holdings further down could not tell
    // the two apart if the import had been started from Holdings itself.
    m.staged_import.put(state::StagedImport{.return_view = state::View::Accounts});
    m.demo_result.put(std::optional<std::string>());
    m.maintenance_result.put(state::Pruned{1, 2, 3, 4});
    m.storage_stats.put({});
    m.fundamentals_filings = std::vector<state::FundamentalsFilings>{{"AAPL", {}}};
    state::MarketSnapshotEntry snapshot;
    snapshot.symbol = "AAPL";
    m.market_snapshots.push_back(snapshot);
    m.market_events.push_back({"AAPL", {}});
    m.tag_insights.put(state::TagInsights{{{"AAPL", nullptr}}, {}, std::nullopt});
    // Both detail fields carry the same type for the same security but land in different signals:
    // this one in position_detail_all, the one with the account list in position_detail. The drain
    // applies them at separate points, with the transactions page and the research between them.
    m.position_detail_b.put(state::PositionDetail{.security_id = "SEC"});
    m.security_research.put(std::make_shared<const state::SecurityResearch>());
    m.transactions_page.put({1, {}, 0, {}, 0, {}});
    m.position_detail_a.put(
        state::PositionDetail{.security_id = "SEC", .accounts = {{"ACC", "ACC", {}, {}}}});
    m.startup_ms.put(812);
    m.startup_state.put({state::StartupState::Phase::Complete, {}});
    m.history_start_updates.emplace_back("SEC", core::Instant{});
    m.history_unavailable_add.push_back("SEC");
    m.series_points.push_back({window::security_series_key("SEC"), {{1, 2.0}}});
    m.history_notice.put(std::string("Fetching AAPL history"));
    m.online = window::kOnline;
    m.sync_flag.put(true);
    m.prices_refreshing = true;
    m.history_loading_add.push_back("SEC");
    m.tick = 4;
    m.activity.push_back(entry(*clock, "synced"));
    m.last_sync_at.put("2026-03-05T14:03:09+00:00");
    m.last_sync_label = "Last sync: 14:03:09";
    m.notes.put({{core::UserEvent{}}, {"n1"}, {}});
    m.overview_widgets.put({});
    m.snapshot.put(snapshot_named("SPY"));
  });
  drain();

  std::vector<std::string> expected;
  for (const auto& w : watched) expected.push_back(w.first);
  // Compares first writes rather than the raw list, because a signal may be written more than once
  // in a run, for instance when two mailbox fields touch it. What counts is the place where it was
  // first touched.
  EXPECT_EQ(rec.first_writes(), expected);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings)
      << "the window's first commit shows its rows on Holdings";
  testing::drain_toasts();

  // Nothing pending: nothing is written again, so no reader of the window runs for a drain
  // that brought nothing (the status bar reads both the last-sync label and the flag).
  rec.writes.clear();
  drain();
  EXPECT_EQ(rec.writes, std::vector<std::string>{});
  EXPECT_TRUE(testing::drain_toasts().empty());
}

// The accounts list posted again as it stands rebuilds no row (a row's button keeps the
// focus); a changed one is taken in.
TEST_F(DrainFixture, TheSameAccountListAgainIsNoNewList) {
  // Counts writes instead of comparing values: an equal list written again would leave the same
  // value behind, yet it would still run the effects that read the signal and rebuild the rows.
  // The counts after the three drains are 1, 1 and 2.
  Recorder rec;
  in_scope([&] { rec.watch(s.flows.account_list_rows, "account_list"); });
  const std::vector<state::AccountListRow> listed{{.id = "a1", .last_synced = "Never"}, {.id = "a2"}};
  post_sync([&](window::SyncMailbox& m) { m.account_list.put(listed); });
  drain();
  ASSERT_EQ(rec.writes, std::vector<std::string>{"account_list"});
  post_sync([&](window::SyncMailbox& m) { m.account_list.put(listed); });
  drain();
  EXPECT_EQ(rec.writes, std::vector<std::string>{"account_list"}) << "the same list again";
  auto synced = listed;
  synced[0].last_synced = "2026-03-05 14:03";
  post_sync([&](window::SyncMailbox& m) { m.account_list.put(synced); });
  drain();
  EXPECT_EQ(rec.writes, (std::vector<std::string>{"account_list", "account_list"})) << "a sync's new time";
  EXPECT_EQ(s.flows.account_list_rows.get_untracked(), synced);
}

// The stored link error is cleared by one event, a post that says linking has begun. A post with
// linking false in the same drain as the failure does not clear it, nor does a failed sync with
// its own text, nor a link result that reports success.
TEST_F(DrainFixture, AFailedLinkStaysOnTheAccountsPageUntilTheNextLinkStarts) {
  post_sync([](window::SyncMailbox& m) {
    m.linking.put(false);
    m.link_result.put(Err(std::string("denied")));
  });
  drain();
  EXPECT_EQ(s.flows.link_error.get_untracked(), "denied");

  // A failed sync is no link failure; a link that ends well leaves the last failure too.
  post_sync([](window::SyncMailbox& m) { m.sync_result.put(Err(std::string("timeout"))); });
  drain();
  post_sync([](window::SyncMailbox& m) { m.link_result.put(Unit{}); });
  drain();
  EXPECT_EQ(s.flows.link_error.get_untracked(), "denied");

  post_sync([](window::SyncMailbox& m) { m.linking.put(true); });
  drain();
  EXPECT_EQ(s.flows.link_error.get_untracked(), std::nullopt);
  testing::drain_toasts();
}

// A failed creation leaves the form open with its failure; a created account closes it.
TEST_F(DrainFixture, ACreatedAccountClosesTheFormAndAFailureKeepsItOpen) {
  // Puts the form by hand into the state it has while a save is under way: a request that keeps it
  // open and a pending name. A failure clears the pending name and stores the error but leaves the
  // request; a success clears the request and the error and selects the id that came back.
  s.flows.account_form_request.set(state::AccountFormRequest::NewFromAccounts);
  s.flows.account_form_pending.set(std::string("Savings"));
  post([](window::UiMailbox& m) { m.account_created.put(Err(std::string("database is locked"))); });
  drain();
  EXPECT_EQ(s.flows.account_form_request.get_untracked(), state::AccountFormRequest::NewFromAccounts);
  EXPECT_EQ(s.flows.account_form_error.get_untracked(), "database is locked");
  EXPECT_EQ(s.flows.account_form_pending.get_untracked(), std::nullopt) << "Add account is offered again";

  post([](window::UiMailbox& m) { m.account_created.put(std::string("manual-1")); });
  drain();
  EXPECT_EQ(s.flows.account_form_request.get_untracked(), std::nullopt);
  EXPECT_EQ(s.flows.account_form_error.get_untracked(), std::nullopt);
  EXPECT_EQ(s.flows.selected_account.get_untracked(), "manual-1");
  testing::drain_toasts();
}

// A tracking switch another program's hold refused is said in its toast: the new-account form,
// opened after it, showed that refusal as its own, as if an account it never sent had failed.
TEST_F(DrainFixture, ATrackingRefusalIsNotTheNewAccountFormsError) {
  // The same kind of error can arrive through account_update and through account_created, and it
  // must be told apart by the field alone. The form's error stays unset here, while the single
  // error toast shows that the refusal was not swallowed.
  post([](window::UiMailbox& m) {
    m.account_update.put(Err(std::string("Another program held the database (database is locked)")));
  });
  drain();
  EXPECT_EQ(s.flows.account_form_error.get_untracked(), std::nullopt);
  const auto shown = testing::drain_toasts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Error);
}

// A display name handed on lives in the window's draft until its own ticket's word: a wait
// marks it, a refusal keeps the typed text with the reason, a stored word ends it; words on
// other tickets touch nothing. Every word reaches the forms in the order it came.
TEST_F(DrainFixture, TheDisplayDraftFollowsOnlyItsOwnTicketsWord) {
  using Stage = state::WriteNotice::Stage;
  // The last value is the ticket, and it decides which notices concern this draft. The two leading
  // spaces in the name are there to show that a refusal gives back the text exactly as typed, not
  // a trimmed one.
  s.flows.account_display_draft.set(state::AccountDisplayDraft{"acc-1", "  Main broker", 5});
  // Two notices in one post: ticket 4 belongs to some other write and must leave the draft alone,
  // so its refusal text may not appear, while ticket 5 marks the draft as held.
  post([](window::UiMailbox& m) {
    m.account_write_notices.push_back({4, Stage::Refused, "not this one"});
    m.account_write_notices.push_back({5, Stage::Held, {}});
  });
  drain();
  auto draft = s.flows.account_display_draft.get_untracked();
  ASSERT_TRUE(draft);
  EXPECT_TRUE(draft->held);
  EXPECT_EQ(draft->refusal, std::nullopt);
  // Notices are handed on whether or not they match the draft, so both are in the list although
  // one of them changed it.
  EXPECT_EQ(s.flows.account_write_notices.get_untracked().size(), 2u);

  post([](window::UiMailbox& m) {
    m.account_write_notices.push_back({5, Stage::Refused, "held elsewhere"});
  });
  // The same ticket goes from held to refused. The mark for waiting is taken back in the same step
  // that stores the reason, so a draft never ends up both held and refused after this drain.
  drain();
  draft = s.flows.account_display_draft.get_untracked();
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->name_text, "  Main broker") << "the text as typed";
  EXPECT_EQ(draft->refusal, "held elsewhere");
  EXPECT_FALSE(draft->held);

  // A quit waited for this one: stored, the window is asked to quit again.
  std::vector<state::WindowAction> asked;
  s.shared->callbacks.pages.window_action = std::make_shared<const std::function<void(state::WindowAction)>>(
      [&](state::WindowAction a) { asked.push_back(a); });
  state::AccountDisplayDraft waited{"acc-1", "Main", 6};
  // With this mark, a stored notice for ticket 6 has two effects: the draft ends, and the quit
  // that had waited for it is asked for again through the window action hook. The two earlier
  // notices in this test left that hook untouched because no quit was waiting.
  waited.quit_asked = true;
  s.flows.account_display_draft.set(waited);
  post([](window::UiMailbox& m) { m.account_write_notices.push_back({6, Stage::Stored, {}}); });
  drain();
  EXPECT_EQ(s.flows.account_display_draft.get_untracked(), std::nullopt);
  EXPECT_EQ(asked, std::vector<state::WindowAction>{state::WindowAction::Quit});
  testing::drain_toasts();
}

// The onboarding's "Account added" follows every account added: a failed save adds none,
// a saved form one, an import as many as it created.
TEST_F(DrainFixture, AddedAccountsCountTheFormsSavesAndAnImportsNewAccounts) {
  // The running total is 0 after the failed save, 1 after the saved form, still 1 after an import
  // that created no account, and 3 after an import that created two. An import is counted by the
  // number in its summary and not by its message text, which could say anything.
  post([](window::UiMailbox& m) { m.account_created.put(Err(std::string("database is locked"))); });
  drain();
  EXPECT_EQ(s.flows.accounts_added.get_untracked(), 0u);
  post([](window::UiMailbox& m) { m.account_created.put(std::string("manual-1")); });
  drain();
  EXPECT_EQ(s.flows.accounts_added.get_untracked(), 1u);
  post([](window::UiMailbox& m) {
    state::ImportSummary none{"4 transactions"};
    m.import_summary.put(std::move(none));
  });
  drain();
  EXPECT_EQ(s.flows.accounts_added.get_untracked(), 1u);
  post([](window::UiMailbox& m) {
    state::ImportSummary two{"2 new accounts"};
    two.summary.accounts_created = 2;
    m.import_summary.put(std::move(two));
  });
  drain();
  EXPECT_EQ(s.flows.accounts_added.get_untracked(), 3u);
  testing::drain_toasts();
}

// The slot for a snapshot holds one value, so a second put before the drain takes the place of the
// first. The count of exactly one write matters as much as the final value: it shows that the
// older snapshot was not on screen even for a moment.
TEST_F(DrainFixture, OnlyTheNewestOfTwoSnapshotsReachesTheWindow) {
  Recorder rec;
  in_scope([&] { rec.watch(s.portfolio.portfolio_snapshot, "snapshot"); });
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("FIRST")); });
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("SECOND")); });
  drain();
  EXPECT_EQ(rec.count("snapshot"), 1u);
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "SECOND");
}

// A build as its builder posts it: with its digests, begun after `tag_writes` writes landed.
state::PortfolioSnapshot built(std::string benchmark, std::optional<uint64_t> tag_writes) {
  // Digests are computed last, when the other fields are in place. A field changed after that
  // point would leave the snapshot with digests that describe its older content, and a comparison
  // with the shown one would go by those.
  state::PortfolioSnapshot snap = snapshot_named(std::move(benchmark));
  snap.tag_writes_stored = tag_writes;
  snap.digests = state::snapshot_digests(snap);
  return snap;
}

// The quote cycle rebuilds every few seconds whether or not anything moved: a build that holds
// what the window shows never reaches it, while one that changed, one begun after a tag write
// landed and one after the window took a later list of notes do. A snapshot made without
// digests always does.
TEST_F(DrainFixture, ABuildHoldingWhatTheWindowShowsIsDroppedWhereItIsPosted) {
  // The trace of this counter is the heart of the test: 1 after the first build, 1 after its
  // repeat, 2 after a later tag write, 2 after a build that returned to what is shown, 3 after a
  // newer list of notes, and 5 after two snapshots without digests.
  int applied = 0;
  // Counts and then applies as usual. The real apply has to stay in the hook, because the next
  // build is compared with what the window took last; a hook that only counted would leave nothing
  // to compare with.
  ctx.apply_snapshot = [&](const state::AppState& app, state::PortfolioSnapshot snap) {
    ++applied;
    window::apply_portfolio_snapshot(app, std::move(snap));
  };
  // Looks into the slot under the mailbox lock without taking the value out. It separates a build
  // that was dropped when it was posted from one that reached the mailbox and was thrown away by
  // the drain.
  const auto pending = [&] {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    return ctx.mailbox.ui->value.snapshot.pending();
  };
  const auto shown = [&] { return s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol; };

  ctx.mailbox.post_snapshot(built("SPY", 3));
  drain();
  ASSERT_EQ(applied, 1);
  ctx.mailbox.post_snapshot(built("SPY", 3));
  EXPECT_FALSE(pending()) << "the same again, dropped by its builder";
  drain();
  EXPECT_EQ(applied, 1);

  // The content is the same and just the number of tag writes differs, 4 instead of 3. That alone
  // must let the build through, since tags shown in the window may have to be replaced by the
  // stored ones.
  ctx.mailbox.post_snapshot(built("SPY", 4));
  drain();
  EXPECT_EQ(applied, 2) << "a tag write landed since: the stored tags come through";

  // The first of these two differs from what is shown and goes into the slot. The second equals
  // what is shown, so it is not applied itself, but it must also remove the waiting one: if it
  // were merely ignored, the older QQQ build would be drained and would stay on screen.
  ctx.mailbox.post_snapshot(built("QQQ", 4));
  ctx.mailbox.post_snapshot(built("SPY", 4));
  drain();
  EXPECT_EQ(applied, 2) << "the newest build holds what the window shows: the one before it is stale";
  EXPECT_EQ(shown(), "SPY");

  post([](window::UiMailbox& m) { m.notes.put({{}, {}, {}, state::stamp_notes_read()}); });
  drain();
  ctx.mailbox.post_snapshot(built("SPY", 4));
  drain();
  EXPECT_EQ(applied, 3) << "the window shows a later list of notes than the build it took";

  // These go through the plain slot instead of post_snapshot and have no digests, so nothing marks
  // the second as a repeat of the first. Both are applied, which takes the count from 3 to 5.
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("SPY")); });
  drain();
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("SPY")); });
  drain();
  EXPECT_EQ(applied, 5) << "without digests";
}

// A base-currency change and its Undo each start a build; the builds run side by side and may
// land in either order, pending or already drained.
TEST_F(DrainFixture, ASnapshotBuiltInABaseCurrencyTheWindowLeftNeverReachesIt) {
  using core::Currency;
  // The name tells the snapshots apart and the currency decides whether they may be shown, so the
  // two are set independently: a late build can be recognised even where its base equals that of
  // an earlier one.
  const auto in = [](Currency base, std::string name) {
    state::PortfolioSnapshot snap = snapshot_named(std::move(name));
    snap.base_currency = base;
    return snap;
  };
  const auto shown = [&] { return s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol; };

  post([&](window::UiMailbox& m) { m.snapshot.put(in(Currency::EUR, "start")); });
  drain();
  EXPECT_EQ(shown(), "start") << "before any change, the start's own base is taken";

  // From here on the mailbox knows which base the window has moved to. Before this call it has
  // none to go by, which is why the snapshot in EUR above was taken.
  ctx.mailbox.follow_base(Currency::PHP);
  post([&](window::UiMailbox& m) { m.snapshot.put(in(Currency::PHP, "php")); });
  post([&](window::UiMailbox& m) { m.snapshot.put(in(Currency::EUR, "late eur")); });
  drain();
  EXPECT_EQ(shown(), "php") << "a late build in the base left does not replace the new one";

  // The Undo comes while the change's own build is posted and not yet drained.
  post([&](window::UiMailbox& m) { m.snapshot.put(in(Currency::PHP, "php again")); });
  // The order matters: the build was accepted while PHP was the base, and the base changes while
  // it waits. Checking the base at the time of the put is not enough for this case; the waiting
  // snapshot has to be held against the new base as well.
  ctx.mailbox.follow_base(Currency::EUR);
  drain();
  EXPECT_EQ(shown(), "php") << "the pending build in the base left is not applied";
  post([&](window::UiMailbox& m) { m.snapshot.put(in(Currency::EUR, "undone")); });
  // Posted after the right one and before the drain. In a slot that keeps the latest value, the
  // refused build must not even displace the accepted one, or the drain would find nothing it may
  // show.
  post([&](window::UiMailbox& m) { m.snapshot.put(in(Currency::PHP, "late php")); });
  drain();
  EXPECT_EQ(shown(), "undone");
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().base_currency, Currency::EUR);
}

TEST_F(DrainFixture, MemoryIsReleasedOnceForEachRunThatAppliedASnapshot) {
  // The snapshot handed over to be freed, and what the window shows when it is called: the
  // release comes after the apply, with the one the apply replaced.
  std::vector<std::string> released;
  // Builds its text at the moment of the call, from the replaced snapshot and from the one the
  // window shows by then. A release called before the apply would name the old snapshot on both
  // sides.
  ctx.release_memory = [&](state::PortfolioSnapshot replaced) {
    released.push_back(replaced.benchmark_symbol + " for " +
                       s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol);
  };
  // Read before anything is posted, so the first expected entry does not depend on which benchmark
  // an empty state starts with.
  const std::string before = s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol;
  post([](window::UiMailbox& m) { m.tick = 1; });
  drain();
  EXPECT_TRUE(released.empty()) << "a run without a snapshot";
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("FIRST")); });
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("SECOND")); });
  // Three snapshots are posted in this test but just two releases are expected: FIRST was
  // overtaken in the slot by SECOND and was never shown, so no apply replaced it. The second drain
  // finds no snapshot and must not release again.
  drain();
  drain();
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("THIRD")); });
  drain();
  EXPECT_EQ(released, (std::vector<std::string>{before + " for SECOND", "SECOND for THIRD"}));
}

// The transaction rows a snapshot replaces go with what is freed off the window's thread;
// rows equal to the ones shown stay shown and nothing of theirs is handed over.
TEST_F(DrainFixture, TheTransactionRowsASnapshotReplacesAreFreedWithTheSnapshot) {
  // Builds rows that differ in nothing but their amount. The id comes from the number of rows made
  // so far, so the ids are t0 and t1 in each snapshot, and two calls with the same amounts give
  // equal rows in separate storage.
  const auto with_rows = [](std::string benchmark, std::vector<std::string> amounts) {
    state::PortfolioSnapshot snap = snapshot_named(std::move(benchmark));
    std::vector<state::TransactionRow> rows;
    for (std::string& amount : amounts) {
      state::TransactionRow row;
      row.id = "t" + std::to_string(rows.size());
      row.amount_text = std::move(amount);
      rows.push_back(std::move(row));
    }
    snap.transaction_rows = state::TransactionRows(std::move(rows));
    return snap;
  };
  std::vector<state::TransactionRows> handed;
  // Keeps a handle on the rows that came with the replaced snapshot. That makes it possible to
  // check later for shared storage, which comparing contents could not show.
  ctx.release_memory = [&](state::PortfolioSnapshot replaced) {
    handed.push_back(replaced.transaction_rows);
  };

  post([&](window::UiMailbox& m) { m.snapshot.put(with_rows("FIRST", {"$10.00", "$20.00"})); });
  drain();
  // Holding this list keeps its storage alive through the next apply, so the check for shared
  // storage compares with the very rows that were on screen.
  const state::TransactionRows first = s.portfolio.transaction_rows.get_untracked();
  ASSERT_EQ(first.size(), 2u);

  post([&](window::UiMailbox& m) { m.snapshot.put(with_rows("SECOND", {"€9.00", "€18.00"})); });
  drain();
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_TRUE(handed[1].shares(first)) << "the replaced rows themselves, not a copy";
  EXPECT_EQ(s.portfolio.transaction_rows.get_untracked()[0].amount_text, "€9.00");

  const state::TransactionRows second = s.portfolio.transaction_rows.get_untracked();
  // The rows are equal in content but newly built. The list already shown is kept, so the next
  // release carries no rows, and a reader of the signal still holds the same storage as before.
  post([&](window::UiMailbox& m) { m.snapshot.put(with_rows("THIRD", {"€9.00", "€18.00"})); });
  drain();
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_TRUE(handed[2].empty()) << "equal rows replace nothing";
  EXPECT_TRUE(s.portfolio.transaction_rows.get_untracked().shares(second));
}

// Four steps in order: a start that completes without a snapshot sets a load error, an arriving
// snapshot clears it, a second completion after that leaves it clear, and a failed start sets it
// to its own text even though a portfolio is loaded.
TEST_F(DrainFixture, AStartWithoutThePortfolioShowsItNotLoadedUntilASnapshotArrives) {
  using Phase = state::StartupState::Phase;
  s.portfolio.total_value_text.set("");
  post([](window::UiMailbox& m) { m.startup_state.put({Phase::Complete, {}}); });
  drain();
  ASSERT_TRUE(s.portfolio.portfolio_load_error.get_untracked()) << "no endless loading";
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("SPY")); });
  drain();
  EXPECT_FALSE(s.portfolio.portfolio_load_error.get_untracked()) << "a snapshot is the portfolio loaded";
  post([](window::UiMailbox& m) { m.startup_state.put({Phase::Complete, {}}); });
  drain();
  EXPECT_FALSE(s.portfolio.portfolio_load_error.get_untracked());
  post([](window::UiMailbox& m) { m.startup_state.put({Phase::Failed, "database is locked"}); });
  drain();
  EXPECT_EQ(s.portfolio.portfolio_load_error.get_untracked(),
            std::optional<std::string>("database is locked"));
}

TEST_F(DrainFixture, ASnapshotApplierThatThrowsLeavesTheLaterFieldsForTheNextWake) {
  panic_hook::reset_for_tests();
  bool fail = true;
  // Throws before applying while `fail` is set and does the real work afterwards. The snapshot has
  // been moved into the hook by then, so the throw destroys it, and the next run has nothing left
  // to apply again.
  ctx.apply_snapshot = [&](const state::AppState& app, state::PortfolioSnapshot snap) {
    if (fail) throw std::runtime_error("borrowed twice");
    window::apply_portfolio_snapshot(app, std::move(snap));
  };
  reactive::Trigger wake;
  // This test goes through the installed effect and its trigger instead of calling drain, because
  // what happens to an exception is decided around the drain: it is logged, the tick is given up
  // and the effect stays alive for the next wake.
  in_scope([&] {
    wake = reactive::create_trigger();
    window::install_ui_mailbox_effect(wake, window::make_mailbox_drain(ctx), {clock, nullptr, false});
  });

  vek::log::Capture log;
  // Snapshot first, then activity and history notice: that is also the drain's order. The throw
  // therefore comes before the other two are touched, and they stay in the mailbox as they were
  // posted.
  post([&](window::UiMailbox& m) {
    m.snapshot.put(snapshot_named("LOST"));
    m.activity.push_back(entry(*clock, "kept for the next run"));
    m.history_notice.put(std::string("Fetching AAPL history"));
  });
  wake.notify();
  EXPECT_EQ(log.count("ui bridge effect body panicked; skipping this tick (panic hook has details)"), 1u);
  EXPECT_TRUE(s.status.activity.get_untracked().empty());
  EXPECT_EQ(s.history.notice.get_untracked(), std::nullopt);

  fail = false;
  // Adds one more field and wakes again. The activity entry and the notice seen after this come
  // from the earlier post, which shows that a failed run loses the field it was working on and not
  // the ones behind it.
  post([&](window::UiMailbox& m) { m.tick = 1; });
  wake.notify();
  ASSERT_EQ(s.status.activity.get_untracked().size(), 1u);
  EXPECT_EQ(s.status.activity.get_untracked()[0].message, "kept for the next run");
  EXPECT_EQ(s.history.notice.get_untracked(), "Fetching AAPL history");
  EXPECT_EQ(s.history.tick.get_untracked(), 1u);
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "")
      << "the snapshot taken by the failed run is gone";
  // Still one log line after two wakes, so the second run got through the whole mailbox without
  // another failure.
  EXPECT_EQ(log.count("ui bridge effect body panicked"), 1u);
}

// ------------------------------------------------------------------------ activity posts

TEST_F(DrainFixture, ANewEntryAndItsUpdateInOneRunLeaveOneFailedEntryWithAFreshTime) {
  // Made before the clock moves, so `a.time` keeps the earlier time text for the comparison at the
  // end of the first part.
  auto a = entry(*clock, "Pulling data for AAPL…");
  const uint64_t seq = a.sequence;
  // The entry and its update wait in one list, and the update names the entry by sequence. The
  // drain has to go through the list in order: taken the other way round, the update would find no
  // entry and be dropped, and the entry would stay unfinished.
  post([&](window::UiMailbox& m) {
    m.activity_posts.push_back(a);
    m.activity_posts.push_back(window::ActivityUpdate{"History fetch failed for AAPL: network error: down",
                                                      seq, activity::kFailed, activity::kStateFailed});
  });
  // Just over a minute, so the time text changes whether it shows seconds or stops at minutes. An
  // entry that kept the time of its making would fail the comparison with `a.time`.
  clock->advance(65s);
  drain();
  const auto list = s.status.activity.get_untracked();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].message, "History fetch failed for AAPL: network error: down");
  EXPECT_EQ(list[0].outcome, activity::kFailed);
  EXPECT_EQ(list[0].state, activity::kStateFailed);
  EXPECT_EQ(list[0].time, activity::local_time_text(clock->wall()));
  EXPECT_NE(list[0].time, a.time);

  // Outcome 2 leaves the outcome alone; an update for an unknown sequence is dropped.
  post([&](window::UiMailbox& m) {
    // An update without a message keeps the message, and the special outcome keeps the outcome, so
    // the state is the one thing that changes here. The second update names a sequence nobody has,
    // and the list must stay at one entry instead of gaining a new one.
    m.activity_posts.push_back(window::ActivityUpdate{
        std::nullopt, seq, window::ActivityUpdate::kOutcomeUnchanged, activity::kFinished});
    m.activity_posts.push_back(
        window::ActivityUpdate{"never shown", seq + 1000, activity::kSucceeded, activity::kFinished});
  });
  drain();
  const auto after = s.status.activity.get_untracked();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].outcome, activity::kFailed);
  EXPECT_EQ(after[0].state, activity::kFinished);
  EXPECT_EQ(after[0].message, "History fetch failed for AAPL: network error: down");
}

TEST_F(DrainFixture, TheActivityLogKeepsTheLastFifty) {
  // Remembers the sequences by creation order, which differs from the order in the log, so that an
  // entry that has dropped out can still be addressed at the end.
  std::vector<uint64_t> sequences;
  post([&](window::UiMailbox& m) {
    for (int i = 0; i < 60; ++i) {
      // Odd numbers go into the activity list and even ones into the posts. The drain appends the
      // 30 odd ones first and then the 30 even ones: 1, 3 up to 59, then 0, 2 up to 58. Keeping
      // the last fifty removes 1, 3 up to 19, so the log starts at 21 and ends at 58.
      auto e = entry(*clock, "entry " + std::to_string(i));
      sequences.push_back(e.sequence);
      if (i % 2)
        m.activity.push_back(std::move(e));
      else
        m.activity_posts.push_back(std::move(e));
    }
  });
  drain();
  auto list = s.status.activity.get_untracked();
  ASSERT_EQ(list.size(), 50u);
  EXPECT_EQ(list.back().message, "entry 58") << "activity entries come before the posts of the same run";

  // An update of an entry that has been rotated out changes nothing.
  post([&](window::UiMailbox& m) {
    // Entry 1 is among the ten that were removed. Its update must not bring it back or change an
    // entry that moved into its place, so the log is compared as a whole with the copy taken
    // before.
    m.activity_posts.push_back(window::ActivityUpdate{"late", sequences[1], 1, 3});
  });
  drain();
  EXPECT_EQ(s.status.activity.get_untracked(), list);
}

// ------------------------------------------------------------------------ page results and series

TEST_F(DrainFixture, AnOlderTransactionsPageIsDroppedButStillEndsTheLoading) {
  // The first number of a page is its sequence and the third its total. Sequence 5 is shown;
  // sequence 3 arrives later and is dropped, but it still ends the loading mark; sequence 5 again
  // replaces the page, so the rule is to refuse what is older and not what is equal.
  post([](window::UiMailbox& m) { m.transactions_page.put({5, {}, 50, {}, 0, {}}); });
  drain();
  s.loaded.transactions_loading.set(true);
  post([](window::UiMailbox& m) { m.transactions_page.put({3, {}, 30, {}, 0, {}}); });
  drain();
  EXPECT_EQ(s.loaded.transactions_page.get_untracked()->total, 50u);
  EXPECT_FALSE(s.loaded.transactions_loading.get_untracked());
  post([](window::UiMailbox& m) { m.transactions_page.put({5, {}, 55, {}, 0, {}}); });
  drain();
  EXPECT_EQ(s.loaded.transactions_page.get_untracked()->total, 55u) << "the same sequence replaces";
}

TEST_F(DrainFixture, AnOlderChartBarsAnswerIsDroppedAndHoldersReplaceTheLastSymbols) {
  // The closure copies its arguments because it is returned and called after this lambda has
  // ended; references to the parameters would dangle by then.
  auto bars = [](uint64_t sequence, std::string symbol) {
    return [=](window::UiMailbox& m) { m.price_bars.put({sequence, symbol, "1d", {}}); };
  };
  post(bars(4, "NEW"));
  drain();
  post(bars(2, "OLD"));
  drain();
  EXPECT_EQ(s.loaded.price_bars.get_untracked()->symbol, "NEW");
  post(bars(4, "AGAIN"));
  drain();
  EXPECT_EQ(s.loaded.price_bars.get_untracked()->symbol, "AGAIN") << "the same sequence replaces";

  // Holders carry no sequence, so the latest answer wins whatever it holds. An answer for another
  // symbol with nothing in it replaces the earlier one completely, and the old symbol's figures
  // are not left standing.
  state::HolderSnapshots acme{"ACME",
                              {{{"fund", "F"}, {{core::Date(std::chrono::year(2025) / 6 / 30), {}}}}}};
  post([&](window::UiMailbox& m) { m.holders.put(acme); });
  drain();
  EXPECT_EQ(s.loaded.holders.get_untracked(), acme);
  post([](window::UiMailbox& m) { m.holders.put({"NONE", {}}); });
  drain();
  EXPECT_EQ(s.loaded.holders.get_untracked(), (state::HolderSnapshots{"NONE", {}}));
}

// The open security's research ends the wait for it when it comes, in one change with it: an
// effect that reads both never sees the wait over with the research before. Another
// security's research ends nothing.
TEST_F(DrainFixture, TheAwaitedResearchEndsTheWaitInOneChangeWithIt) {
  // The symbol is set while the object can still be changed, and the pointer is then returned as
  // one to const, the form in which the window shares research with its readers.
  const auto research = [](std::string symbol) {
    auto r = std::make_shared<state::SecurityResearch>();
    r->symbol = std::move(symbol);
    return std::shared_ptr<const state::SecurityResearch>(std::move(r));
  };
  s.loaded.security_research_awaited.set(std::string("ACME"));
  std::vector<std::string> runs;  // the wait and whose research, at each run
  in_scope([&] {
    // Reads both signals with get, so it runs again when either changes. Three runs are expected:
    // the installing one, one for BETA and one for ACME. Two separate writes for ACME would add a
    // fourth run that sees the new research with the wait still on, or the old research with the
    // wait over.
    reactive::create_effect([&] {
      const auto r = s.loaded.security_research.get();
      const auto awaited = s.loaded.security_research_awaited.get();
      runs.push_back(awaited.value_or("-") + "/" + (r ? r->symbol : std::string("none")));
    });
  });
  post([&](window::UiMailbox& m) { m.security_research.put(research("BETA")); });
  drain();
  EXPECT_EQ(s.loaded.security_research_awaited.get_untracked(), std::optional<std::string>("ACME"));
  post([&](window::UiMailbox& m) { m.security_research.put(research("ACME")); });
  drain();
  EXPECT_EQ(s.loaded.security_research_awaited.get_untracked(), std::nullopt);
  EXPECT_EQ(runs, (std::vector<std::string>{"ACME/none", "ACME/BETA", "-/ACME"}));
}

// Bars and points that arrive for the same key follow different rules. Bars at 100 and 200
// followed by bars at 200 and 300 give all three, with the later close of 2.5 at 200. The points
// of the second arrival replace the first two outright, leaving the one at 300.
TEST_F(DrainFixture, SeriesBarsMergeByTimeAndPointsReplace) {
  const auto key = window::security_series_key("AAPL");
  // Bars are kept just for securities listed here. Without this line the arrivals would leave
  // points alone, and the checks on merged bars would have nothing to look at.
  s.history.bars_wanted.set({"AAPL"});
  auto bar = [](int64_t t, double close) { return state::SeriesBar{t, close, close, close, close, 10}; };
  post([&](window::UiMailbox& m) {
    // Given in descending time on purpose: the cache is expected to hold bars in ascending time,
    // so arrivals have to be sorted as well as merged.
    m.series_bars.push_back({key, {bar(200, 2), bar(100, 1)}});
    m.series_points.push_back({key, {{100, 1}, {200, 2}}});
  });
  drain();
  // A handle on the cache as it was after the first arrival. The second arrival must build a new
  // entry instead of changing the old one, so this handle still sees two bars after three are
  // published.
  auto held = s.history.series.get_untracked();
  post([&](window::UiMailbox& m) {
    m.series_bars.push_back({key, {bar(300, 3), bar(200, 2.5)}});
    m.series_points.push_back({key, {{300, 3}}});
  });
  drain();
  // Refers into the entry that the signal currently holds. It stays valid as long as that entry is
  // published, and the repost further down, which changes nothing, keeps it so.
  const auto& cached = *s.history.series.get_untracked()->at(key);
  EXPECT_EQ(cached.bars.unpack(), (std::vector<state::SeriesBar>{bar(100, 1), bar(200, 2.5), bar(300, 3)}));
  EXPECT_EQ(cached.points, (state::DatedSeries{{300, 3}}));
  EXPECT_EQ(held->at(key)->bars.size(), 2u) << "a reader's copy of the cache is never changed";

  // The same series published again (a covered request reads it from the store) leaves the
  // cache as it was, so nothing that charts it runs again.
  Recorder rec;
  in_scope([&] { rec.watch(s.history.series, "series"); });
  const auto before = s.history.series.get_untracked();
  post([&](window::UiMailbox& m) {
    m.series_bars.push_back({key, cached.bars});
    m.series_points.push_back({key, cached.points});
  });
  drain();
  EXPECT_EQ(s.history.series.get_untracked(), before);
  EXPECT_EQ(rec.count("series"), 0u);
}

// A security's cached prices were read across the ledger's splits of the time: a snapshot
// whose splits of a security differ takes its series away, so what charts it asks the worker
// for it again; the other securities' series stay as they are.
// The same memberships again (a snapshot in another base currency) keep the maps shown;
// other memberships, or maps the window changed since, are made from the rows anew.
TEST_F(DrainFixture, TheSameTagMembershipsAgainKeepTheMapsShown) {
  // Leaves the remaining membership fields at their defaults; tag and security are what the two
  // maps are built from.
  const auto member = [](std::string tag, std::string security) {
    data::repo::SecurityTagMembership m;
    m.tag_id = core::TagId(std::move(tag));
    m.security_id = core::SecurityId(std::move(security));
    return m;
  };
  // Calls the apply function directly, without mailbox or digests, so the snapshot is processed
  // even when nothing in it changed. What the maps do then depends on the memberships alone.
  const auto apply = [&](core::Currency base, std::vector<data::repo::SecurityTagMembership> rows) {
    state::PortfolioSnapshot snap = snapshot_named("SPY");
    snap.base_currency = base;
    snap.tag_memberships = std::move(rows);
    in_scope([&] { window::apply_portfolio_snapshot(s, std::move(snap)); });
  };
  // A missing map, a security that is not in it and an entry without a list all read as no tags,
  // so a failed expectation prints two lists instead of following a null pointer.
  const auto tags_of = [&](std::string security) {
    const state::SymbolTagMap map = s.subject.symbol_tags.get_untracked();
    if (!map) return std::vector<core::TagId>{};
    const auto it = map->find(core::SecurityId(std::move(security)));
    return it != map->end() && it->second ? *it->second : std::vector<core::TagId>{};
  };
  const std::vector<data::repo::SecurityTagMembership> rows = {member("t1", "AAPL"), member("t2", "AAPL"),
                                                               member("t1", "MSFT")};
  apply(core::Currency::USD, rows);
  // These are shared pointers, so the equality checks that follow compare addresses. Passing means
  // the very same map object is still published, not merely one with equal content.
  const state::SymbolTagMap symbols = s.subject.symbol_tags.get_untracked();
  const state::TagMemberMap members = s.subject.tag_members.get_untracked();
  ASSERT_TRUE(symbols && members);
  EXPECT_EQ(tags_of("AAPL"), (std::vector<core::TagId>{core::TagId("t1"), core::TagId("t2")}));

  apply(core::Currency::EUR, rows);
  EXPECT_EQ(s.subject.symbol_tags.get_untracked(), symbols) << "the same rows keep the maps";
  EXPECT_EQ(s.subject.tag_members.get_untracked(), members);

  // The window's own change (an edit shown before it is stored) is not kept by the rows.
  s.subject.symbol_tags.set(std::make_shared<const state::SymbolTagMap::element_type>());
  // The same rows as before, but the map on screen is no longer the one made from them. Comparing
  // rows with rows would wrongly keep the window's own map, so the rebuild must also notice that
  // the shown map was replaced.
  apply(core::Currency::USD, rows);
  EXPECT_EQ(tags_of("AAPL"), (std::vector<core::TagId>{core::TagId("t1"), core::TagId("t2")}));

  // One membership is gone. Both directions have to follow: the first security is left with t2,
  // and t1 is left with the second security alone.
  apply(core::Currency::EUR, {member("t2", "AAPL"), member("t1", "MSFT")});
  EXPECT_EQ(tags_of("AAPL"), std::vector<core::TagId>{core::TagId("t2")}) << "other rows, other maps";
  const auto by_tag = s.subject.tag_members.get_untracked();
  ASSERT_TRUE(by_tag && by_tag->contains(core::TagId("t1")));
  EXPECT_EQ(*by_tag->at(core::TagId("t1")), std::vector<core::SecurityId>{core::SecurityId("MSFT")});
}

// Compares the splits of the previous snapshot with those of the new one, security by security. A
// split that was added, changed or removed drops that security's cached series, and a security
// whose splits are the same on both sides keeps its own.
TEST_F(DrainFixture, ASnapshotWithOtherSplitsOfASecurityTakesItsCachedSeriesAway) {
  const auto aapl = window::security_series_key("AAPL"), msft = window::security_series_key("MSFT");
  const auto arrive = [&](const state::SeriesKey& key) {
    post([&](window::UiMailbox& m) { m.series_points.push_back({key, {{100, 1}, {200, 2}}}); });
    drain();
  };
  const auto cached = [&](const state::SeriesKey& key) {
    return state::find_series(s.history.series.get_untracked(), key) != nullptr;
  };
  const auto apply = [&](core::split_day::SplitDays splits, std::string benchmark) {
    state::PortfolioSnapshot snap = snapshot_named(std::move(benchmark));
    snap.split_days = std::move(splits);
    in_scope([&] { window::apply_portfolio_snapshot(s, std::move(snap)); });
  };
  const core::Date day{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(4)};
  const core::split_day::SplitDays one{{core::SecurityId("AAPL"), {{day, core::Decimal(2)}}}};
  arrive(aapl);
  arrive(msft);

  // The state starts without splits, so the first list of them already counts as a difference for
  // the security it names. The other one, which has none before or after, is left alone.
  apply(one, "SPY");
  EXPECT_FALSE(cached(aapl));
  EXPECT_TRUE(cached(msft));

  arrive(aapl);
  // Another benchmark makes this a different snapshot although the splits are equal. The cached
  // series must survive it, or a mere change elsewhere in the portfolio would send the charts back
  // to the worker.
  apply(one, "QQQ");
  EXPECT_TRUE(cached(aapl)) << "the same splits leave it";
  EXPECT_TRUE(cached(msft));

  core::split_day::SplitDays two = one;
  // Adds a split for the second security and leaves the first one's entry as it was, so just the
  // second one's series may go.
  two[core::SecurityId("MSFT")][day] = core::Decimal(3);
  apply(two, "QQQ");
  EXPECT_TRUE(cached(aapl));
  EXPECT_FALSE(cached(msft));

  arrive(msft);
  // With no splits at all, both securities differ from the step before, where each had one. The
  // comparison therefore has to look at securities that are missing from the new list too, not
  // just at those it names.
  apply({}, "QQQ");
  EXPECT_FALSE(cached(aapl)) << "a split taken out of the ledger";
  EXPECT_FALSE(cached(msft));
}

// Every held security's series arrives at start; a line chart, the sparklines and the
// performance pages read only its points. Its bars stay only once a chart asked for them.
TEST_F(DrainFixture, ASecuritysBarsAreKeptOnlyOnceAChartAskedForThem) {
  const auto asked = window::security_series_key("ASKED");
  const auto other = window::security_series_key("OTHER");
  auto bar = [](int64_t t, double close) { return state::SeriesBar{t, close, close, close, close, 10}; };
  // Makes the points from the bars' closes, so both describe the same days, and posts them
  // together. What the cache keeps of the two then depends on whether the security is wanted, not
  // on what arrived.
  auto arrive = [&](const state::SeriesKey& key, std::vector<state::SeriesBar> bars) {
    post([&](window::UiMailbox& m) {
      state::DatedSeries points;
      for (const auto& b : bars) points.push_back({b.time, b.close});
      m.series_points.push_back({key, state::PackedPoints(points)});
      m.series_bars.push_back({key, state::PackedBars(std::span<const state::SeriesBar>(bars))});
    });
    drain();
  };
  arrive(asked, {bar(100, 1), bar(200, 2)});
  arrive(other, {bar(100, 5)});
  const state::CachedSeries* first = state::find_series(s.history.series.get_untracked(), asked);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->points, (state::DatedSeries{{100, 1}, {200, 2}}));
  EXPECT_TRUE(first->bars.empty());

  // Asked for: the next arrival's bars are kept; the other security still holds points only.
  s.history.bars_wanted.set({"ASKED"});
  // Wanting a security does not bring back the bars that were left out of its first arrival. They
  // come with the next one, which therefore carries the full history and not just the new day.
  arrive(asked, {bar(100, 1), bar(200, 2), bar(300, 3)});
  arrive(other, {bar(100, 5), bar(200, 6)});
  const state::SeriesCache cache = s.history.series.get_untracked();
  EXPECT_EQ(state::find_series(cache, asked)->bars.unpack(),
            (std::vector<state::SeriesBar>{bar(100, 1), bar(200, 2), bar(300, 3)}));
  EXPECT_TRUE(state::find_series(cache, other)->bars.empty());
  EXPECT_EQ(state::find_series(cache, other)->points, (state::DatedSeries{{100, 5}, {200, 6}}));
}

// Bar for bar and bit for bit, as given: each double compared by its bits, so a price that
// came back one unit in the last place off would show.
void expect_same_bits(const std::vector<state::SeriesBar>& got, const std::vector<state::SeriesBar>& want) {
  // The length check is an ASSERT because the loop indexes both lists; it leaves this helper at
  // once but lets the calling test go on.
  ASSERT_EQ(got.size(), want.size());
  // Comparing with == would accept 0.0 for -0.0 and would reject a NaN that came back unchanged.
  // Comparing the bits gets both right, along with a difference in the last place.
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].time, want[i].time) << "bar " << i;
    EXPECT_EQ(bits(got[i].open), bits(want[i].open)) << "bar " << i;
    EXPECT_EQ(bits(got[i].high), bits(want[i].high)) << "bar " << i;
    EXPECT_EQ(bits(got[i].low), bits(want[i].low)) << "bar " << i;
    EXPECT_EQ(bits(got[i].close), bits(want[i].close)) << "bar " << i;
    EXPECT_EQ(got[i].volume, want[i].volume) << "bar " << i;
  }
}

TEST(PackedBars, GivesBackEveryBarItWasGiven) {
  constexpr int64_t kDay = 86400;
  constexpr int64_t t0 = 1'700'000'000;
  // Every price is a literal, so each is the double a stored decimal reads as.
  auto day = [&](int i, double open, double high, double low, double close, int64_t volume = 1000) {
    // Times are whole days after t0, so a case can be written with small day numbers. A case that
    // passes them in descending order stays in that order, since packing must not sort.
    return state::SeriesBar{t0 + i * kDay, open, high, low, close, volume};
  };
  // `packs` says whether the bars are expected to fit the compact form. The bars must come back
  // bit for bit either way, so a case that does not fit has to be kept in full instead of being
  // rounded.
  struct Case {
    const char* what;
    std::vector<state::SeriesBar> bars;
    bool packs;
  };
  // Cases sit on either side of the limits. With 0.01 in the series two decimal places are needed,
  // and 50,000,000 then becomes 5,000,000,000, past what 32 bits hold. A volume of 5 shifted left
  // by 32 is 21,474,836,480. Negative zero fails because an integer zero has no sign, and 0.1 +
  // 0.2 because its double is not the one nearest to 0.3.
  const std::vector<Case> cases = {
      {"cents", {day(0, 205.89, 208.98, 204.86, 206.92), day(1, 205.03, 2743.51, 204.0, 206.06)}, true},
      {"a later bar needs more places", {day(0, 12, 13, 11, 12), day(1, 12.5, 12.75, 0.0001234, 0.5)}, true},
      {"whole numbers", {day(0, 1, 3, 1, 2), day(1, 2, 2, 2, 2)}, true},
      {"negative prices", {day(0, -37.63, -1.5, -40.01, -2)}, true},
      {"out of time order", {day(5, 10.1, 10.1, 10.1, 10.1), day(1, 10.2, 10.2, 10.2, 10.2)}, true},
      {"a sum no decimal scale gives back", {day(0, 10, 10, 10, 10), day(1, 1, 1, 1, 0.1 + 0.2)}, false},
      {"a price too large for 32 bits at its scale",
       {day(0, 0.01, 1, 0, 1), day(1, 1, 50'000'000, 1, 1)},
       false},
      {"a volume past 32 bits", {day(0, 1, 1, 1, 1), day(1, 1, 1, 1, 1, int64_t{5} << 32)}, false},
      {"a negative volume", {day(0, 1, 1, 1, 1, -1)}, false},
      {"bars further apart than 68 years",
       {day(0, 1, 1, 1, 1), {t0 + (int64_t{1} << 31), 1, 1, 1, 1, 0}},
       false},
      {"negative zero", {day(0, 1, 1, 1, 1), day(1, -0.0, 0, 0, 0)}, false},
      {"none", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const state::PackedBars packed{std::span<const state::SeriesBar>(c.bars)};
    EXPECT_EQ(packed.packed(), c.packs);
    EXPECT_EQ(packed.size(), c.bars.size());
    expect_same_bits(packed.unpack(), c.bars);
    // Walks the bars through the iterators as well, since readers that iterate take another path
    // through the packed rows than unpack does.
    std::vector<state::SeriesBar> walked(packed.begin(), packed.end());
    expect_same_bits(walked, c.bars);
    if (c.packs) {
      // The heap size has to be the row size times the count exactly, so no spare capacity may be
      // left over from building. For no bars at all that is 0 bytes.
      EXPECT_EQ(packed.heap_bytes(), c.bars.size() * sizeof(state::PackedBars::Row));
    }

    // Built a bar at a time, as fixtures do: the same bars, packed the same way.
    state::PackedBars grown;
    // Appending one by one has to end in the same form as packing the whole list: a later bar may
    // need more decimal places than those before it, or may not fit at all, and then the earlier
    // bars have to change form too.
    for (const state::SeriesBar& b : c.bars) grown.push_back(b);
    EXPECT_EQ(grown.packed(), c.packs);
    expect_same_bits(grown.unpack(), c.bars);
    EXPECT_EQ(grown, packed);
  }
}

TEST(PackedBars, EqualityIsByTheBarsNotByHowTheyAreKept) {
  const state::SeriesBar a{100, 1.5, 2, 1, 1.5, 10}, b{200, 1.25, 2, 1, 1.25, 10};
  // Starts from a bar whose prices need one decimal place. Had the scale been fixed at that point,
  // the 1.25 of the next bar could not be stored exactly.
  state::PackedBars grown{a};
  grown.push_back(b);  // needs a second place where `a` needed one: packed again
  EXPECT_EQ(grown, (state::PackedBars{a, b}));
  EXPECT_NE(grown, (state::PackedBars{a}));
  // Differs from the pair above by one share of volume in the second bar, which shows that
  // equality looks beyond times and prices.
  EXPECT_NE(grown, (state::PackedBars{a, {200, 1.25, 2, 1, 1.25, 11}}));
  EXPECT_TRUE((state::PackedBars{a, b}).ascending());
  EXPECT_FALSE((state::PackedBars{b, a}).ascending());
  // The same time twice does not count as ascending, so the order asked for is strict.
  EXPECT_FALSE((state::PackedBars{a, a}).ascending());
}

TEST(PackedPoints, GivesBackEveryPointItWasGivenAndSearchesByTime) {
  constexpr int64_t kDay = 86400;
  constexpr int64_t t0 = 1'700'000'000;
  // The size before the push gives the day number, so the first value falls on t0 and the next one
  // a day later. The times always ascend, which the binary search further down relies on.
  auto days = [&](std::initializer_list<double> values) {
    state::DatedSeries out;
    for (double v : values) out.push_back({t0 + static_cast<int64_t>(out.size()) * kDay, v});
    return out;
  };
  struct Case {
    const char* what;
    state::DatedSeries points;
    bool packs;
  };
  const std::vector<Case> cases = {
      {"cents", days({205.89, 2743.51, 204.0, 206.06}), true},
      {"a later point needs more places", days({12, 12.5, 0.0001234, 0.5}), true},
      {"negative values", days({-37.63, -1.5, 2}), true},
      {"a growth index no decimal scale gives back", days({1, 1.0123456789123, 0.1 + 0.2}), false},
      {"a value too large for 32 bits at its scale", days({0.01, 50'000'000}), false},
      {"a value that is not a number", days({1, std::nan("")}), false},
      {"negative zero", days({1, -0.0}), false},
      {"points further apart than 68 years", {{t0, 1}, {t0 + (int64_t{1} << 31), 1}}, false},
      {"none", {}, true},
  };
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const state::PackedPoints packed(c.points);
    EXPECT_EQ(packed.packed(), c.packs);
    ASSERT_EQ(packed.size(), c.points.size());
    const state::DatedSeries back = packed.unpack();
    const state::DatedSeries walked(packed.begin(), packed.end());
    // Checks the unpacked list and the one gathered through the iterators with the same loop, so
    // both ways of reading are held to the same bits.
    for (const state::DatedSeries* got : {&back, &walked}) {
      ASSERT_EQ(got->size(), c.points.size());
      for (size_t i = 0; i < got->size(); ++i) {
        EXPECT_EQ((*got)[i].time, c.points[i].time) << "point " << i;
        EXPECT_EQ(bits((*got)[i].value), bits(c.points[i].value)) << "point " << i;
      }
    }
    if (c.packs) {
      EXPECT_EQ(packed.heap_bytes(), c.points.size() * sizeof(state::PackedPoints::Row));
    }
    // The charts find a window's first point by a binary search over the packed points.
    for (size_t i = 0; i < c.points.size(); ++i) {
      // Searches for the time of point i and expects to land on index i. That holds because the
      // times are distinct and ascending. It also needs iterators that support subtraction and
      // give back points by value or reference with the right time.
      const auto at = std::lower_bound(packed.begin(), packed.end(), c.points[i].time,
                                       [](const state::DatedPoint& p, int64_t t) { return p.time < t; });
      EXPECT_EQ(at - packed.begin(), static_cast<std::ptrdiff_t>(i));
    }
    // Built a point at a time, as fixtures do: the same points, packed the same way.
    state::PackedPoints grown;
    for (const state::DatedPoint& p : c.points) grown.push_back(p);
    EXPECT_EQ(grown.packed(), c.packs);
    ASSERT_EQ(grown.size(), c.points.size());
    // Bits again instead of an equality check of the two series, because one case contains a NaN,
    // which is not equal even to itself.
    for (size_t i = 0; i < c.points.size(); ++i) EXPECT_EQ(bits(grown[i].value), bits(c.points[i].value));
  }
  EXPECT_NE(state::PackedPoints(days({1.5, 2})), state::PackedPoints(days({1.5, 2.25})));
  EXPECT_NE(state::PackedPoints(days({1.5, 2})), state::PackedPoints(days({1.5})));
}

TEST_F(DrainFixture, AFirstArrivalInOrderKeepsTheWorkersPackedPointsAndBars) {
  const auto key = window::security_series_key("AAPL");
  // Without this the bars would be left out of the cache, and the checks on their packed form
  // would find an empty list.
  s.history.bars_wanted.set({"AAPL"});
  std::vector<state::SeriesBar> bars;
  state::DatedSeries points;
  // Cents as a stored decimal reads them (a sum like 10 + i * 0.01 is not one).
  for (int i = 0; i < 500; ++i) {
    // Dividing a whole number by 100 gives the double nearest to the decimal, the same one that
    // reading the text 10.01 gives. Adding steps of 0.01 would carry the rounding error of 0.01
    // along, and such values need not fit a decimal scale. The closes run from 10.00 to 14.99.
    bars.push_back({100 + i * 86400, (1000 + i) / 100.0, 11, 9, (1000 + i) / 100.0, 5});
    points.push_back({100 + i * 86400, (1000 + i) / 100.0});
  }
  post([&](window::UiMailbox& m) {
    // Both series are packed before they are posted, as a worker would do. A first arrival that is
    // already in order has nothing to merge with, so the cache can keep the packed form instead of
    // unpacking and storing full doubles.
    m.series_points.push_back({key, state::PackedPoints(points)});
    m.series_bars.push_back({key, state::PackedBars(std::span(bars))});
  });
  drain();
  const state::CachedSeries* cached = state::find_series(s.history.series.get_untracked(), key);
  ASSERT_NE(cached, nullptr);
  EXPECT_TRUE(cached->bars.packed());
  // An exact size again: a list rebuilt by appending could hold the same bars and still keep spare
  // room, and this would show it.
  EXPECT_EQ(cached->bars.heap_bytes(), bars.size() * sizeof(state::PackedBars::Row));
  expect_same_bits(cached->bars.unpack(), bars);
  EXPECT_TRUE(cached->points.packed());
  EXPECT_EQ(cached->points.heap_bytes(), points.size() * sizeof(state::PackedPoints::Row));
  EXPECT_EQ(cached->points.unpack(), points);
}

TEST_F(DrainFixture, ABurstOfArrivingSeriesBuildsEachSeriesOnce) {
  // Series arrive one per drain after start; each drain must build only the series it
  // brings and share every one published before, never copy them.
  auto bar = [](int64_t t, double close) { return state::SeriesBar{t, close, close, close, close, 10}; };
  constexpr int kSeries = 40;
  std::set<std::string> every;
  for (int i = 0; i < kSeries; ++i) every.insert("S" + std::to_string(i));
  s.history.bars_wanted.set(every);
  // Remembers where each series was first seen. emplace leaves an existing key alone, so the
  // pointer stays that of the first drain even though the loop visits the key again after each
  // later one.
  std::map<state::SeriesKey, const state::CachedSeries*> first_published;
  // Collects the address of every entry ever published. With 40 series arriving one at a time,
  // copying the whole cache at each drain would have built 1 + 2 + ... + 40 = 820 entries instead
  // of 40.
  std::set<const state::CachedSeries*> built;
  for (int i = 0; i < kSeries; ++i) {
    const auto key = window::security_series_key("S" + std::to_string(i));
    post([&](window::UiMailbox& m) {
      m.series_bars.push_back({key, {bar(100, i), bar(200, i + 1)}});
      m.series_points.push_back({key, {{100, double(i)}, {200, double(i + 1)}}});
    });
    drain();
    const state::SeriesCache cache = s.history.series.get_untracked();
    ASSERT_EQ(cache->size(), size_t(i + 1));
    for (const auto& [k, entry] : *cache) {
      built.insert(entry.get());
      first_published.emplace(k, entry.get());
      EXPECT_EQ(entry.get(), first_published.at(k)) << k.name << " was built again by a later drain";
    }
  }
  EXPECT_EQ(built.size(), size_t(kSeries)) << "one built series per arriving series";

  // A later arrival for one series rebuilds that series alone.
  const auto again = window::security_series_key("S3");
  // Two bars at the same time in one arrival, with closes 9 and 10. They are merged with the bars
  // at 100 and 200 that the cache already holds, and the one given later is kept, so the result
  // has three bars and not four.
  post([&](window::UiMailbox& m) { m.series_bars.push_back({again, {bar(300, 9), bar(300, 10)}}); });
  drain();
  const state::SeriesCache cache = s.history.series.get_untracked();
  size_t rebuilt = 0;
  // Adds a bool, so it counts the entries whose address differs from the first one published. One
  // is the series that was just posted; a second would mean a neighbour was copied along.
  for (const auto& [k, entry] : *cache) rebuilt += entry.get() != first_published.at(k);
  EXPECT_EQ(rebuilt, 1u);
  EXPECT_EQ(cache->at(again)->bars.unpack(),
            (std::vector<state::SeriesBar>{bar(100, 3), bar(200, 4), bar(300, 10)}))
      << "of two bars at one time the later wins";
  EXPECT_EQ(state::find_series(cache, window::security_series_key("S7"))->points,
            (state::DatedSeries{{100, 7}, {200, 8}}));
  // A key the cache does not hold gives a null pointer, and so does a cache that is itself null,
  // so callers need one check for both.
  EXPECT_EQ(state::find_series(cache, window::security_series_key("NONE")), nullptr);
  EXPECT_EQ(state::find_series(nullptr, again), nullptr);
}

// Both fields are plain values that producers may post again and again. The second round posts
// what the first one did, and each signal must still show one write, so that an unchanged state
// does not run its readers.
TEST_F(DrainFixture, OnlineAndTickAreWrittenOnlyWhenTheyChange) {
  Recorder rec;
  in_scope([&] {
    rec.watch(s.status.network_state, "online");
    rec.watch(s.history.tick, "tick");
  });
  for (int i = 0; i < 2; ++i) {
    post([](window::UiMailbox& m) {
      m.online = window::kOnline;
      m.tick = 7;
    });
    drain();
  }
  EXPECT_EQ(rec.count("online"), 1u);
  EXPECT_EQ(rec.count("tick"), 1u);
}

// Overviews read again as they are stored wake none of their readers (each would work out
// its figures again); one that differs is stored, beside the ones already there.
TEST_F(DrainFixture, OverviewsReadAgainUnchangedAreNotWrittenAgain) {
  // The expected writes are 1 after three arrivals and 2 after the fourth. An arrival may cover a
  // part of the stored overviews: the batch with a single symbol neither removes the other one nor
  // counts as a change.
  Recorder rec;
  in_scope([&] { rec.watch(s.loaded.overviews, "overviews"); });
  const auto overview = [](std::string symbol, std::string name) {
    core::CompanyOverview o;
    o.symbol = std::move(symbol);
    o.name = std::move(name);
    return o;
  };
  const auto arrive = [&](std::vector<core::CompanyOverview> batch) {
    post([&](window::UiMailbox& m) { m.tag_overview_batch.put(std::move(batch)); });
    drain();
  };
  arrive({overview("ASML", "ASML Holding"), overview("NVDA", "NVIDIA")});
  arrive({overview("NVDA", "NVIDIA")});
  arrive({overview("ASML", "ASML Holding"), overview("NVDA", "NVIDIA")});
  EXPECT_EQ(rec.count("overviews"), 1u) << "the same overviews twice more";
  // One name differs, so the cache is written. The other symbol is not in this batch and has to be
  // carried over, which the size of 2 and the last check confirm.
  arrive({overview("NVDA", "NVIDIA Corp")});
  EXPECT_EQ(rec.count("overviews"), 2u);
  const state::OverviewCache stored = s.loaded.overviews.get_untracked();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->at("NVDA").name, "NVIDIA Corp");
  EXPECT_EQ(stored->at("ASML").name, "ASML Holding");
}

// Offline "none stored" answers hold only for asks sent since the stored data last changed
// and while the window stays offline: a late answer of an earlier ask sets nothing.
TEST_F(DrainFixture, NoneStoredHoldsOnlyForAsksSinceTheStoredDataChangedWhileOffline) {
  // The number of asks sent so far, shared with the drain. When the stored data changes, the drain
  // can note this number, and an answer then holds only if its own ask number is higher.
  auto asks = std::make_shared<std::atomic<uint64_t>>(0);
  ctx.history_asks = asks;
  const auto answer = [&](std::string id, uint64_t ask) {
    post([&](window::UiMailbox& m) { m.history_none_stored.emplace_back(id, ask); });
  };
  post([](window::UiMailbox& m) { m.online = window::kOffline; });
  *asks = 2;
  answer("A", 1);
  answer("B", 2);
  drain();
  EXPECT_EQ(s.history.none_stored.get_untracked(), (std::set<std::string>{"A", "B"}));

  // A new snapshot (an import, the demo) voids them; ask 3 was sent before it, ask 4 after.
  *asks = 3;
  // Arrives with the counter at 3, so asks 1 to 3 become void, including ask 3, whose answer has
  // not come yet. That is why A, answered for ask 3 below, is dropped and B, answered for ask 4,
  // is kept.
  post([](window::UiMailbox& m) { m.snapshot.put(snapshot_named("SPY")); });
  drain();
  EXPECT_TRUE(s.history.none_stored.get_untracked().empty());
  *asks = 4;
  answer("A", 3);
  answer("B", 4);
  drain();
  EXPECT_EQ(s.history.none_stored.get_untracked(), (std::set<std::string>{"B"}));

  // Back online, every answer so far and any late one is void.
  post([](window::UiMailbox& m) { m.online = window::kOnline; });
  answer("C", 4);
  drain();
  EXPECT_TRUE(s.history.none_stored.get_untracked().empty());
  // Going offline again does not revive ask 4: it was sent before the window came online, with the
  // counter at 4 then, so its answer is late however often it is posted.
  post([](window::UiMailbox& m) { m.online = window::kOffline; });
  answer("C", 4);
  drain();
  EXPECT_TRUE(s.history.none_stored.get_untracked().empty());
  (void)testing::drain_toasts();  // the connection's own toasts are another test's
}

// Offline the quote cycle rebuilds the snapshot every few seconds, and a build equal to the
// one shown changes nothing a chart pane reads. A "none stored" answer drained with such a
// build is voided all the same (the stored data may have moved), so the pane that asked must
// ask again, or it would say it is loading for good; the new answer then holds.
TEST_F(DrainFixture, ANoneStoredAnswerVoidedByAnEqualSnapshotHasThePaneAskAgain) {
  // Two counters shared with the drain: the asks sent so far, which this test's fetch hook raises,
  // and the number of times answers were voided, which the drain raises and the request queue
  // would look at.
  auto asks = std::make_shared<std::atomic<uint64_t>>(0);
  auto voided = std::make_shared<std::atomic<uint64_t>>(0);
  ctx.history_asks = asks;
  ctx.history_voided = voided;
  post([](window::UiMailbox& m) { m.online = window::kOffline; });
  drain();
  (void)testing::drain_toasts();

  // One pane with one ticker over the whole range is enough: the pane has a single thing to ask
  // for, so each entry in `asked` is one round of asking.
  core::ChartWorkspace ws;
  ws.panes.emplace_back();
  ws.panes.front().symbols = {{core::PaneSubject::Kind::Ticker, "QQZX"}};
  ws.panes.front().time_range = core::TimeRange{core::TimeRange::Kind::All};
  std::vector<uint64_t> asked;
  chart_pane::PaneBodyInputs in;
  // Created in the scope because the pane body installs effects. Those effects are what makes the
  // pane ask again later without being called by the test.
  in_scope([&] {
    in = chart_pane::window_inputs(s, reactive::create_signal(std::optional<core::ChartWorkspace>(ws)), 0,
                                   std::make_shared<indicator_cache::IndicatorCache>());
    in.history_fetch = [&](std::vector<std::pair<std::string, std::string>> items, core::Instant,
                           core::Instant) {
      // fetch_add returns the value before the addition, so the number recorded is the new total:
      // 1 for the first ask. Answers below use these numbers to say which ask they belong to.
      for (size_t i = 0; i < items.size(); ++i) asked.push_back(asks->fetch_add(1) + 1);
    };
    chart_pane::install_pane_body(in);
  });
  // Installing the pane already asks once, and until an answer holds the pane says that it is
  // loading.
  ASSERT_EQ(asked, (std::vector<uint64_t>{1}));
  EXPECT_EQ(in.spec.get_untracked().empty_text, "Loading QQZX…");

  const auto answer = [&](uint64_t ask) {
    post([&](window::UiMailbox& m) { m.history_none_stored.emplace_back("QQZX", ask); });
  };
  // A build dropped as equal before the lock: only its arrival is told.
  answer(1);
  // Tells the slot that a build came without putting one in. The answer to ask 1 is in the same
  // drain and the counter stands at 1, so the answer is void on arrival. Nothing the pane reads
  // has changed by value, and yet it must ask again, which gives ask 2.
  post([](window::UiMailbox& m) { m.snapshot.arrived(); });
  drain();
  ASSERT_EQ(asked, (std::vector<uint64_t>{1, 2})) << "the voided answer's pane never asked again";
  EXPECT_EQ(in.spec.get_untracked().empty_text, "Loading QQZX…");
  EXPECT_EQ(voided->load(), 1u) << "the queue would drop the new ask as a duplicate of the voided one";

  // Ask 2 was sent after the voiding, so this answer holds. The pane changes from loading to the
  // offline text and, having its answer, asks for nothing more.
  answer(2);
  drain();
  const std::string none = "Vek is offline; no price history is stored for QQZX yet";
  EXPECT_EQ(in.spec.get_untracked().empty_text, none);
  EXPECT_EQ(asked.size(), 2u);

  // An answer already held is voided alike by the next build, however soon after it.
  post([](window::UiMailbox& m) { m.snapshot.arrived(); });
  drain();
  EXPECT_EQ(asked, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(voided->load(), 2u);
  answer(3);
  drain();
  EXPECT_EQ(in.spec.get_untracked().empty_text, none);
}

// ------------------------------------------------------------------------ snapshot application

// A background build that failed posts no snapshot: the window keeps the figures it shows
// and says why in a toast that stays, once while the reason stands (a price refresh rebuilds
// every few minutes); the next build that succeeds withdraws it. At a start with no snapshot
// yet, the reason is what the pages say instead of an empty portfolio.
TEST_F(DrainFixture, AFailedBuildKeepsTheShownSnapshotAndTellsWhyUntilABuildSucceeds) {
  // The total and one position are there to be recognised later: after the failed builds both must
  // still be shown as they were.
  state::PortfolioSnapshot snap = snapshot_named("SPY");
  snap.texts.total_value = "$1,000.00";
  snap.positions.push_back({});
  snap.positions[0].security_id = "AAPL";
  post([&](window::UiMailbox& m) { m.snapshot.put(snap); });
  drain();
  ASSERT_EQ(s.portfolio.total_value_text.get_untracked(), "$1,000.00");
  testing::drain_toasts();
  // Applying a snapshot may withdraw an earlier failure notice, so the list of withdrawals is
  // emptied here. The checks below would otherwise count that one.
  testing::global_toasts()->take_withdrawn();

  const std::string reason =
      "The holdings could not be read: the holding of account acc, security BND holds a value Vek cannot "
      "read.";
  // Carries two texts: a reason meant for the person and a detail for the log. The checks below
  // require the first in the toast and the detail absent from it.
  const data::history::SnapshotBuildError error{reason, "malformed money value \"x\""};
  // One report object is used for the whole test, because it is what remembers the reason told
  // last. A new one for each failure would repeat the same toast and the same log line.
  snapshot::BuildReport report;
  log::Capture logs;
  // The same failure twice, as a periodic rebuild would report it. The result is one toast and one
  // log line, while the shown total and position stay.
  report.failed(ctx.mailbox, error);
  report.failed(ctx.mailbox, error);
  drain();
  EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "$1,000.00");
  ASSERT_EQ(s.portfolio.portfolio_snapshot.get_untracked().positions.size(), 1u);
  auto shown = testing::drain_toasts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, ToastKind::Error);
  EXPECT_TRUE(shown[0].until_dismissed);
  EXPECT_EQ(shown[0].title, snapshot::kBuildFailedTitle);
  EXPECT_EQ(shown[0].body, snapshot::build_failed_body(reason));
  EXPECT_EQ(shown[0].body->find("malformed"), std::string::npos) << "the decoder's words are the log's";
  EXPECT_EQ(logs.count("portfolio snapshot rebuild failed: " + error.logged()), 1u);

  // Another reason is told again; a success ends the notice, and so does a build that
  // arrives by another path (a retried start).
  report.failed(ctx.mailbox, {"The quotes could not be read.", "bad"});
  drain();
  EXPECT_EQ(testing::drain_toasts().size(), 1u);
  EXPECT_TRUE(testing::global_toasts()->take_withdrawn().empty());
  // Success is reported without a snapshot here. It withdraws the notice and also forgets the
  // reason, which the next failure shows: the same text as before is told once more.
  report.succeeded(ctx.mailbox);
  drain();
  EXPECT_EQ(testing::global_toasts()->take_withdrawn(),
            std::vector<std::string>{std::string(snapshot::kBuildFailedSubject)});
  report.failed(ctx.mailbox, {"The quotes could not be read.", "bad"});
  drain();
  EXPECT_EQ(testing::drain_toasts().size(), 1u) << "told again after the success";
  // This time no success is reported; a snapshot that arrives is enough to withdraw the notice,
  // since it shows that the portfolio could be built after all.
  post([&](window::UiMailbox& m) { m.snapshot.put(snap); });
  drain();
  EXPECT_EQ(testing::global_toasts()->take_withdrawn(),
            std::vector<std::string>{std::string(snapshot::kBuildFailedSubject)});

  // A first start whose build failed: the pages show the reason, not an empty portfolio, and
  // the panel alone says it: a rebuild's toast of the failure, told before the panel came or
  // after, is withdrawn.
  s.portfolio.total_value_text.set("");
  report.failed(ctx.mailbox, {reason, "worse"});
  drain();
  ASSERT_EQ(testing::drain_toasts().size(), 1u);
  // The toast was raised before the start-up state came. Once the page shows the reason itself,
  // the toast is withdrawn, and a further failure with the same reason raises none.
  post([&](window::UiMailbox& m) { m.startup_state.put({state::StartupState::Phase::Complete, reason}); });
  drain();
  EXPECT_EQ(s.portfolio.portfolio_load_error.get_untracked(), std::optional<std::string>(reason));
  EXPECT_EQ(testing::global_toasts()->take_withdrawn(),
            std::vector<std::string>{std::string(snapshot::kBuildFailedSubject)});
  report.failed(ctx.mailbox, {reason, "worst"});
  drain();
  EXPECT_TRUE(testing::drain_toasts().empty()) << "told twice on one screen";
}

TEST_F(DrainFixture, ApplyingTheSameSnapshotTwiceRewritesOnlyTheHeaderTexts) {
  // Fills something into each of the parts watched below, so that the first apply writes all ten
  // signals. A part left empty might cause no write at all, and its silence on the second apply
  // would prove nothing.
  state::PortfolioSnapshot snap = snapshot_named("SPY");
  snap.texts.total_value = "$1,000.00";
  snap.positions.push_back({});
  snap.positions[0].security_id = "AAPL";
  snap.transaction_rows = std::vector<state::TransactionRow>(1);
  snap.tags.push_back({core::TagId("t1"), "growth", std::nullopt, std::nullopt, false, std::nullopt, {}});
  // Of these four series, three end up in the cache, under kinds of their own: the total, the
  // investment and the account's named one. The fourth, the account's values, is left out. With
  // the benchmark's series the cache holds 4 entries.
  snap.series["total"] = {{1, 1.0}};
  snap.series["__investment__"] = {{1, 0.5}};
  snap.series["acct-1"] = {{1, 0.1}};
  snap.series["__val__acct-1"] = {{1, 9.0}};
  snap.benchmark_series = {{1, 2.0}};
  snap.series_fingerprint = 42;
  snap.notes.push_back({});
  snap.agent_note_ids = {"n1"};
  snap.account_records.push_back({});
  snap.account_records[0].id = core::AccountId("acct-1");
  snap.security_records.push_back({});
  snap.security_records[0].id = core::SecurityId("AAPL");

  Recorder rec;
  in_scope([&] {
    rec.watch(s.portfolio.accounts, "accounts");
    rec.watch(s.portfolio.securities, "securities");
    rec.watch(s.portfolio.holding_rows, "rows");
    rec.watch(s.portfolio.transaction_rows, "transactions");
    rec.watch(s.subject.tag_colors, "tag_colors");
    rec.watch(s.subject.notes, "notes");
    rec.watch(s.subject.agent_note_ids, "agent_notes");
    rec.watch(s.history.series, "series");
    rec.watch(s.portfolio.portfolio_snapshot, "snapshot");
    rec.watch(s.portfolio.total_value_text, "total");
  });
  // Shares storage with the snapshot's rows and is kept aside so the window's list can be compared
  // with it after the apply. A deep copy anywhere on the way would break that link.
  const state::TransactionRows sent = snap.transaction_rows;
  // Passes a copy, since the same snapshot is applied again below. The apply takes parts out of
  // its argument, such as the records and the transaction rows, so a moved one could not serve
  // twice.
  window::apply_portfolio_snapshot(s, snap);
  EXPECT_TRUE(s.portfolio.transaction_rows.get_untracked().shares(sent))
      << "the window holds the list the worker made, not a copy of it";
  const auto once = rec.writes;
  EXPECT_EQ(rec.first_writes().size(), 10u);
  window::apply_portfolio_snapshot(s, snap);
  // The part of the list written after the first apply. It holds the total alone: header texts are
  // written without comparison, and the other nine signals find their values unchanged.
  std::vector<std::string> second(rec.writes.begin() + once.size(), rec.writes.end());
  EXPECT_EQ(second, std::vector<std::string>{"total"});

  const auto cache = s.history.series.get_untracked();
  EXPECT_TRUE(cache->contains({state::SeriesKind::Total, ""}));
  EXPECT_TRUE(cache->contains({state::SeriesKind::Investment, ""}));
  EXPECT_TRUE(cache->contains({state::SeriesKind::Named, "acct-1"}));
  EXPECT_TRUE(cache->contains(window::benchmark_series_key("SPY")));
  EXPECT_EQ(cache->at(window::benchmark_series_key("SPY"))->points, (state::DatedSeries{{1, 2.0}}));
  EXPECT_EQ(cache->size(), 4u) << "no per-account value series";
  EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "$1,000.00");
  EXPECT_EQ(s.portfolio.snapshot_row_count.get_untracked(), 1u);
  ASSERT_EQ(s.portfolio.accounts.get_untracked().size(), 1u);
  EXPECT_EQ(s.portfolio.accounts.get_untracked()[0].id.str(), "acct-1");
  ASSERT_EQ(s.portfolio.securities.get_untracked().size(), 1u);
  EXPECT_EQ(s.portfolio.securities.get_untracked()[0].id.str(), "AAPL");
  EXPECT_TRUE(s.portfolio.portfolio_snapshot.get_untracked().account_records.empty())
      << "the records live in their own signals only";
  EXPECT_EQ(s.portfolio.transaction_rows.get_untracked().size(), 1u);
  EXPECT_TRUE(s.portfolio.portfolio_snapshot.get_untracked().transaction_rows.empty())
      << "the transaction rows are held once, in their own signal";
}

// An arrival with the positions shown makes no rows; any other makes them from its positions,
// including the first after the start-up's rows, whose positions the window never saw.
TEST_F(DrainFixture, TheHoldingRowsFollowEachArrivalsPositions) {
  // Uses the id as symbol too and sets no digests, so whether the positions changed has to be
  // found out from the positions themselves.
  auto with_positions = [](std::vector<std::pair<std::string, std::string>> held) {
    state::PortfolioSnapshot snap = snapshot_named("SPY");
    for (auto& [id, quantity] : held) {
      state::PositionRow p;
      p.security_id = id;
      p.symbol = id;
      p.quantity_text = quantity;
      snap.positions.push_back(std::move(p));
    }
    return snap;
  };
  state::HoldingRow start;
  start.ticker = "START";
  // Rows that were set without a snapshot, as a start-up would show them. No known positions
  // belong to them, so the first arrival must make its own rows instead of trusting what is shown.
  s.portfolio.holding_rows.set({start});
  Recorder rec;
  in_scope([&] { rec.watch(s.portfolio.holding_rows, "rows"); });

  struct Arrival {
    std::vector<std::pair<std::string, std::string>> held;
    std::vector<std::string> shown;  // tickers and quantities of the rows after it
    size_t writes;                   // of the rows, so far
  };
  // The last number counts row writes so far. It rises when the positions differ from the arrival
  // before: for the first, for a new quantity, for an added holding, for an empty portfolio and
  // for the holding that returns. It stays put for the three repeats, the second empty arrival
  // among them.
  const std::vector<Arrival> arrivals = {
      {{{"AAPL", "10"}}, {"AAPL 10"}, 1},
      {{{"AAPL", "10"}}, {"AAPL 10"}, 1},
      {{{"AAPL", "12"}}, {"AAPL 12"}, 2},
      {{{"AAPL", "12"}, {"MSFT", "3"}}, {"AAPL 12", "MSFT 3"}, 3},
      {{{"AAPL", "12"}, {"MSFT", "3"}}, {"AAPL 12", "MSFT 3"}, 3},
      {{}, {}, 4},
      {{}, {}, 4},
      {{{"AAPL", "12"}}, {"AAPL 12"}, 5},
  };
  for (size_t i = 0; i < arrivals.size(); ++i) {
    window::apply_portfolio_snapshot(s, with_positions(arrivals[i].held));
    std::vector<std::string> shown;
    for (const state::HoldingRow& r : s.portfolio.holding_rows.get_untracked())
      shown.push_back(r.ticker + " " + r.quantity);
    EXPECT_EQ(shown, arrivals[i].shown) << "arrival " << i;
    EXPECT_EQ(rec.count("rows"), arrivals[i].writes) << "arrival " << i;
  }
}

// Rows made ahead on a builder's thread are taken only by the arrival whose positions they
// were made of (by the positions' digest); any other arrival shows rows of its own positions.
TEST_F(DrainFixture, RowsMadeAheadGoOnlyToTheirOwnPositions) {
  // The digest is given by hand instead of being computed, so each test position gets a number of
  // its own, and 0 can stand for a snapshot without one.
  auto held = [](std::string id, std::string quantity, uint64_t digest) {
    state::PortfolioSnapshot snap = snapshot_named("SPY");
    state::PositionRow p;
    p.security_id = id;
    p.symbol = id;
    p.quantity_text = std::move(quantity);
    snap.positions.push_back(std::move(p));
    snap.digests.positions = digest;
    return snap;
  };
  auto shown = [&] {
    std::vector<std::string> out;
    for (const state::HoldingRow& r : s.portfolio.holding_rows.get_untracked())
      out.push_back(r.ticker + " " + r.quantity);
    return out;
  };
  // Two sets are made ahead before either is used, and the second is asked for first. Matching by
  // order of making would hand out the wrong ticker; matching by digest finds the right one.
  window::make_holding_rows_ahead(held("AAPL", "10", 7001));
  window::make_holding_rows_ahead(held("MSFT", "3", 7002));
  window::apply_portfolio_snapshot(s, held("MSFT", "3", 7002));
  EXPECT_EQ(shown(), std::vector<std::string>{"MSFT 3"});
  // Positions no build made rows for ahead, and a snapshot without a digest, make their own.
  window::apply_portfolio_snapshot(s, held("NVDA", "1", 7003));
  EXPECT_EQ(shown(), std::vector<std::string>{"NVDA 1"});
  // A digest of 0 means none, so it must not be matched with anything made ahead. The rows come
  // from the snapshot's own position.
  window::apply_portfolio_snapshot(s, held("AMZN", "2", 0));
  EXPECT_EQ(shown(), std::vector<std::string>{"AMZN 2"});
  // Three other arrivals have come since these rows were made, and the positions are the ones they
  // belong to, so the result is right whether they are still kept or made anew.
  window::apply_portfolio_snapshot(s, held("AAPL", "10", 7001));
  EXPECT_EQ(shown(), std::vector<std::string>{"AAPL 10"});
  // Taken once: the same digest again finds nothing ahead and still shows its own rows.
  window::apply_portfolio_snapshot(s, held("MSFT", "3", 7002));
  EXPECT_EQ(shown(), std::vector<std::string>{"MSFT 3"});
}

// A snapshot posted by any job (a new base currency's among them) brings rows made, and their
// wants guessed, where it was built: the window takes both instead of making them itself.
TEST_F(DrainFixture, APostedSnapshotBringsItsRowsAndTheirWantsMadeAhead) {
  // A guess stands for what the table would need to know in order to measure rows ahead of time.
  // The source number 41 is a marker: finding it again in the result shows that the wants were
  // made with this guess.
  auto guess = std::make_shared<window::HoldingWantsGuess>();
  auto advances = std::make_shared<components::table::AdvanceTables>();
  advances->source = 41;
  guess->advances = advances;
  int owner = 0;
  // The address of `owner` identifies who shared the guess. The same address is used below to take
  // it back, so the variable has to live until then.
  window::share_holding_wants_guess(&owner, guess);
  state::PortfolioSnapshot snap = snapshot_named("SPY");
  state::PositionRow p;
  p.security_id = "VTI";
  p.symbol = "VTI";
  p.value_text = "\u20ac12.00";
  snap.positions.push_back(std::move(p));
  snap.digests.positions = 7101;
  // Posts through post_snapshot rather than the plain slot, because making rows and wants ahead
  // belongs to this way of posting. The snapshot needs its positions digest for that, since rows
  // made ahead are found again by it.
  ctx.mailbox.post_snapshot(std::move(snap));
  drain();
  // Looks the wants up by the list of rows that the window now shows. A list made again by the
  // window would be another one, and the lookup would give nothing.
  const auto wants = window::holding_wants_made_ahead(s.portfolio.holding_rows.get_untracked().list());
  // Taken back before the first check: a failing ASSERT leaves the test at once, and the shared
  // guess would then outlive the objects of this test and reach the ones after it.
  window::share_holding_wants_guess(&owner, nullptr);
  ASSERT_NE(wants, nullptr);
  EXPECT_EQ(wants->source, 41u);
  EXPECT_EQ(wants->rows, 1u);
}

TEST_F(DrainFixture, TagsArriveInDisplayOrderWithBothMembershipMaps) {
  state::PortfolioSnapshot snap = snapshot_named("SPY");
  // Inserted in another order than the one expected, with the pinned tag last, so that neither
  // insertion order nor plain sorting by name could produce the result by chance.
  snap.tags.push_back({core::TagId("t1"), "beta", std::nullopt, std::nullopt, false, std::nullopt, {}});
  snap.tags.push_back({core::TagId("t2"), "Alpha", std::nullopt, std::nullopt, false, std::nullopt, {}});
  snap.tags.push_back({core::TagId("t3"), "zeta", std::nullopt, std::nullopt, true, 0u, {}});
  using M = data::repo::SecurityTagMembership;
  // Three memberships give two maps, one in each direction. The first security has t1 and t3,
  // while t1 has both securities. Order inside a list follows the order of the rows.
  snap.tag_memberships = {M{core::TagId("t1"), core::SecurityId("AAPL"), {}},
                          M{core::TagId("t3"), core::SecurityId("AAPL"), {}},
                          M{core::TagId("t1"), core::SecurityId("MSFT"), {}}};
  Recorder rec;
  in_scope([&] {
    rec.watch(s.subject.symbol_tags, "symbol_tags");
    rec.watch(s.subject.tag_members, "tag_members");
  });
  window::apply_portfolio_snapshot(s, snap);
  std::vector<std::string> names;
  for (const core::Tag& t : s.subject.tags.get_untracked()) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "Alpha", "beta"})) << "pinned first, then by name";
  const auto symbols = s.subject.symbol_tags.get_untracked();
  ASSERT_TRUE(symbols);
  EXPECT_EQ(*symbols->at(core::SecurityId("AAPL")),
            (std::vector<core::TagId>{core::TagId("t1"), core::TagId("t3")}));
  const auto members = s.subject.tag_members.get_untracked();
  ASSERT_TRUE(members);
  EXPECT_EQ(*members->at(core::TagId("t1")),
            (std::vector<core::SecurityId>{core::SecurityId("AAPL"), core::SecurityId("MSFT")}));
  // The number of writes so far, taken so that the second apply can be judged by whether the list
  // grew at all.
  const size_t writes = rec.writes.size();
  window::apply_portfolio_snapshot(s, snap);
  EXPECT_EQ(rec.writes.size(), writes) << "the same memberships are not written again";
}

// Workers read the notes and post them later: a list read before a save must not take the
// saved note back (the open note then read as deleted and closed) when it arrives after the
// save's own list, whether by the mailbox or in a snapshot.
TEST_F(DrainFixture, ANotesListReadBeforeTheShownOneNeverTakesTheSavedNoteBack) {
  // The stamp stands for the time the read began, and a stamp of 0 for a list that has none. Tests
  // set it apart from the ids, so an older list can hold any notes it likes.
  auto list = [](uint64_t read_at, std::vector<std::string> ids) {
    window::NotesUpdate u;
    for (std::string& id : ids) {
      core::UserEvent n;
      n.id = core::UserEventId(std::move(id));
      u.notes.push_back(std::move(n));
    }
    u.read_at = read_at;
    return u;
  };
  auto shown = [&] {
    std::vector<std::string> ids;
    for (const core::UserEvent& n : s.subject.notes.get_untracked()) ids.push_back(n.id.str());
    return ids;
  };
  using Ids = std::vector<std::string>;
  // In the order the reads began: the vault watcher's and a snapshot's before the save, the
  // save's with the new note, a delete's after it.
  const uint64_t watcher = state::stamp_notes_read();
  const uint64_t snapshot_read = state::stamp_notes_read();
  const uint64_t saved = state::stamp_notes_read();
  // The four stamps ascend in the order they are drawn: watcher, snapshot, save, delete. The posts
  // below come in another order, and the stamp has to decide what is shown.
  const uint64_t deleted = state::stamp_notes_read();

  post([&](window::UiMailbox& m) { m.notes.put(list(saved, {"old", "new"})); });
  drain();
  post([&](window::UiMailbox& m) { m.notes.put(list(watcher, {"old"})); });
  drain();
  EXPECT_EQ(shown(), (Ids{"old", "new"})) << "posted in a later drain";

  // Its notes were read after the watcher's but before the save's, so they are refused. The
  // refusal covers the notes alone: the benchmark symbol of the same snapshot is taken.
  state::PortfolioSnapshot snap = snapshot_named("LATE");
  snap.notes = list(0, {"old"}).notes;
  snap.notes_read_at = snapshot_read;
  post([&](window::UiMailbox& m) { m.snapshot.put(snap); });
  drain();
  EXPECT_EQ(shown(), (Ids{"old", "new"})) << "in a snapshot";
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "LATE")
      << "the rest of the snapshot is shown";

  // Both lists are put before one drain, the older read last. A slot that simply kept the latest
  // put would show old and new again, so the stamps have to be compared in the slot and not just
  // in the drain.
  post([&](window::UiMailbox& m) {
    m.notes.put(list(deleted, {}));
    m.notes.put(list(watcher, {"old", "new"}));
  });
  drain();
  EXPECT_TRUE(shown().empty()) << "the later read wins in one drain too, whatever came last";

  // An unstamped list cannot be placed before or after the others, so it is taken as it is, even
  // though stamped lists came before.
  post([&](window::UiMailbox& m) { m.notes.put(list(0, {"fake"})); });
  drain();
  EXPECT_EQ(shown(), (Ids{"fake"})) << "a list of no stamped read is taken";
}

TEST_F(DrainFixture, TheBenchmarkHistoryIsCachedUnderItsTrimmedUpperCasedSymbol) {
  // The spaces and lower case have to disappear from the cache key but stay in the symbol the
  // snapshot shows. A chart that asks for the plain symbol then finds the series, whatever way it
  // was typed in the settings.
  state::PortfolioSnapshot snap = snapshot_named(" spy ");
  snap.benchmark_series = {{1, 2.0}};
  snap.series_fingerprint = 7;
  window::apply_portfolio_snapshot(s, snap);
  const auto cache = s.history.series.get_untracked();
  ASSERT_TRUE(cache->contains({state::SeriesKind::Benchmark, "__benchmark_SPY__"}));
  EXPECT_EQ(window::benchmark_series_key(" spy "), window::benchmark_series_key("SPY"));
  EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, " spy ") << "kept as configured";
}

// ------------------------------------------------------------------------ flow notices

struct ExpectedToast {
  // Holds the three parts of a toast that the flow tests care about. The defaulted comparison lets
  // whole lists be compared, so order and number of toasts are checked along with their texts.
  ToastKind kind;
  std::string title;
  std::optional<std::string> body;
  friend bool operator==(const ExpectedToast&, const ExpectedToast&) = default;
};

// Empties the store while reading it: a second call right after the first gives an empty list, so
// each step should call it once and keep the result.
std::vector<ExpectedToast> shown_toasts() {
  std::vector<ExpectedToast> out;
  for (auto& t : testing::drain_toasts()) out.push_back({t.kind, t.title, t.body});
  return out;
}

TEST_F(DrainFixture, FlowOutcomesRaiseTheirToastsBehindTheirSwitches) {
  // Two failed entries make the reset a mixed outcome: the success message counts what was
  // removed, 120 rows and 3 entries, and a second toast warns about the 2 that remain.
  state::DataResetReport report;
  report.failed_keychain_entries = {"a", "b"};
  report.rows_deleted = 120;
  report.keychain_removed = 3;
  report.brokerage = state::BrokerageDelete::Failed;
  const std::string reset_message =
      "All user data deleted (120 rows, 3 keychain entries) SnapTrade server-side delete failed; Vek retries "
      "it "
      "in the background, and relinking registers a fresh user.";
  const std::string incomplete =
      "2 keychain entries could not be removed; they may still exist on this machine";

  // `post` gets both mailboxes so that a row can fill either or both. The rows use generic
  // lambdas, which take the concrete types when they are stored in the std::function. `refreshes`
  // is the number of price refreshes expected, 0 unless a row says otherwise.
  struct Case {
    const char* name;
    const char* config;
    std::function<void(window::UiMailbox&, window::SyncMailbox&)> post;
    std::vector<ExpectedToast> toasts;
    int refreshes = 0;
  };
  // One rule runs through the rows: a switch that is off silences the good news, the start of an
  // import and its warnings, but not a failure. A failed reset, import or link is told with its
  // switch off, and so is the warning about an incomplete reset.
  const Case cases[] = {
      {"maintenance failed",
       "",
       [](auto& m, auto&) { m.maintenance_result.put(state::MaintenanceFailed{"disk full"}); },
       {{ToastKind::Error, "Maintenance failed", "Action failed: disk full"}}},
      {"compaction is only logged",
       "",
       [](auto& m, auto&) {
         m.maintenance_result.put(state::Compacted{4096, 1024, 1.25});
       },
       {}},
      {"demo failed",
       "",
       [](auto& m, auto&) { m.demo_result.put(Err(std::string("no file"))); },
       {{ToastKind::Error, "Could not load the demo", "no file"}}},
      {"demo loaded",
       "",
       [](auto& m, auto&) { m.demo_result.put(std::optional<std::string>("3 accounts")); },
       {{ToastKind::Success, "Demo portfolio loaded", "3 accounts"}}},
      {"reset with failures",
       "",
       [&](auto& m, auto&) { m.data_reset.put(report); },
       {{ToastKind::Success, "All data reset", reset_message},
        {ToastKind::Warning, "Reset incomplete", incomplete}}},
      {"reset with its switch off",
       "notifications.data_reset = false",
       [&](auto& m, auto&) { m.data_reset.put(report); },
       {{ToastKind::Warning, "Reset incomplete", incomplete}}},
      {"reset failed",
       "notifications.data_reset = false",
       [](auto& m, auto&) { m.data_reset.put(Err(std::string("locked"))); },
       {{ToastKind::Error, "Data reset failed", "Reset failed: locked"}}},
      {"import started",
       "",
       [](auto& m, auto&) { m.import_started.put(std::string("statement.ofx")); },
       {{ToastKind::Info, "Import started", "statement.ofx"}}},
      {"import started, switch off",
       "notifications.import = false",
       [](auto& m, auto&) { m.import_started.put(std::string("statement.ofx")); },
       {}},
      {"import with warnings, switch off",
       "notifications.import = false",
       [](auto& m, auto&) {
         m.import_outcome.put(state::ImportCompleted{"12 rows", "2 skipped"});
       },
       {}},
      {"import with warnings",
       "",
       [](auto& m, auto&) {
         m.import_outcome.put(state::ImportCompleted{"12 rows", "2 skipped"});
       },
       {{ToastKind::Warning, "Import finished with warnings", "12 rows. 2 skipped"}}},
      {"import complete",
       "",
       [](auto& m, auto&) {
         m.import_outcome.put(state::ImportCompleted{"12 rows", {}});
       },
       {{ToastKind::Success, "Import complete", "12 rows"}}},
      {"import failed, switch off",
       "notifications.import = false",
       [](auto& m, auto&) { m.import_outcome.put(state::ImportFailed{"bad file"}); },
       {{ToastKind::Error, "Import failed", "bad file"}}},
      {"account not created",
       "",
       [](auto& m, auto&) { m.account_created.put(Err(std::string("name taken"))); },
       {{ToastKind::Error, "Could not create the account", "name taken"}}},
      {"account updated",
       "",
       [](auto& m, auto&) { m.account_update.put(std::optional<std::string>("Saved")); },
       {{ToastKind::Success, "Accounts", "Saved"}}},
      {"refresh after import", "", [](auto& m, auto&) { m.refresh_after_import = true; }, {}, 1},
      {"workspace imported",
       "",
       [](auto& m, auto&) { m.workspace_import.put(core::ChartWorkspace{}); },
       {{ToastKind::Success, "Workspace imported", "Opened as the active chart tab."}}},
      {"update available",
       "",
       [](auto& m, auto&) {
         m.update_available.put({"2.1.0", "", true});
       },
       {{ToastKind::Info, "Vek 2.1.0 is available", "Click to open Settings > About and install it."}}},
      {"update without notify",
       "",
       [](auto& m, auto&) {
         m.update_available.put({"2.1.0", "", false});
       },
       {}},
      {"account connected",
       "",
       [](auto&, auto& y) {
         // The mark for a link the person asked for is what allows the success toast; the row
         // further down without it stays silent. The summary becomes the first half of the body,
         // and the rest speaks of prices.
         y.link_user_initiated = true;
         y.imported_summary.put(std::string("2 accounts"));
         y.link_result.put(Unit{});
       },
       {{ToastKind::Success, "Account connected", "Imported 2 accounts. Fetching the latest prices now."}}},
      {"connected, then holdings changed",
       "",
       [](auto&, auto& y) {
         // A link and changed holdings in one drain would give two toasts about prices. The
         // connected one already says that prices are being fetched, so the second is left out,
         // but the refresh itself still runs once.
         y.link_user_initiated = true;
         y.link_result.put(Unit{});
         y.refresh_prices = true;
       },
       {{ToastKind::Success, "Account connected", "Fetching the latest prices now."}},
       1},
      {"link not user-initiated", "", [](auto&, auto& y) { y.link_result.put(Unit{}); }, {}},
      {"link failed",
       "notifications.account_sync = false",
       [](auto&, auto& y) { y.link_result.put(Err(std::string("denied"))); },
       {{ToastKind::Error, "Account link failed", "denied"}}},
      {"sync needs reconnecting and misses transactions",
       "",
       [](auto&, auto& y) {
         // Two notices compete for a single toast here, and the need to reconnect wins over the
         // missing transactions. The second one is not added to the body.
         y.sync_user_initiated = true;
         y.reconnect_notice.put(std::string("Schwab"));
         y.missing_transactions_notice.put(std::string("3 missing"));
         y.sync_result.put(Unit{});
       },
       {{ToastKind::Warning, "Synced, but needs reconnecting", "Schwab"}}},
      {"sync misses transactions",
       "",
       [](auto&, auto& y) {
         y.sync_user_initiated = true;
         // A cleared notice is a value that was posted, but it says that there is nothing to
         // reconnect. It must not be taken for a notice, so the missing transactions get the toast
         // in this row.
         y.reconnect_notice.put(state::ClearedNotice{});
         y.missing_transactions_notice.put(std::string("3 missing"));
         y.sync_result.put(Unit{});
       },
       {{ToastKind::Warning, "Synced, some transactions missing", "3 missing"}}},
      {"sync done",
       "",
       [](auto&, auto& y) {
         y.sync_user_initiated = true;
         y.sync_summary.put(std::string("2 accounts"));
         y.sync_result.put(Unit{});
       },
       {{ToastKind::Success, "Accounts synced", "2 accounts"}}},
      {"sync done, switch off",
       "notifications.account_sync = false",
       [](auto&, auto& y) {
         y.sync_user_initiated = true;
         y.sync_result.put(Unit{});
       },
       {}},
      {"sync failed",
       "",
       [](auto&, auto& y) { y.sync_result.put(Err(std::string("timeout"))); },
       {{ToastKind::Error, "Account sync failed", "timeout"}}},
      {"holdings changed",
       "",
       [](auto&, auto& y) { y.refresh_prices = true; },
       {{ToastKind::Info, "Updating prices", "Holdings synced. Keep Vek open while the latest prices load."}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each row, since the switches of one row must not reach the next. The refresh
    // counter is reset for the same reason.
    set_config(c.config);
    refreshes = 0;
    ctx.mailbox.write([&](window::UiMailbox& m) {
      // Taken inside the write to the other mailbox, so that a row can fill both in one closure.
      // Both are released before the drain below, which needs them itself.
      std::lock_guard lock(ctx.mailbox.sync->mu);
      c.post(m, ctx.mailbox.sync->value);
    });
    drain();
    EXPECT_EQ(shown_toasts(), c.toasts);
    EXPECT_EQ(refreshes, c.refreshes);
  }
}

// A large import's "Import started … keep Vek open until the import finishes" waited behind
// the toasts that came after it and showed once they went, long after the import had ended.
// The end of the import, done or failed, withdraws it.
TEST_F(DrainFixture, AnEndedImportWithdrawsItsStartedNotice) {
  // `withdrawn` lists titles, not toasts that were really on screen. A finished import also names
  // an earlier failure, since that is out of date now; a failed one names just the started notice.
  struct Case {
    const char* name;
    state::ImportOutcome outcome;
    std::vector<std::string> withdrawn;
  };
  const Case cases[] = {
      {"done", state::ImportCompleted{"12 rows", {}}, {"Import started", "Import failed"}},
      {"failed", state::ImportFailed{"disk full"}, {"Import started"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    post([](window::UiMailbox& m) { m.import_started.put(std::string("Importing 300 rows from a.csv.")); });
    drain();
    // Takes the started toast out of the store, and the next line empties the withdrawals gathered
    // so far, so the check after the outcome sees what the outcome alone withdrew.
    ASSERT_EQ(testing::drain_toasts().size(), 1u);
    testing::global_toasts()->take_withdrawn();
    post([&](window::UiMailbox& m) { m.import_outcome.put(c.outcome); });
    drain();
    EXPECT_EQ(testing::global_toasts()->take_withdrawn(), c.withdrawn);
    testing::drain_toasts();
  }
}

// A finished import's toast offers "Open review"; once another file is staged, that opens
// the new file's review, and the long card lay over the new review's Commit and Cancel. The
// staging withdraws the earlier import's toasts, a failure's with them.
TEST_F(DrainFixture, StagingAnotherFileWithdrawsTheEarlierImportsToasts) {
  // A summary and a warning outcome together make a finished import whose toast offers the review.
  // The body joins the two texts with a full stop: 12 rows and 1 skipped.
  post([](window::UiMailbox& m) { m.import_summary.put(state::ImportSummary{}); });
  post([](window::UiMailbox& m) { m.import_outcome.put(state::ImportCompleted{"12 rows", "1 skipped"}); });
  drain();
  ASSERT_EQ(shown_toasts(), (std::vector<ExpectedToast>{{ToastKind::Warning, "Import finished with warnings",
                                                         "12 rows. 1 skipped"}}));
  testing::global_toasts()->take_withdrawn();
  // Staging a file names all three titles an earlier import may have ended with. It does not need
  // to know which one was shown; here it was the one with warnings.
  post([](window::UiMailbox& m) {
    m.staged_import.put(state::StagedImport{.return_view = state::View::Accounts});
  });
  drain();
  EXPECT_EQ(testing::global_toasts()->take_withdrawn(),
            (std::vector<std::string>{"Import failed", "Import complete", "Import finished with warnings"}));
}

// The window's first committed import shows its rows on Holdings; a later one goes back to
// the page its import started from.
TEST_F(DrainFixture, TheFirstCommitLandsOnHoldingsAndLaterOnesReturn) {
  // Plays one import from start to end: the window is on the review page, the file is staged with
  // the page to return to, and the commit's summary arrives in a later drain. Setting the view
  // first makes sure that the page seen afterwards was chosen by the commit.
  const auto commit_from = [&](state::View started, std::string message) {
    s.nav.current_view.set(state::View::ImportReview);
    post([&](window::UiMailbox& m) { m.staged_import.put(state::StagedImport{.return_view = started}); });
    drain();
    post([&](window::UiMailbox& m) { m.import_summary.put({std::move(message)}); });
    drain();
  };
  commit_from(state::View::Transactions, "first");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
  commit_from(state::View::Transactions, "second");
  // The same starting page as in the first call leads somewhere else this time, so the difference
  // comes from an import having been committed before and not from the page.
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Transactions);
  commit_from(state::View::Performance, "third");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Performance);
  EXPECT_EQ(s.flows.import_summary.get_untracked()->message, "third");
  // The commit uses up the staged import. The fourth summary below therefore comes without a
  // return page, and Holdings is where it lands.
  EXPECT_FALSE(s.flows.staged_import.get_untracked());

  // A staged import already gone (closed during the commit) leaves nothing to return to.
  post([&](window::UiMailbox& m) { m.import_summary.put({"fourth"}); });
  drain();
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
  testing::drain_toasts();
}

TEST_F(DrainFixture, ADataResetLeavesTwoActivityEntriesAndAnEmptyPortfolio) {
  state::DataResetReport report;
  report.failed_keychain_entries = {"a", "b"};
  report.brokerage = state::BrokerageDelete::Deleted;
  // Sets visible values that the reset has to undo, a total and the mark of a running reset.
  // Without them the zero texts could simply be what an empty state starts with.
  s.portfolio.total_value_text.set("$5.00");
  s.flows.reset_running.set(true);
  post([&](window::UiMailbox& m) { m.data_reset.put(report); });
  drain();
  testing::drain_toasts();
  const auto list = s.status.activity.get_untracked();
  // One entry reports the deletion as succeeded, the other reports the entries that could not be
  // removed as failed. The counts in the first are 0 because this report sets none.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].message,
            "All user data deleted (0 rows, 0 keychain entries) SnapTrade user deleted server-side.");
  EXPECT_EQ(list[0].outcome, activity::kSucceeded);
  EXPECT_EQ(list[1].outcome, activity::kFailed);
  EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "$0.00");
  EXPECT_EQ(s.portfolio.change_text.get_untracked(), "$0.00 (0.00%)");
  EXPECT_FALSE(s.flows.reset_running.get_untracked());
}

// The empty portfolio is in the configured base: whatever names the shown base right after
// the reset (the header, the pages, the agent's snapshot) names it, also when the reset
// lands while a switch of the base is still building.
TEST_F(DrainFixture, ADataResetLeavesThePortfolioEmptyInTheConfiguredBase) {
  using core::Currency;
  // `shown_before` and `config` can disagree. That is the case in which a switch of the base was
  // saved but its build had not arrived when the reset came, and the configured one must win.
  struct Case {
    std::string_view config;
    Currency shown_before;
    Currency expected;
    std::string_view total;
  };
  const Case cases[] = {
      {"general.base_currency = \"EUR\"", Currency::EUR, Currency::EUR, "€0.00"},
      {"general.base_currency = \"JPY\"", Currency::EUR, Currency::JPY, "¥0"},
      {"", Currency::GBP, Currency::USD, "$0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config));
    set_config(c.config);
    state::PortfolioSnapshot shown = snapshot_named("SPY");
    shown.base_currency = c.shown_before;
    // The shown base is kept in two places, in the snapshot and in a signal of its own. Both are
    // set before the reset and both are checked after it, since a reader may use either.
    s.portfolio.portfolio_snapshot.set(shown);
    s.portfolio.base_currency.set(c.shown_before);
    post([&](window::UiMailbox& m) { m.data_reset.put(state::DataResetReport{}); });
    drain();
    testing::drain_toasts();
    EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().base_currency, c.expected);
    // The reset empties the portfolio but keeps the benchmark, which is a choice and not imported
    // data.
    EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().benchmark_symbol, "SPY");
    EXPECT_EQ(s.portfolio.base_currency.get_untracked(), c.expected);
    // The text follows the currency in its number of decimals too: EUR shows two, JPY none.
    EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), c.total);
  }
}

TEST(MaintenanceMessage, SizesInBytesAndTheDurationToOneDecimal) {
  // 1.25 is exact in binary, so it lies exactly between 1.2 and 1.3, and the tie goes to the even
  // digit. The sizes use steps of 1024 bytes.
  EXPECT_EQ(window::maintenance_message(state::Compacted{2048, 1024, 1.25}),
            "Compacted database: 2.0 KB to 1.0 KB (1.0 KB reclaimed, 1.2s)");
  // The file grew from 1024 to 2048 bytes. The reclaimed size is held at 0 and does not turn
  // negative or wrap around, and 0.04 seconds rounds to 0.0.
  EXPECT_EQ(window::maintenance_message(state::Compacted{1024, 2048, 0.04}),
            "Compacted database: 1.0 KB to 2.0 KB (0 B reclaimed, 0.0s)");
  // The fourth number of the result does not appear in the message.
  EXPECT_EQ(window::maintenance_message(state::Pruned{1, 2, 3, 4}),
            "Pruned 1 price rows, 2 live quotes, 3 intraday bars");
}

TEST_F(DrainFixture, OnlyARequestedRefreshEndsWithPricesUpdatedOnce) {
  // `request_before` raises the shared flag ahead of the post, as a person's click would. It is
  // never lowered by the test; the drain does that when it has used the request.
  struct Step {
    bool refreshing;
    bool request_before;
  };
  // Gathers the toasts of all steps into one list, so a toast at the wrong step still counts and a
  // repeated one shows up as a second entry.
  auto run = [&](std::initializer_list<Step> steps) {
    std::vector<ExpectedToast> all;
    for (const Step& step : steps) {
      if (step.request_before) ctx.refresh_requested->store(true);
      post([&](window::UiMailbox& m) { m.prices_refreshing = step.refreshing; });
      drain();
      for (auto& t : shown_toasts()) all.push_back(t);
    }
    return all;
  };
  const std::vector<ExpectedToast> updated = {{ToastKind::Success, "Prices updated", std::nullopt}};
  EXPECT_TRUE(run({{true, false}, {false, false}}).empty()) << "a background refresh";
  // The refresh ends at the second step, and the third posts the same end again. One toast is
  // expected, so the toast belongs to the change from running to not running with a request open.
  EXPECT_EQ(run({{true, true}, {false, false}, {false, false}}), updated);
  // A request made while a refresh runs lasts until that refresh ends.
  EXPECT_EQ(run({{true, false}, {true, true}, {false, false}}), updated);
  EXPECT_FALSE(ctx.refresh_requested->load());
  set_config("notifications.price_refresh = false");
  EXPECT_TRUE(run({{true, true}, {false, false}}).empty());
  EXPECT_FALSE(ctx.refresh_requested->load()) << "the request is used up all the same";
}

TEST_F(DrainFixture, ConnectionToastsOnlyBetweenKnownStates) {
  // Each row lists the states posted one by one and the titles expected over the whole row. The
  // last row repeats both states, which shows that a toast needs a change and not just a post.
  const std::pair<std::vector<uint8_t>, std::vector<std::string>> cases[] = {
      {{window::kOnline}, {}},
      {{window::kOffline}, {}},
      {{window::kOnline, window::kOffline}, {"Vek is offline; showing stored prices"}},
      {{window::kOffline, window::kOnline}, {"Back online"}},
      {{window::kOnline, window::kOnline, window::kOffline, window::kOffline, window::kOnline},
       {"Vek is offline; showing stored prices", "Back online"}},
  };
  // The process's toasts may still hold an earlier test's offline episode: end it unseen.
  toast::report_online(false);
  toast::note_offline();
  testing::drain_toasts();
  for (const auto& [states, titles] : cases) {
    // Each row starts from the unknown state, so its first post is a first finding and not a
    // change. Neither online nor offline raises a toast then.
    s.status.network_state.set(window::kOnlineUnknown);
    std::vector<std::string> shown;
    for (uint8_t online : states) {
      post([&](window::UiMailbox& m) { m.online = online; });
      drain();
      for (auto& t : testing::drain_toasts()) shown.push_back(t.title);
    }
    EXPECT_EQ(shown, titles);
    EXPECT_EQ(s.status.network_state.get_untracked(), states.back());
  }
  post([](window::UiMailbox& m) { m.online = window::kOffline; });
  // Set after the post but before the drain. The transition is judged when the drain runs, against
  // the state shown at that time, so this counts as going from online to offline.
  s.status.network_state.set(window::kOnline);
  drain();
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].kind, ToastKind::Warning);
  EXPECT_EQ(toasts[0].body, "Retrying automatically. The activity log has the details.");
}

// ------------------------------------------------------------------------ producers

TEST_F(DrainFixture, FourProducersPostingWhileTheDrainRunsArriveOnceAndInOrder) {
  constexpr int kProducers = 4;
  constexpr int kPosts = 400;
  // Filled by the hook, which runs inside the drain and so on the test's own thread. The producers
  // never touch it, and it needs no lock.
  std::vector<std::vector<int>> seen(kProducers);
  ctx.agent.ui_pref = [&](const state::AppState&, window::UiPrefRequest r) {
    // The surface text is used as an envelope: producer 2 sends its post 17 as "2:17". The first
    // character gives the producer and the text from index 2 on the number, which works as long as
    // the producers have single digits.
    const int producer = r.surface[0] - '0';
    seen[producer].push_back(std::stoi(r.surface.substr(2)));
  };
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p) {
    threads.emplace_back([&, p] {
      for (int k = 0; k < kPosts; ++k) {
        window::UiPrefRequest r{std::to_string(p) + ":" + std::to_string(k), {}};
        // The request is made outside the closure and moved in, so the string work is done before
        // the mailbox is entered and the four threads stand in each other's way less.
        ctx.mailbox.write([&](window::UiMailbox& m) { m.ui_pref_requests.push_back(std::move(r)); });
      }
      done.fetch_add(1);
    });
  }
  while (done.load() < kProducers) drain();
  for (auto& t : threads) t.join();
  // A producer may post after the last drain of the loop began and count itself done before the
  // loop looks again. This drain, after the threads have ended, picks up such posts.
  drain();
  for (int p = 0; p < kProducers; ++p) {
    // The size shows that nothing was lost or doubled, and the loop shows the order within one
    // producer. The order between producers is left open, because it depends on the scheduling.
    ASSERT_EQ(seen[p].size(), size_t{kPosts}) << "producer " << p;
    for (int k = 0; k < kPosts; ++k) ASSERT_EQ(seen[p][k], k) << "producer " << p;
  }
}

TEST(UiMailboxPost, AppendsThePostAndWakesTheWindow) {
  auto waker = std::make_shared<testing::CountingWaker>();
  window::MailboxHandle mailbox;
  mailbox.waker = waker;
  // Posts through the free function, which must both store the update and wake the window. An
  // update stored without a wake would stay unseen until something else woke the window.
  post(mailbox, window::ActivityUpdate{"done", 7, activity::kSucceeded, activity::kFinished});
  EXPECT_EQ(waker->wakes.load(), 1);
  std::lock_guard lock(mailbox.ui->mu);
  ASSERT_EQ(mailbox.ui->value.activity_posts.size(), 1u);
  EXPECT_EQ(std::get<window::ActivityUpdate>(mailbox.ui->value.activity_posts[0]).sequence, 7u);
}

// ------------------------------------------------------------------------ bridge and ticker

// Counts mailbox writes so a test can wait for the bridge's next round.
class RoundCountingWaker final : public platform::UiWaker {
 public:
  void wake() override {
    {
      // The count changes under the lock that wait_for holds while it checks. Without it, a wake
      // could fall between the check and the start of the wait, and its notification would be
      // missed.
      std::lock_guard lock(mu_);
      ++wakes_;
    }
    cv_.notify_all();
  }
  // Waits for a total since construction and not for n further wakes, so a wake that came before
  // the call counts. The limit of 30 seconds turns a bridge that never posts into a failed
  // expectation instead of a test that hangs.
  bool wait_for(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 30s, [&] { return wakes_ >= n; });
  }
  int wakes() {
    std::lock_guard lock(mu_);
    return wakes_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int wakes_ = 0;
};

// Holds the sending ends of the bridge's four inputs and a mailbox of its own. A test sends a
// change, lets next_round wait for the bridge to post, and looks at what it took. Changes to
// `inputs` have to be made before start, which moves them away.
struct BridgeFixture : ::testing::Test {
  BridgeFixture() {
    auto [status_tx, status_rx] = data::LatestValue<std::optional<core::Instant>>::make({});
    auto [refresh_tx, refresh_rx] = data::LatestValue<bool>::make(false);
    auto [online_tx, online_rx] = data::LatestValue<state::NetworkState>::make(state::NetworkState::Unknown);
    auto [flag_tx, flag_rx] = data::LatestValue<uint8_t>::make(kSyncFlagNone);
    // The senders are kept in optionals so that a single input can be closed by resetting it.
    // Destroying the sender is how the bridge learns that no more changes will come.
    status.emplace(std::move(status_tx));
    refreshing.emplace(std::move(refresh_tx));
    online.emplace(std::move(online_tx));
    flag.emplace(std::move(flag_tx));
    mailbox.waker = waker;
    auto benchmark = std::make_shared<window::Locked<std::string>>();
    benchmark->value = "SPY";
    inputs.emplace(UiBridgeInputs{status_rx, refresh_rx, online_rx, flag_rx, activity, benchmark,
                                  std::make_shared<window::Locked<core::Currency>>(), nullptr, mailbox,
                                  nullptr, nullptr});
    // Numbers the builds in the benchmark name, as in SPY#1. A test can then tell not just that a
    // round brought a snapshot but also whether builds were made in rounds that brought none.
    inputs->rebuild = [this](const std::string& benchmark, core::Currency) {
      return snapshot_named(benchmark + "#" + std::to_string(++rebuilds));
    };
    inputs->start_workers = [this] { ++starts; };
  }
  void start() {
    // Moves the inputs into the thread, so this can be called once and `inputs` must not be used
    // afterwards. The hooks inside still point at the fixture, whose counters are atomic because
    // they are raised on this thread and read by the test.
    thread = std::thread([in = std::move(*inputs)]() mutable { run_ui_bridge(std::move(in)); });
  }
  // Closes every input and waits for the bridge to end.
  void finish() {
    // The order counts: the inputs are closed first, since joining a bridge that still waits for
    // changes would never return. A second call finds empty optionals and a thread that cannot be
    // joined, and does nothing.
    status.reset();
    refreshing.reset();
    online.reset();
    flag.reset();
    if (thread.joinable()) thread.join();
  }
  // Ends the thread before the members are destroyed. A test that returned early through an ASSERT
  // would otherwise destroy a running std::thread, which terminates the process.
  ~BridgeFixture() override { finish(); }

  // Waits for the next round and takes what it posted.
  window::UiMailbox next_round() {
    // `rounds` counts the rounds taken so far, so this waits for exactly one wake more than
    // before. It is an EXPECT because the function returns a value, and an ASSERT can be used only
    // where nothing is returned.
    EXPECT_TRUE(waker->wait_for(++rounds));
    std::lock_guard lock(mailbox.ui->mu);
    // Takes the whole mailbox and puts a new one in its place, since a moved-from one may still
    // hold plain values such as the flags. Each round is therefore seen alone, and what a round
    // shows was posted by that round.
    window::UiMailbox taken = std::move(mailbox.ui->value);
    mailbox.ui->value = window::UiMailbox{};
    return taken;
  }

  std::shared_ptr<RoundCountingWaker> waker = std::make_shared<RoundCountingWaker>();
  window::MailboxHandle mailbox;
  std::shared_ptr<activity::ActivityList> activity = std::make_shared<activity::ActivityList>();
  std::optional<data::LatestValue<std::optional<core::Instant>>::Sender> status;
  std::optional<data::LatestValue<bool>::Sender> refreshing;
  std::optional<data::LatestValue<state::NetworkState>::Sender> online;
  std::optional<data::LatestValue<uint8_t>::Sender> flag;
  std::optional<UiBridgeInputs> inputs;
  std::atomic<int> rebuilds{0};
  std::atomic<int> starts{0};
  int rounds = 0;
  std::thread thread;
};

// The window seeds the mailbox with the last sync read at start-up; rounds before this
// run's first sync keep it, so the status bar does not fall back to "Not synced".
TEST_F(BridgeFixture, RoundsBeforeTheFirstSyncKeepTheLabelReadAtStart) {
  {
    // Seeded before the thread starts, as the window does it. The round that follows has no sync
    // to report and has to leave this label where it is, not overwrite it with nothing.
    std::lock_guard lock(mailbox.ui->mu);
    mailbox.ui->value.last_sync_label = "Last sync: Mar 5";
  }
  start();
  refreshing->send(true);
  window::UiMailbox first = next_round();
  EXPECT_EQ(first.last_sync_label, "Last sync: Mar 5");
  EXPECT_FALSE(first.last_sync_at.pending());
}

TEST_F(BridgeFixture, EachChangeRebuildsAndPostsExceptWhenTheSyncFlagTurnsTrue) {
  // Pushed before the start so that the first round has something to bring. The second round finds
  // the list empty, which shows that entries are handed over once.
  activity->push(activity::ActivityKind::Sync, activity::kSucceeded, "synced");
  start();

  // No sync yet: an empty label, no time.
  refreshing->send(true);
  window::UiMailbox first = next_round();
  EXPECT_EQ(starts.load(), 1);
  EXPECT_EQ(first.snapshot.take()->benchmark_symbol, "SPY#1");
  EXPECT_EQ(first.last_sync_label, std::nullopt);
  EXPECT_FALSE(first.last_sync_at.pending());
  EXPECT_TRUE(first.prices_refreshing);
  ASSERT_EQ(first.activity.size(), 1u);
  EXPECT_FALSE(first.sync_flag.pending()) << "a flag of none posts nothing";

  const core::Instant at = core::parse_rfc3339("2026-03-05T14:03:09Z").value();
  // The label depends on the present day, so the expected text is worked out with the same
  // function. The stored form is fixed and can be written out: the same instant with a numeric
  // offset instead of Z.
  status->send(at);
  window::UiMailbox second = next_round();
  EXPECT_EQ(second.snapshot.take()->benchmark_symbol, "SPY#2");
  EXPECT_EQ(second.last_sync_label, last_sync_texts(at, data::local_today()).label);
  EXPECT_EQ(second.last_sync_at.take(), "2026-03-05T14:03:09+00:00");
  EXPECT_TRUE(second.activity.empty());

  // The one change that does not rebuild. The flag and the label are still posted, so the window
  // learns that a sync has begun while the snapshot waits.
  flag->send(kSyncFlagTrue);
  window::UiMailbox held = next_round();
  EXPECT_FALSE(held.snapshot.pending()) << "the round the flag turns true holds the rebuild back";
  EXPECT_EQ(held.sync_flag.take(), true);
  EXPECT_EQ(held.last_sync_label, last_sync_texts(at, data::local_today()).label);

  online->send(state::NetworkState::Offline);
  window::UiMailbox later = next_round();
  // The number 3 follows directly on 2, so no build was made and thrown away in the round before.
  // The flag is still true here; it is the turn to true that holds a rebuild back, not the state.
  EXPECT_EQ(later.snapshot.take()->benchmark_symbol, "SPY#3") << "another input's change rebuilds";
  EXPECT_EQ(later.online, window::kOffline);
  EXPECT_EQ(later.sync_flag.take(), true);

  flag->send(kSyncFlagFalse);
  EXPECT_EQ(next_round().snapshot.take()->benchmark_symbol, "SPY#4");
  finish();
  // finish has joined the thread, so the count is final, and an extra round posted on the way out
  // would be visible here.
  EXPECT_EQ(waker->wakes(), rounds) << "closing the inputs ends the bridge without another round";
}

TEST_F(BridgeFixture, AStopEndsTheBridgeWhileItsInputsAreOpen) {
  auto stop = std::make_shared<BridgeStop>();
  // Set before start, which hands the inputs to the thread. The test keeps its own pointer to the
  // same object to make the request.
  inputs->stop = stop;
  start();
  refreshing->send(true);
  (void)next_round();
  stop->request();
  // Joined directly, without closing the inputs first, because ending while they are open is what
  // is tested. The destructor's finish then finds nothing left to join.
  thread.join();
  EXPECT_EQ(waker->wakes(), rounds) << "a stop ends the bridge without another round";
  EXPECT_TRUE(refreshing->send(false)) << "the inputs are still open";
}

// A moment in the machine's zone, as a person's clock reads it.
core::Instant local_instant(int y, int mon, int day, int hour, int min) {
  // The C calendar structure counts years from 1900 and months from 0, hence the two subtractions.
  // A daylight saving value of -1 lets mktime work out whether it applies, so the wall time is
  // right in the zone of the machine that runs the test.
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = min;
  // A second other than 0, so that a label showing seconds or rounding the minute would differ
  // from the expected 14:03.
  t.tm_sec = 9;
  t.tm_isdst = -1;
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::from_time_t(std::mktime(&t)));
}

TEST(LastSyncTexts, TheTimeTodayTheDayOtherwiseAlikeAtStartAndAfterASync) {
  using std::chrono::year;
  const core::Instant at = local_instant(2026, 3, 5, 14, 3);
  // The same instant read on three days: on the day itself the label shows the time, later in that
  // year the day, and in another year the day with its year.
  const struct {
    core::Date today;
    const char* label;
  } cases[] = {
      {year{2026} / 3 / 5, "Last sync: 14:03"},
      {year{2026} / 3 / 6, "Last sync: Mar 5"},
      {year{2027} / 1 / 2, "Last sync: Mar 5, 2026"},
  };
  for (const auto& c : cases) {
    const auto texts = last_sync_texts(at, c.today);
    EXPECT_EQ(texts.label, c.label);
    // Read back from the stored setting at the next start, the status bar reads the same.
    jobs::StartupState stored;
    // Stores the instant as text, as the settings do, and reads it back. The label and the instant
    // must both survive the round trip, since the next start has nothing else to go by.
    stored.last_yahoo_at = std::optional<std::string>(core::format_rfc3339_z(at));
    EXPECT_EQ(stored.last_sync_text(c.today), c.label);
    EXPECT_EQ(stored.last_sync_instant(), at);
  }
  EXPECT_EQ(last_sync_texts(at, year{2026} / 3 / 5).utc, core::format_rfc3339_offset(at));
  EXPECT_EQ(last_sync_texts(std::nullopt, year{2026} / 3 / 5).label, std::nullopt);
}

// A label written shortly before midnight reads as that day once the day has turned, with no
// sync in between; a scheduler that fires early (as a test's does) ends the wait for the turn.
class DayTurn : public testing::UiContextTest {};

TEST_F(DayTurn, ASyncTimeShownBeforeMidnightReadsAsItsDayAfter) {
  // Instants count in nanoseconds, while the system clock's own unit depends on the platform. The
  // cast makes them fit for arithmetic with the manual clock's wall time.
  const auto to_wall = [](core::Instant at) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(at);
  };
  const core::Instant synced = local_instant(2026, 12, 29, 23, 50);
  const auto before_midnight = to_wall(local_instant(2026, 12, 29, 23, 58));
  // Advances by the difference to the wanted moment, since the manual clock is moved by a step and
  // not set to a time.
  clock->advance(before_midnight - clock->wall());
  const std::optional<std::string> stored = core::format_rfc3339_offset(synced);
  std::vector<std::string> shown;
  scope.run([&] {
    // Reading watched_today inside the effect does two things: it makes the effect run again when
    // the day changes, and it has a wait for the next turn of the day scheduled.
    reactive::create_effect([&] {
      shown.push_back(
          window::last_sync_label_on(stored, "Last sync: 23:50", ui_context::watched_today()).value_or(""));
    });
  });
  ASSERT_EQ(shown, std::vector<std::string>{"Last sync: 23:50"});
  ASSERT_EQ(scheduler->pending.size(), 1u);
  // local_instant sets second 9, so the clock stands at 23:58:09 and midnight is 111 seconds away.
  // The bounds below leave a little room on either side for how the wait is rounded.
  const auto wait = scheduler->pending.front().delay;
  EXPECT_GT(wait, 90s);
  EXPECT_LE(wait, 125s) << "two minutes and a second to the turn of the day";

  clock->advance(wait);
  // The clock is moved first and the callback fired after it, as with a real timer. The callback
  // looks at the clock to see whether the day has changed, so firing alone would not be enough.
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(shown, (std::vector<std::string>{"Last sync: 23:50", "Last sync: Dec 29"}));
  ASSERT_EQ(scheduler->pending.size(), 1u) << "and waits for the next turn";
  // Fires the next wait without moving the clock, so the day is still the same. The callback does
  // not schedule itself again, which keeps a scheduler that fires at once from running in an
  // endless loop, and the effect does not run a third time.
  EXPECT_TRUE(scheduler->fire()) << "fired a day early";
  EXPECT_TRUE(scheduler->pending.empty()) << "an early fire ends the chain";
  EXPECT_EQ(shown.size(), 2u);

  // Without a stored instant the label stays as written.
  EXPECT_EQ(window::last_sync_label_on(std::nullopt, "Last sync: 23:50", core::Date{}), "Last sync: 23:50");
  // A stored text that cannot be read as an instant is treated like a missing one: the label
  // passed in comes back, here none at all.
  EXPECT_EQ(window::last_sync_label_on(std::string("garbled"), std::nullopt, core::Date{}), std::nullopt);
}

TEST(BusyTicker, MovesTheTickOnlyWhileHistoryRequestsRun) {
  auto clock = std::make_shared<data::ManualClock>();
  data::RuntimeOptions opts;
  // One worker and a manual clock: the ticker's sleeps end when the test advances the clock, so
  // the number of ticks can be counted exactly.
  opts.workers = 1;
  opts.clock = clock;
  auto rt = data::Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  auto waker = std::make_shared<testing::CountingWaker>();
  window::MailboxHandle mailbox;
  mailbox.waker = waker;
  auto in_flight = std::make_shared<std::atomic<uint32_t>>(0);
  start_busy_ticker((*rt)->handle(), in_flight, mailbox);
  // The ticker starts on the runtime's thread. Advancing before it has gone to sleep would pass by
  // a sleep that does not exist yet, and the tick counts below would come out short.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  auto tick = [&] {
    // The ticker writes from another thread, so the value is read under the mailbox lock. Nothing
    // drains this mailbox, and the tick seen is the latest one posted.
    std::lock_guard lock(mailbox.ui->mu);
    return mailbox.ui->value.tick;
  };
  for (int i = 0; i < 5; ++i) clock->advance(kBusyTickPeriod);
  EXPECT_EQ(tick(), 0u);
  EXPECT_EQ(waker->wakes.load(), 0) << "an idle ticker never touches the mailbox";

  in_flight->store(1);
  // Twelve separate steps of one period each give twelve ticks while a request is in flight. The
  // five idle periods before it left no trace, so the count starts from 0.
  for (int i = 0; i < 12; ++i) clock->advance(kBusyTickPeriod);
  EXPECT_EQ(tick(), 12u);
  // One millisecond short of a full period, so the sleep does not end and no tick is added.
  clock->advance(kBusyTickPeriod - 1ms);
  EXPECT_EQ(tick(), 12u);

  in_flight->store(0);
  // Completes the unfinished period and goes far beyond it. The ticker wakes but finds no request
  // in flight, so the tick stays at 12: it is neither raised nor set back to 0.
  clock->advance(10 * kBusyTickPeriod);
  EXPECT_EQ(tick(), 12u);
  (*rt)->shutdown();
}

}  // namespace
}  // namespace vek::app::services
