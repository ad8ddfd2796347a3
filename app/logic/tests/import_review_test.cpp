// The import review page without a display: its state through the mailbox steps, the three
// modes, the derived plan and the staged identity, the commit action and its texts, the
// close and the cancel requests, and the frame's texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/flows/import/import_launchers.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/import_review/account_card.h"
#include "app/logic/pages/import_review/close_discard.h"
#include "app/logic/pages/import_review/commit_bar.h"
#include "app/logic/pages/import_review/review_cards.h"
#include "app/logic/pages/import_review/review_frame.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/frame/root_bindings.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/state/app_state.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace import_review_tests {

using core::import::ImportDecisions;
using core::import::ImportPlan;
using core::import::RowKind;
using core::import::RowStatus;
using state::View;
using namespace import_review;
using namespace std::chrono_literals;

// A generic export of buys of a stored symbol in a stored account (two unless asked for
// more): ready to commit.
std::shared_ptr<const ImportPlan> staged_plan(std::string sha = std::string(64, 'a'), int rows = 2) {
  // The statement is filled first and then shared with the plan; the plan's account and security
  // choices point at stored records, so no row is left waiting for an account or a symbol.
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  st->source_name = "export.csv";
  st->file_sha256 = std::move(sha);
  st->accounts = {"X1"};
  for (int i = 0; i < rows; ++i) {
    // Days run from 3 to 22 and the year moves on every 20 rows, so any row count gives valid,
    // distinct dates: row 0 is 2025-01-03, row 19 is 2025-01-22 and row 20 is 2026-01-03.
    const int day = 3 + i % 20;
    core::StatementRow row;
    row.reference = std::to_string(i);
    row.account = "X1";
    row.symbol = "AAPL";
    row.quantity = core::dec("1");
    row.price = core::dec("10");
    row.amount = core::dec("10");
    row.trade_date = std::chrono::year(2025 + i / 20) / 1 / day;
    row.kind = core::TransactionKind::Buy;
    st->rows.push_back(row);
  }
  ImportPlan plan;
  plan.statement = st;
  plan.known_accounts = {{core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", std::nullopt, 0, false}};
  plan.accounts = {
      {"X1", core::import::AccountChoice::existing(core::AccountId("acc-1")), std::nullopt, 2, 0}};
  plan.securities = {{"AAPL", std::nullopt, std::nullopt,
                      core::import::SecurityChoice::existing(core::SecurityId("sec-aapl")),
                      static_cast<uint64_t>(rows)}};
  // The look-up is off in the staged plan's own decisions. The staging test relies on this to tell
  // what is carried over into fresh decisions.
  plan.decisions.lookup_online = false;
  // Building from the seed plan fills in the counts and the ready state; the fields set above are
  // only its input.
  return std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions));
}

// Each call builds a new plan object, so two calls give two different staged imports even though
// their contents match. To stage the same import twice, keep one value and copy it.
state::StagedImport staged_import(std::optional<View> return_view = View::Performance) {
  return state::StagedImport{
      staged_plan(), {}, std::make_shared<const std::string>("Date,Symbol\n"), 1536, return_view};
}

// Leaves out the second row of the default plan, so a plan rebuilt with it has one new transaction
// and one excluded row.
ImportDecisions one_exclusion() {
  ImportDecisions d;
  d.excluded_rows.insert({RowKind::Transaction, 1});
  return d;
}

state::ImportSummary committed(std::string message = "Imported 2 new transactions") {
  state::ImportSummary c;
  c.message = std::move(message);
  c.plan = staged_plan();
  // The time is 2026-03-05 14:05 local; the committed line shows its hour and minute.
  c.committed_at = core::LocalDateTime(
      std::chrono::local_days(std::chrono::year(2026) / 3 / 5).time_since_epoch() + 14h + 5min);
  c.file_size = 900;
  return c;
}

// Holds an application state, the page's signals and a drain context over the same state, with no
// window. Effects are not installed by the fixture: a test that needs the identity binding, the
// plan effect or the cancel effect installs it itself, inside the scope.
class ImportReview : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration directory is pointed into the temporary home before the state is created,
    // so that nothing started from here on finds the user's own settings.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    // Signals and effects made by the tests belong to this child scope, and disposing it in
    // TearDown ends them together. An effect that captures a test's local variables is not
    // triggered after that test by later changes.
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    // The drain works on the state the tests read, so a posted value shows up in the test's own
    // signals.
    ctx.app = s;
    ctx.refresh_requested = std::make_shared<std::atomic<bool>>(false);
    host = scope.run([&] { return make_page_host_signals(s.flows, 1440); });
    review = review_state(s, host);
    // Toasts are drained here and again in TearDown, so those raised by one test are not counted
    // in the next.
    testing::drain_toasts();
  }
  void TearDown() override {
    testing::drain_toasts();
    scope.dispose();
  }
  // Writes to the mailbox and drains it at once on the same thread, as a frame would, so a test
  // can check the state on the next line. The drain runs inside the scope because its steps may
  // create or change reactive state.
  template <class F>
  void post(F&& f) {
    ctx.mailbox.write(std::forward<F>(f));
    scope.run([&] { window::drain_ui_mailbox(ctx); });
  }
  void stage(state::StagedImport staged) {
    post([&](window::UiMailbox& m) { m.staged_import.put(std::move(staged)); });
  }
  // Builds the state that lives as long as one opened page, such as the discard dialog's flag and
  // the last cancel request seen. A test that opens the page again calls this again.
  ReviewPageLocal page(bool read_only = false) {
    return scope.run([&] { return make_page_local(review, read_only, nullptr); });
  }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
  window::DrainContext ctx;
  PageHostSignals host;
  ImportReviewState review;
};

// ------------------------------------------------------------------ the mailbox steps

TEST_F(ImportReview, EachMailboxStepChangesTheReviewStateInItsOrder) {
  // The binding turns the staged import into the page's identity signal, and the effect derives
  // the plan the page shows. Without them the state would change while the plan stayed empty.
  scope.run([&] {
    install_staged_identity_binding(s.flows.staged_import, host.staged);
    install_plan_effect(review);
  });
  int plans = 0;
  scope.run([&] {
    // Reading the plan subscribes this effect to it, so the counter goes up once for each plan
    // published, intermediate ones included.
    reactive::create_effect([&] {
      (void)review.plan.get();
      ++plans;
    });
  });
  s.nav.current_view.set(View::Performance);

  // Staging over an earlier review: its decisions, notice and last-import flag go, and the
  // plan is derived once, from the fresh decisions.
  stage(staged_import());
  s.flows.decisions.set(one_exclusion());
  s.flows.review_message.set(std::string("old notice"));
  s.flows.show_last_import.set(true);
  s.flows.commit_running.set(true);
  // The effect's first run and the first staging have already counted, so the counter starts again
  // just before the step under test.
  plans = 0;
  stage(staged_import());
  ImportDecisions fresh;
  fresh.lookup_online = false;
  EXPECT_EQ(s.flows.decisions.get_untracked(), fresh)
      << "only the staged plan's online look-up choice is kept";
  EXPECT_FALSE(s.flows.review_message.get_untracked());
  EXPECT_FALSE(s.flows.show_last_import.get_untracked());
  EXPECT_FALSE(s.flows.commit_running.get_untracked());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::ImportReview);
  // If the staged import and the reset decisions were published one after the other, a plan mixing
  // the new file with the old exclusion would appear in between and the count would be higher.
  EXPECT_EQ(plans, 1) << "the staging is one step";
  ASSERT_TRUE(review.plan.get_untracked());
  EXPECT_EQ(review.plan.get_untracked()->new_transactions, 2u);

  // A re-read keeps the decisions (even for rows it no longer has) and the page.
  s.flows.decisions.set(one_exclusion());
  s.flows.review_message.set(std::string("stale"));
  s.flows.commit_running.set(true);
  s.nav.current_view.set(View::Holdings);
  // A re-read travels in its own slot, and that is how the drain tells it from a fresh staging,
  // which would reset the decisions and change the page.
  post([&](window::UiMailbox& m) { m.review_update.put(staged_import()); });
  EXPECT_EQ(s.flows.decisions.get_untracked(), one_exclusion());
  EXPECT_FALSE(s.flows.review_message.get_untracked());
  EXPECT_FALSE(s.flows.commit_running.get_untracked());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
  // The exclusion is applied to the plan just read, so the kept decisions and the shown plan
  // agree.
  EXPECT_EQ(review.plan.get_untracked()->excluded_rows, 1u);
  // A re-read that failed only says why.
  post([&](window::UiMailbox& m) { m.review_update.put(std::string("The mapping has no date column")); });
  EXPECT_EQ(s.flows.review_message.get_untracked(), "The mapping has no date column");
  EXPECT_TRUE(s.flows.staged_import.get_untracked());

  // A notice ends a running commit; a failed run too, keeping what the user can commit again.
  s.flows.commit_running.set(true);
  post([&](window::UiMailbox& m) { m.review_message.put(std::string("The database changed")); });
  EXPECT_EQ(s.flows.review_message.get_untracked(), "The database changed");
  EXPECT_FALSE(s.flows.commit_running.get_untracked());
  s.flows.commit_running.set(true);
  // Only the running flag is cleared. If the staged import or the decisions went too, the user
  // would have to start the import over after a passing failure.
  post([&](window::UiMailbox& m) { m.import_outcome.put(state::ImportFailed{"disk full"}); });
  EXPECT_FALSE(s.flows.commit_running.get_untracked());
  EXPECT_TRUE(s.flows.staged_import.get_untracked());
  EXPECT_EQ(s.flows.decisions.get_untracked(), one_exclusion());

  // Finished: the first commit of the window lands on Holdings, a later one goes back.
  s.nav.current_view.set(View::ImportReview);
  // The staged import names Performance as its return page, yet the first commit goes to Holdings;
  // the return page counts from the second commit on, as Transactions shows below.
  post([&](window::UiMailbox& m) { m.import_summary.put(committed("first")); });
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
  EXPECT_FALSE(s.flows.staged_import.get_untracked());
  // The plan goes with the staged import, so the page cannot offer rows that are already written.
  EXPECT_FALSE(review.plan.get_untracked());
  EXPECT_EQ(s.flows.decisions.get_untracked(), one_exclusion()) << "kept until the next staging";
  stage(staged_import(View::Transactions));
  post([&](window::UiMailbox& m) { m.import_summary.put(committed("second")); });
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Transactions);
}

// A review left on the raw file at a skipped row's line: the next file staged opened there
// too, another file's line highlighted. A fresh staging opens on Transactions with no line; a
// re-read of the same review keeps where the user was.
TEST_F(ImportReview, AFreshReviewOpensOnItsTransactionsWithNoLineFocused) {
  // The reset listens to the review session and not to the staged import, because a re-read
  // replaces the staged import as well and must leave the tab and the line alone.
  scope.run([&] { install_fresh_review_reset(s.flows.review_session, host); });
  const auto left_at_a_line = [&] {
    host.summary_tab.set(SummaryTab::RawText);
    host.focused_line.set(uint64_t{3});
  };
  stage(staged_import());
  left_at_a_line();
  post([&](window::UiMailbox& m) { m.review_update.put(staged_import()); });
  EXPECT_EQ(host.summary_tab.get_untracked(), SummaryTab::RawText) << "a re-read";
  EXPECT_EQ(host.focused_line.get_untracked(), std::optional<uint64_t>(3));

  // Both ways to a new review are tried, since a commit removes the staged import first, while
  // staging over an open review replaces it directly.
  for (const bool committed_first : {false, true}) {
    SCOPED_TRACE(committed_first ? "after a commit" : "over the open review");
    left_at_a_line();
    if (committed_first) post([&](window::UiMailbox& m) { m.import_summary.put(committed()); });
    stage(staged_import());
    EXPECT_EQ(host.summary_tab.get_untracked(), SummaryTab::Transactions);
    EXPECT_EQ(host.focused_line.get_untracked(), std::nullopt);
  }
}

TEST_F(ImportReview, ALargeStatementsPlanComesFromTheWorkerAndOnlyTheNewestIsShown) {
  std::vector<std::pair<uint64_t, ImportDecisions>> asked;
  // The fake worker only notes what it is asked, with the number of each request. The test then
  // answers by hand, in the order it wants.
  s.shared->callbacks.import.derive_review_plan = std::make_shared<const PlanDeriver::element_type>(
      [&](uint64_t generation, const state::StagedImport&, const ImportDecisions& d) {
        asked.emplace_back(generation, d);
      });
  // The review state is built again now that the callback is in place; the one from SetUp was made
  // before it was set.
  review = review_state(s, host);
  scope.run([&] {
    install_staged_identity_binding(s.flows.staged_import, host.staged);
    install_plan_effect(review);
  });
  const auto large = [] {
    state::StagedImport staged = staged_import();
    // One row above the limit is the smallest statement that goes to the worker; the limit itself
    // is taken from the constant, so changing it does not break the test.
    staged.plan = staged_plan(std::string(64, 'b'), static_cast<int>(kPlanRowsDerivedAtOnce) + 1);
    return staged;
  };
  // An empty plan is enough, because the checks below ask which plan object is shown and not what
  // it contains.
  const auto derived = [](uint64_t generation) {
    return state::DerivedPlan{generation, std::make_shared<const ImportPlan>()};
  };

  stage(large());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(review.plan.get_untracked()) << "none shown until the worker answers";
  s.flows.decisions.set(one_exclusion());
  // The edit asks again without waiting for the first answer, so two requests are open at the same
  // time.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].second, one_exclusion());
  // The first answer arrives after the edit asked for another: dropped.
  post([&](window::UiMailbox& m) { m.review_plan.put(derived(asked[0].first)); });
  EXPECT_FALSE(review.plan.get_untracked());
  const state::DerivedPlan newest = derived(asked[1].first);
  post([&](window::UiMailbox& m) { m.review_plan.put(newest); });
  EXPECT_EQ(review.plan.get_untracked(), newest.plan);

  // An edit keeps the plan shown until its own comes; a new staged import shows none.
  s.flows.decisions.set({});
  EXPECT_EQ(asked.size(), 3u);
  // Keeping the old plan avoids an empty page at each edit. After a new staging the old plan
  // describes another file, so there it is taken away at once.
  EXPECT_EQ(review.plan.get_untracked(), newest.plan);
  stage(large());
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_FALSE(review.plan.get_untracked());

  // A small statement is planned at once.
  stage(staged_import());
  // The request count has not moved, so the plan came from the calling thread and not from the
  // worker.
  EXPECT_EQ(asked.size(), 4u);
  ASSERT_TRUE(review.plan.get_untracked());
  EXPECT_EQ(review.plan.get_untracked()->new_transactions, 2u);
}

TEST_F(ImportReview, TheWorkerPostsTheRebuiltPlanUnderItsNumber) {
  auto waker = std::make_shared<testing::CountingWaker>();
  window::MailboxHandle mailbox;
  mailbox.waker = waker;
  // The number 7 is arbitrary: the run hands it back unchanged, so that the drain can tell whether
  // the answer is still wanted.
  import_flow::start_review_plan(mailbox, 7, staged_import(), one_exclusion());
  // The worker writes the slot from its own thread, so even looking at it takes the mailbox lock.
  const auto posted = [&] {
    std::lock_guard lock(mailbox.ui->mu);
    return mailbox.ui->value.review_plan.pending();
  };
  ASSERT_TRUE(waker->wait_until(posted));
  // The lock is taken only after the wait. Held earlier, it would stop the worker from posting,
  // and the condition above, which locks the same mutex, could not run.
  std::lock_guard lock(mailbox.ui->mu);
  const std::optional<state::DerivedPlan> derived = mailbox.ui->value.review_plan.take();
  ASSERT_TRUE(derived && derived->plan);
  EXPECT_EQ(derived->generation, 7u);
  // The decisions travel inside the plan, and the excluded count shows they were applied and not
  // merely copied.
  EXPECT_EQ(derived->plan->decisions, one_exclusion());
  EXPECT_EQ(derived->plan->excluded_rows, 1u);
}

// Closing does not stop a run that has started. It forgets the staged import and the running flag,
// and the result arrives later as an ordinary summary.
TEST_F(ImportReview, ClosingDuringACommitClearsItAndTheResultStillLands) {
  stage(staged_import(View::Chart));
  s.flows.import_summary.set(committed("earlier"));
  s.flows.commit_running.set(true);
  close_review(review);
  EXPECT_FALSE(s.flows.commit_running.get_untracked());
  EXPECT_FALSE(s.flows.staged_import.get_untracked());
  // The close itself goes to the return page, Chart; the late result then moves on to Holdings,
  // because the page to return to went with the staged import.
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Chart);
  EXPECT_EQ(s.flows.import_summary.get_untracked()->message, "earlier") << "close keeps the last import";

  // The run still finishes; with its staged import gone there is nothing to return to.
  post([&](window::UiMailbox& m) { m.import_summary.put(committed("late")); });
  EXPECT_EQ(s.flows.import_summary.get_untracked()->message, "late");
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Holdings);
}

TEST_F(ImportReview, TheModeFollowsTheStagedImportTheFlagAndTheRecord) {
  struct Case {
    bool staged, flag, record;
    ReviewMode mode;
  };
  // A staged import wins whatever the other two say. The last import needs both the flag and a
  // record: a record alone stays hidden, and a flag without a record has nothing to show.
  for (const Case& c : std::vector<Case>{{true, false, false, ReviewMode::Review},
                                         {true, true, true, ReviewMode::Review},
                                         {false, false, true, ReviewMode::Empty},
                                         {false, true, true, ReviewMode::LastImport},
                                         {false, true, false, ReviewMode::Empty}}) {
    SCOPED_TRACE(::testing::Message() << c.staged << c.flag << c.record);
    EXPECT_EQ(review_mode(c.staged, c.flag, c.record), c.mode);
  }
  scope.run([&] { install_staged_identity_binding(s.flows.staged_import, host.staged); });
  EXPECT_EQ(review_mode(review), ReviewMode::Empty);
  s.flows.import_summary.set(committed());
  window::open_about_or_review(s.nav, s.flows.show_last_import, true);  // the toast's "Open review"
  EXPECT_EQ(review_mode(review), ReviewMode::LastImport);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::ImportReview);
  // The last-import flag is still set here, so this also shows that staging takes over a page that
  // was showing the last import.
  s.flows.staged_import.set(staged_import());
  EXPECT_EQ(review_mode(review), ReviewMode::Review);
}

TEST_F(ImportReview, TheIdentityIsWrittenOncePerNewStagedImport) {
  scope.run([&] { install_staged_identity_binding(s.flows.staged_import, host.staged); });
  int writes = 0;
  scope.run([&] {
    reactive::create_effect([&] {
      (void)host.staged.get();
      ++writes;
    });
  });
  // An effect runs once when it is created, so the counter is cleared before the first write that
  // matters.
  writes = 0;
  const state::StagedImport first = staged_import();
  s.flows.staged_import.set(first);
  EXPECT_EQ(writes, 1);
  // The copy shares its plan pointer with the first value. The identity goes by that object, so
  // setting the copy again does not count as a new file.
  s.flows.staged_import.set(first);  // an equal copy of the same record
  EXPECT_EQ(writes, 1);
  // Equal contents in a newly built plan do count as new: reading the same file again is another
  // staging.
  s.flows.staged_import.set(staged_import());
  EXPECT_EQ(writes, 2);
  s.flows.staged_import.set(std::nullopt);
  s.flows.staged_import.set(std::nullopt);
  // Two clears add one write, taking the count from 2 to 3, because the second finds the identity
  // already absent.
  EXPECT_EQ(writes, 3);
  EXPECT_FALSE(host.staged.get_untracked().present);
}

// ------------------------------------------------------------------ commit

TEST_F(ImportReview, ACommitStartsOnceAndOnlyForAReadyPlan) {
  // The callback notes the decisions it is given, so the test can see that the run gets those
  // current at the press.
  int calls = 0;
  ImportDecisions handed;
  CommitCallback callback = std::make_shared<const CommitCallback::element_type>(
      [&](const state::StagedImport&, const ImportDecisions& d) {
        ++calls;
        handed = d;
      });
  EXPECT_FALSE(commit_review(callback, s.flows.commit_running, s.flows.staged_import, s.flows.decisions))
      << "nothing staged";
  stage(staged_import());
  // With no callback there is nobody to do the work, so the call reports false and the running
  // flag is not left set.
  EXPECT_FALSE(commit_review(nullptr, s.flows.commit_running, s.flows.staged_import, s.flows.decisions));

  // Both rows excluded: nothing the plan could write.
  ImportDecisions none;
  // The default plan has two rows, with indexes 0 and 1, so excluding both leaves nothing to write
  // and the plan is not ready.
  none.excluded_rows = {{RowKind::Transaction, 0}, {RowKind::Transaction, 1}};
  s.flows.decisions.set(none);
  EXPECT_FALSE(commit_review(callback, s.flows.commit_running, s.flows.staged_import, s.flows.decisions));
  // A refused commit must not set the flag: no run would ever clear it, and the button would stay
  // disabled.
  EXPECT_FALSE(s.flows.commit_running.get_untracked());

  s.flows.decisions.set(one_exclusion());
  EXPECT_TRUE(commit_review(callback, s.flows.commit_running, s.flows.staged_import, s.flows.decisions));
  // The plan is as ready as on the line before; the running flag alone refuses this second press
  // and keeps the rows from being written twice.
  EXPECT_FALSE(commit_review(callback, s.flows.commit_running, s.flows.staged_import, s.flows.decisions));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(handed, one_exclusion());
  EXPECT_TRUE(s.flows.commit_running.get_untracked());
  EXPECT_TRUE(s.flows.staged_import.get_untracked()) << "the run works on copies";
}

// A new account the commit would refuse (its name blank, or one the name rule refuses) is
// said where the commit is and blocks it before it starts: the commit would otherwise fail
// whole, after the press, with the reason in a toast.
TEST_F(ImportReview, ANewAccountTheCommitWouldRefuseBlocksTheCommit) {
  int calls = 0;
  CommitCallback callback = std::make_shared<const CommitCallback::element_type>(
      [&](const state::StagedImport&, const ImportDecisions&) { ++calls; });
  stage(staged_import());
  // The override is keyed by the account's key in the statement, X1, and replaces the stored
  // account the staged plan had chosen.
  const auto to_new_account = [](std::string name) {
    core::AccountInput a;
    a.name = std::move(name);
    a.institution = "Imported";
    a.account_number = "X1";
    ImportDecisions d;
    d.account_overrides.emplace("X1", core::import::AccountChoice::create(std::move(a)));
    return d;
  };
  struct Case {
    std::string name;
    std::optional<std::string> blocker;
  };
  // The accepted name has to stay last. Its commit sets the running flag, and any case after it
  // would be refused for that reason and not for its name.
  const std::vector<Case> cases = {
      {"", "The new account for X1 needs a name"},
      {"  \t ", "The new account for X1 needs a name"},
      {"Joint\x07", "The new account for X1: account name contains control characters (U+0007)"},
      {std::string(121, 'a'), "The new account for X1: account name is longer than 120 characters"},
      {"Joint", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.flows.decisions.set(to_new_account(c.name));
    // The plan is rebuilt from the staged one and the current decisions. The text, the button and
    // the commit itself are then checked against the same expectation, so the page cannot offer a
    // press that the commit refuses.
    const ImportPlan plan =
        ImportPlan::build(*s.flows.staged_import.get_untracked()->plan, s.flows.decisions.get_untracked());
    EXPECT_EQ(commit_blockers(&plan), c.blocker);
    EXPECT_EQ(commit_button_disabled(&plan, false), c.blocker.has_value());
    EXPECT_EQ(commit_review(callback, s.flows.commit_running, s.flows.staged_import, s.flows.decisions),
              !c.blocker.has_value());
  }
  EXPECT_EQ(calls, 1) << "only the account the commit takes";
}

TEST(ImportReviewTexts, ANewAccountsNameIsSaidAtItsField) {
  EXPECT_EQ(new_account_name_refusal(""), std::string(kNameNeededToCommit));
  // A no-break space counts as blank too, although it is not an ASCII space and takes two bytes in
  // UTF-8.
  EXPECT_EQ(new_account_name_refusal(" \u00a0 "), std::string(kNameNeededToCommit));
  // The reason is the one the commit bar gives, here without the account's key and with a capital
  // letter, since it stands by the field as a sentence of its own.
  EXPECT_EQ(new_account_name_refusal("Joint\x07"), "Account name contains control characters (U+0007)");
  // Spaces around a name are no reason to refuse it; the length limit of 120 is inclusive, as the
  // next line shows.
  EXPECT_EQ(new_account_name_refusal("  Joint  "), std::nullopt);
  EXPECT_EQ(new_account_name_refusal(std::string(120, 'a')), std::nullopt);
}

TEST_F(ImportReview, TheKeysActOnlyOnTheReviewPage) {
  int calls = 0;
  // The key handler takes its callback from the shared callbacks, so it is set there and not
  // passed in as in the tests above.
  s.shared->callbacks.import.commit_import = std::make_shared<const CommitCallback::element_type>(
      [&](const state::StagedImport&, const ImportDecisions&) { ++calls; });
  stage(staged_import());
  // Staging moves to the review page by itself, so the test has to leave it to check that a key
  // pressed elsewhere does nothing.
  s.nav.current_view.set(View::Holdings);
  EXPECT_FALSE(commit_from_key(s.nav, s.flows, *s.shared));
  cancel_from_key(s.nav, s.flows);
  EXPECT_EQ(s.flows.cancel_requests.get_untracked(), 0u);
  EXPECT_EQ(calls, 0);
  s.nav.current_view.set(View::ImportReview);
  EXPECT_TRUE(commit_from_key(s.nav, s.flows, *s.shared));
  cancel_from_key(s.nav, s.flows);
  // The cancel key only raises a counter. What a request closes is decided by the effect the page
  // installs, which is not installed here.
  EXPECT_EQ(s.flows.cancel_requests.get_untracked(), 1u);
  EXPECT_EQ(calls, 1);
}

// Sets only the counters the summary text reads and leaves the rows empty, so each case can name
// its numbers without building a statement to match.
ImportPlan counted_plan(uint64_t new_rows, uint64_t new_holdings, uint64_t dup_rows, uint64_t dup_holdings,
                        uint64_t excluded, uint64_t unreadable) {
  ImportPlan p;
  auto st = std::make_shared<core::ParsedStatement>();
  st->skipped = unreadable;
  p.statement = st;
  p.new_transactions = new_rows;
  p.new_positions = new_holdings;
  p.duplicate_transactions = dup_rows;
  p.existing_positions = dup_holdings;
  p.excluded_rows = excluded;
  return p;
}

// Of the skipped rows, `left_out` read well but a rule refused them.
ImportPlan with_left_out(ImportPlan p, uint64_t left_out) {
  // The statement is copied before it is changed, because the plan holds it through a shared
  // pointer. Left-out rows are part of the skipped count: 3 skipped with 2 left out gives 1
  // unreadable row.
  auto st = std::make_shared<core::ParsedStatement>(*p.statement);
  st->left_out = left_out;
  p.statement = st;
  return p;
}

// A statement figure that does not read, of the one account or of each of several.
ImportPlan with_unreadable_cash(ImportPlan p, std::vector<std::string> accounts) {
  auto st = std::make_shared<core::ParsedStatement>(*p.statement);
  st->accounts = accounts;
  for (const std::string& key : accounts) {
    core::StatementAccount& a = st->account_details.emplace_back();
    a.key = key;
    // The figure has a letter O where a digit belongs, which is why it does not read as a number.
    a.unreadable_figures = {
        "Cash balance unreadable: \"18,O73.98\" \u2014 the account's cash is not changed"};
  }
  p.statement = st;
  return p;
}

TEST(ImportReviewTexts, TheCommitSummary) {
  struct Case {
    ImportPlan plan;
    bool committing, read_only;
    std::string text;
  };
  // Duplicate rows and holdings are added up, so 3 and 1 give "4 already present", and parts that
  // are zero are dropped. Read-only leaves out the first part and keeps the rest. With one account
  // a cash note stands alone; with two, each note starts with its account's key.
  const std::vector<Case> cases = {
      {counted_plan(12, 3, 2, 0, 0, 1), false, false,
       "Commit 12 transactions, 3 holdings · 2 already present · 1 unreadable row"},
      {counted_plan(1, 0, 0, 0, 0, 0), false, false, "Commit 1 transaction"},
      {counted_plan(0, 1, 0, 0, 0, 3), false, false, "Commit 1 holding · 3 unreadable rows"},
      {counted_plan(0, 0, 3, 1, 0, 0), false, false, "Nothing new to commit · 4 already present"},
      {counted_plan(0, 0, 0, 0, 3, 0), false, false, "Nothing new to commit · 3 excluded"},
      {counted_plan(12, 0, 0, 0, 0, 0), true, false, "Committing…"},
      // Committed already: nothing offers to commit it again.
      {counted_plan(12, 0, 0, 0, 0, 0), true, true, ""},
      {counted_plan(12, 3, 2, 0, 1, 1), false, true, "2 already present · 1 excluded · 1 unreadable row"},
      // Rows a rule refused are not called unreadable.
      {with_left_out(counted_plan(0, 1, 0, 0, 0, 3), 2), false, false,
       "Commit 1 holding · 1 unreadable row · 2 rows left out (see Skipped)"},
      {with_left_out(counted_plan(1, 0, 0, 0, 0, 1), 1), false, false,
       "Commit 1 transaction · 1 row left out (see Skipped)"},
      // The cash a statement states but that does not read is left as it is, said here too.
      {with_unreadable_cash(counted_plan(3, 0, 0, 0, 0, 0), {"X1"}), false, false,
       "Commit 3 transactions · Cash balance unreadable: \"18,O73.98\" \u2014 the account's cash is not "
       "changed"},
      {with_unreadable_cash(counted_plan(3, 0, 0, 0, 0, 0), {"X1", "X2"}), false, false,
       "Commit 3 transactions · X1: Cash balance unreadable: \"18,O73.98\" \u2014 the account's cash is not "
       "changed · X2: Cash balance unreadable: \"18,O73.98\" \u2014 the account's cash is not changed"},
  };
  for (const Case& c : cases) EXPECT_EQ(commit_summary_text(&c.plan, c.committing, c.read_only), c.text);
  // Without a plan there is nothing to count, so the line is empty, but a running commit is still
  // announced.
  EXPECT_EQ(commit_summary_text(nullptr, false, false), "");
  EXPECT_EQ(commit_summary_text(nullptr, true, false), "Committing…");
}

TEST(ImportReviewTexts, TheBlockers) {
  // Every row gets index 0, because the blockers count rows by status and do not look at which
  // rows they are. The ready flag is set by hand and not worked out from the statuses.
  const auto plan_of = [](std::vector<RowStatus::Kind> kinds, bool ready) {
    ImportPlan p;
    for (RowStatus::Kind k : kinds) p.rows.push_back({RowKind::Transaction, 0, {k, {}}});
    p.ready = ready;
    return p;
  };
  using K = RowStatus::Kind;
  struct Case {
    ImportPlan plan;
    std::optional<std::string> text;
  };
  // Reasons come in a fixed order, account, symbol, then snapshot account, whatever the order of
  // the rows, and the verb follows the count ("1 row needs", "2 rows need"). A plan that is not
  // ready but has none of these reasons gets the general sentence, so a disabled button is not
  // left unexplained.
  const std::vector<Case> cases = {
      {plan_of({K::NeedsAccount, K::NeedsSymbol, K::NeedsSymbol}, false),
       "1 row needs an account before commit; 2 rows need a symbol before commit"},
      {plan_of({K::NeedsAccount, K::NeedsAccount, K::WrongMode}, false),
       "2 rows need an account before commit; 1 transaction targets a snapshot account"},
      {plan_of({K::WrongMode, K::WrongMode, K::New}, false), "2 transactions target a snapshot account"},
      {plan_of({K::Duplicate, K::Duplicate}, true), std::nullopt},
      {plan_of({K::Excluded, K::Excluded, K::Excluded}, false), "This file has no rows Vek can write"},
  };
  for (const Case& c : cases) EXPECT_EQ(commit_blockers(&c.plan), c.text);
  // No plan means no blocker text. The summary line is empty in that case too.
  EXPECT_EQ(commit_blockers(nullptr), std::nullopt);
}

TEST(ImportReviewTexts, TheCommittedLine) {
  state::ImportSummary c = committed();
  // Counts of zero are left out, so a commit that wrote nothing shows only its time.
  EXPECT_EQ(committed_line_text(c), "Committed 14:05");
  c.summary.inserted = 12;
  c.decisions.account_overrides.emplace("X1", core::import::AccountChoice::existing(core::AccountId("a")));
  // Exclusions count as overrides as well: one account choice and one excluded row make the "2
  // overrides" below, and clearing the exclusion leaves "1 override".
  c.decisions.excluded_rows.insert({RowKind::Position, 0});
  EXPECT_EQ(committed_line_text(c), "Committed 14:05 · 12 transactions · 2 overrides");
  c.summary.inserted = 1;
  c.summary.holdings = 1;
  c.decisions.excluded_rows.clear();
  EXPECT_EQ(committed_line_text(c), "Committed 14:05 · 1 transaction · 1 holding · 1 override");
  EXPECT_EQ(committed_line_text(std::nullopt), "");
}

TEST(ImportReviewTexts, TheHeaderSizeChecksumAndLayout) {
  // The unit is chosen before rounding. 1048575 bytes are still below a megabyte, so they are
  // divided by 1024 to 1023.999 and shown as "1024.0 KB"; one byte more gives "1.0 MB".
  const std::vector<std::pair<uint64_t, std::string>> sizes = {
      {0, "0 B"},       {1023, "1023 B"},       {1024, "1.0 KB"},
      {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(file_size_text(bytes), text) << bytes;

  // Known keys match by exact case, so "Generic" is not the generic layout and is shown as it
  // stands. An unknown key gets a capital first letter, which has to work on a whole character:
  // the é takes two bytes.
  const std::vector<std::pair<std::string, std::string>> layouts = {
      {"", "Generic CSV"},  {"generic", "Generic CSV"},      {"Generic", "Generic"},
      {"ofx", "OFX"},       {"ibkr", "Interactive Brokers"}, {"etrade", "E*TRADE"},
      {"schwab", "Schwab"}, {"fidelity", "Fidelity"},        {"étoile", "Étoile"}};
  for (const auto& [key, label] : layouts) EXPECT_EQ(review_layout_label(key), label) << key;

  // The parts make 16 + 44 + 4 = 64 characters, the length of a real SHA-256 in hex.
  const auto digest = std::string("0123456789abcdef") + std::string(44, '0') + "beef";
  EXPECT_EQ(checksum_text(staged_plan(digest).get()), "sha256 01234567…beef");
  // The short form keeps 8 characters in front and 4 at the end. A text of 12 would lose nothing
  // by it and is shown whole; 13 is the first length that is shortened.
  EXPECT_EQ(checksum_text(staged_plan("0123456789ab").get()), "sha256 0123456789ab");
  EXPECT_EQ(checksum_text(staged_plan("0123456789abc").get()), "sha256 01234567…9abc");
  EXPECT_EQ(checksum_text(nullptr), "");

  const auto plan = staged_plan();
  // The first size wins when both are given, the second is used when it is missing, and with
  // neither the line says "0 B".
  EXPECT_EQ(source_line_text(plan.get(), 1536, 900), "export.csv · 1.5 KB · Generic CSV");
  EXPECT_EQ(source_line_text(plan.get(), std::nullopt, 900), "export.csv · 900 B · Generic CSV");
  EXPECT_EQ(source_line_text(plan.get(), std::nullopt, std::nullopt), "export.csv · 0 B · Generic CSV");
  EXPECT_EQ(source_line_text(nullptr, 1536, std::nullopt), "");

  EXPECT_EQ(shown_notice(ReviewMode::Review, std::string("n")), "n");
  // A notice belongs to the review that raised it, so it is not shown over the read-only last
  // import, even while it is still set.
  EXPECT_EQ(shown_notice(ReviewMode::LastImport, std::string("n")), std::nullopt);
}

// ------------------------------------------------------------------ close and cancel

TEST_F(ImportReview, CloseGoesToTheReturnPageElseBackElseOverview) {
  stage(staged_import(View::Tags));
  close_review(review);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Tags);

  // Read-only (nothing staged): back as the history goes.
  s.nav.back_history.set({View::Notes, View::Allocation});
  s.nav.current_view.set(View::ImportReview);
  s.flows.show_last_import.set(true);
  close_review(review);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Allocation);
  EXPECT_EQ(s.nav.back_history.get_untracked(), std::vector<View>{View::Notes});
  EXPECT_EQ(s.nav.forward_history.get_untracked(), std::vector<View>{View::ImportReview});
  EXPECT_FALSE(s.flows.show_last_import.get_untracked());
  // With nothing staged and no history there is no page to go back to, so Overview is the last
  // resort.
  s.nav.back_history.set({});
  s.nav.current_view.set(View::ImportReview);
  close_review(review);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Overview);
}

TEST_F(ImportReview, ACancelledReviewLeavesAStatusLineSayingNothingWasWritten) {
  // Gives an empty text for an empty list, so a missing line fails the comparison instead of
  // reading past the end.
  const auto last_line = [&]() -> std::string {
    const auto list = s.status.activity.get_untracked();
    return list.empty() ? std::string() : list.back().message;
  };
  // An import waiting for review has already left this entry behind; the test starts from it so
  // that the cancelled line has to replace it as the latest news.
  s.status.activity.set(
      {activity::activity_entry_with_outcome(activity::ActivityKind::Import, activity::kSucceeded,
                                             "Waiting for review", *data::SystemClock::shared())});
  stage(staged_import(View::Tags));
  close_review(review);
  EXPECT_EQ(last_line(), "Import of export.csv cancelled; nothing was written");
  EXPECT_EQ(s.status.activity.get_untracked().back().state, activity::kFinished);

  // Nothing staged (the last import read-only) or a commit already under way: no line.
  const size_t lines = s.status.activity.get_untracked().size();
  s.flows.show_last_import.set(true);
  close_review(review);
  stage(staged_import(View::Tags));
  s.flows.commit_running.set(true);
  close_review(review);
  EXPECT_EQ(s.status.activity.get_untracked().size(), lines);
}

TEST_F(ImportReview, TheHeaderButtonAsksOnlyWhenDecisionsChanged) {
  struct Case {
    const char* name;
    ImportDecisions decisions;
    bool read_only;
    bool asks;
  };
  ImportDecisions online;
  // The staged plan has the look-up off as well, and the switch is not work the user would lose,
  // so it does not raise the question.
  online.lookup_online = false;
  ImportDecisions mapped;
  mapped.column_map = core::CsvColumnMap{};
  ImportDecisions account;
  // This is the account the staged plan already proposes. Choosing it by hand still counts as an
  // edit, because the check looks at whether an override exists and not at whether it changes the
  // plan.
  account.account_overrides.emplace("X1", core::import::AccountChoice::existing(core::AccountId("acc-1")));
  ImportDecisions security;
  security.security_overrides.emplace("AAPL", core::import::SecurityChoice::skip());
  const std::vector<Case> cases = {
      {"no edits", {}, false, false},        {"the online switch alone", online, false, false},
      {"a mapping", mapped, false, true},    {"an account", account, false, true},
      {"a security", security, false, true}, {"an exclusion", one_exclusion(), false, true},
      {"read-only", account, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case stages anew, which clears the decisions left by the one before; its own decisions
    // are set after that, or the staging would wipe them.
    stage(staged_import(View::Notes));
    s.flows.decisions.set(c.decisions);
    const ReviewPageLocal local = page(c.read_only);
    request_close(review, local);
    EXPECT_EQ(local.discard_dialog_open.get_untracked(), c.asks);
    // Asking and closing exclude each other: while the question is open, the import is still
    // staged.
    EXPECT_EQ(s.flows.staged_import.get_untracked().has_value(), c.asks);
    if (c.asks) {
      keep_reviewing(local);
      EXPECT_FALSE(local.discard_dialog_open.get_untracked());
      EXPECT_EQ(s.flows.decisions.get_untracked(), c.decisions) << "keep reviewing keeps every edit";
      discard_import(review, local);
      EXPECT_FALSE(s.flows.staged_import.get_untracked());
    }
    // Reached both by closing directly and by discarding from the dialog, so the two ways have to
    // end on the same return page.
    EXPECT_EQ(s.nav.current_view.get_untracked(), View::Notes);
  }
}

TEST_F(ImportReview, EachCancelRequestClosesOneThing) {
  struct Case {
    const char* name;
    bool map, assign, dialog, read_only, changes;
    std::vector<CancelOutcome> outcomes;  // one per request, until the page closes
  };
  using O = CancelOutcome;
  // Requests peel off one layer at a time: pickers first, then the dialog, then the page. With
  // changed decisions the last step asks, and the next request closes the question again, so
  // repeated presses go back and forth without discarding anything.
  const std::vector<Case> cases = {
      {"the search", true, false, false, false, false, {O::ClosedPicker, O::ClosedReview}},
      {"the assignment",
       false,
       true,
       false,
       false,
       true,
       {O::ClosedPicker, O::AskedToDiscard, O::ClosedDialog}},
      {"both pickers", true, true, false, false, false, {O::ClosedPicker, O::ClosedPicker, O::ClosedReview}},
      {"the dialog", false, false, true, false, true, {O::ClosedDialog, O::AskedToDiscard}},
      {"read-only with decisions", false, false, false, true, true, {O::ClosedReview}},
      {"changes", false, false, false, false, true, {O::AskedToDiscard, O::ClosedDialog, O::AskedToDiscard}},
      {"nothing changed", false, false, false, false, false, {O::ClosedReview}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stage(staged_import(View::Accounts));
    // Read-only means nothing is staged. The decisions set two lines below are then leftovers and
    // must not raise the question.
    if (c.read_only) s.flows.staged_import.set(std::nullopt);
    s.nav.current_view.set(View::ImportReview);
    if (c.changes) s.flows.decisions.set(one_exclusion());
    // Both targets are set in every case, to a value or to none, so a picker left open by one case
    // does not reach the next.
    s.flows.map_target.set(c.map ? std::optional<std::string>("AAPL") : std::nullopt);
    s.flows.assign_target.set(c.assign ? std::optional<std::string>("X1") : std::nullopt);
    const ReviewPageLocal local = page(c.read_only);
    local.discard_dialog_open.set(c.dialog);
    std::vector<O> seen;
    // One call stands for one press; the number of expected outcomes decides how often it is
    // pressed.
    for (size_t i = 0; i < c.outcomes.size(); ++i) seen.push_back(handle_cancel_request(review, local));
    EXPECT_EQ(seen, c.outcomes);
    if (c.map && c.assign) {
      EXPECT_FALSE(s.flows.assign_target.get_untracked());
    }
  }
}

TEST_F(ImportReview, TheCancelEffectIgnoresRequestsFromBeforeThePageAndTakesOneAtATime) {
  stage(staged_import(View::Accounts));
  s.flows.decisions.set(one_exclusion());
  s.flows.cancel_requests.set(5);  // raised on an earlier page
  // The page notes the counter's value when it is made, here 5. That is why the counter is raised
  // before this line and the effect is installed after it.
  const ReviewPageLocal local = page();
  scope.run([&] { install_cancel_request_effect(review, local); });
  // Installing the effect runs it once; it finds 5 already seen and does nothing. Otherwise a key
  // pressed on an earlier page would open the question as soon as this page appeared.
  EXPECT_FALSE(local.discard_dialog_open.get_untracked());
  EXPECT_TRUE(s.flows.staged_import.get_untracked());

  s.flows.map_target.set(std::string("AAPL"));
  // Each value above the last one seen is one request: 6 closes the search, 7 opens the question
  // and 8 closes it.
  s.flows.cancel_requests.set(6);
  EXPECT_FALSE(s.flows.map_target.get_untracked());
  EXPECT_FALSE(local.discard_dialog_open.get_untracked()) << "only the search closed";
  s.flows.cancel_requests.set(7);
  EXPECT_TRUE(local.discard_dialog_open.get_untracked());
  s.flows.cancel_requests.set(8);
  EXPECT_FALSE(local.discard_dialog_open.get_untracked());
  EXPECT_EQ(local.cancel_seen.get_untracked(), 8u);
  EXPECT_TRUE(s.flows.staged_import.get_untracked()) << "changed decisions are never dropped unasked";
}

// ------------------------------------------------------------------ body layout

TEST_F(ImportReview, TheBodyLayoutFollowsTheWidthAndSideBySideLeavesTheDecisionsTab) {
  // The layout is worked out from this width signal and kept in the host's layout signal, so
  // recording a width is all the test has to do.
  const auto width = scope.run([] { return reactive::create_signal(kInitialPageWidth); });
  scope.run([&] { window::install_layout_metrics_memo(width, host.body_layout); });
  struct Step {
    double width;
    bool compact;
    double pane;
  };
  // The layout changes exactly at 860 and at 1240, and the cases sit on both sides of each. The
  // pane width given for 859 is not checked, because a compact layout is compared by its flag
  // only.
  for (const Step& step :
       std::vector<Step>{{859, true, 280}, {860, false, 280}, {1239, false, 280}, {1240, false, 320}}) {
    EXPECT_TRUE(record_width(width, step.width));
    const BodyLayout layout = host.body_layout.get_untracked();
    EXPECT_EQ(layout.compact, step.compact) << step.width;
    if (!step.compact) {
      EXPECT_EQ(layout.rail_width, step.pane) << step.width;
    }
  }
  EXPECT_TRUE(record_width(width, 900.0));
  // Small changes are dropped so that sub-pixel jitter does not lay the page out again. The
  // distance is taken from the last recorded width: 900.4 is 0.4 away from 900 and refused, while
  // 900.6 is 0.6 away and recorded, although it is only 0.2 from the refused one.
  EXPECT_FALSE(record_width(width, 900.4));
  EXPECT_TRUE(record_width(width, 900.6));
  // A width of zero is refused, so it does not switch the page to the compact layout.
  EXPECT_FALSE(record_width(width, 0));

  // The decisions tab is kept in the compact layout only. At 860 the page is side by side, and a
  // selection left on that tab moves to Transactions.
  host.summary_tab.set(SummaryTab::Decisions);
  reset_tab_for_layout(host.summary_tab, window::layout_metrics(859));
  EXPECT_EQ(host.summary_tab.get_untracked(), SummaryTab::Decisions);
  reset_tab_for_layout(host.summary_tab, window::layout_metrics(860));
  EXPECT_EQ(host.summary_tab.get_untracked(), SummaryTab::Transactions);
}

// Takes its hidden flag from the shared fixture, which gives the text helpers the context they
// read it from.
class ImportReviewCards : public testing::UiContextTest {};

TEST_F(ImportReviewCards, TheMaskedTextIsFiveBulletsWhateverItsLength) {
  EXPECT_EQ(masked_cell_text("-1,234.56"), "-1,234.56");
  hidden.set(true);
  EXPECT_EQ(masked_cell_text("-1,234.56"), visibility::kMask);
  // A one-character amount gives the same mask as a long one, so the mask does not show how large
  // the hidden figure is.
  EXPECT_EQ(masked_cell_text("7"), visibility::kMask);
}

}  // namespace import_review_tests
}  // namespace
}  // namespace vek::app
