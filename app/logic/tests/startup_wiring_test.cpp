// What start-up builds for the window before it exists: the window state with the
// background loop, the runtime and keymap, the start-up rows of earlier runs, the release
// client with the staging folder, and the start-up tasks with their reload action.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/logic/kit/components/entry.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/startup_state.h"
#include "app/logic/tests/startup_fakes.h"
#include "core/config/config.h"
#include "data/repo/securities.h"
#include "data/repo/settings.h"
#include "data/repo/snaptrade_rows.h"
#include "data/repo/tags.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using testing::TempHome;
using Kind = state::EncryptionStatus::Kind;
using data::at_rest::EncryptionOverride;

// The table fixes the order of precedence. ForceOn runs the key check even when the preference is
// off. Otherwise a false preference gives plain Off, whatever the switch says. A true preference
// held back by ForceOff or by a false switch gives OffByOverride, so the user's wish stays
// distinguishable from the outcome.
TEST(EncryptionStatus, TheOverridePreferenceAndSwitchDecideWhetherTheKeyIsChecked) {
  struct Case {
    EncryptionOverride override;
    bool preference;
    bool startup_switch;
    Kind expected;  // On: the key check's answer
  };
  const Case cases[] = {
      {EncryptionOverride::None, false, true, Kind::Off},
      {EncryptionOverride::None, false, false, Kind::Off},
      {EncryptionOverride::None, true, false, Kind::OffByOverride},
      {EncryptionOverride::None, true, true, Kind::On},
      {EncryptionOverride::ForceOff, true, true, Kind::OffByOverride},
      {EncryptionOverride::ForceOff, false, true, Kind::Off},
      {EncryptionOverride::ForceOn, false, false, Kind::On},
      {EncryptionOverride::ForceOn, true, true, Kind::On},
  };
  for (const Case& c : cases) {
    // The counter is local to each row, so a check made for one case cannot hide a missing or
    // extra one in the next.
    int checks = 0;
    auto status = startup::decide_encryption_status(c.override, c.preference, c.startup_switch, [&] {
      ++checks;
      return state::EncryptionStatus{Kind::On, {}};
    });
    EXPECT_EQ(status.kind, c.expected) << int(c.override) << c.preference << c.startup_switch;
    // The check runs exactly once when its answer is used and not at all otherwise. This matters
    // because the real check can create a keychain key, which an Off outcome must not do.
    EXPECT_EQ(checks, c.expected == Kind::On ? 1 : 0);
  }
}

// The first argument says whether an encrypted copy already exists. The key source holds an
// optional passphrase function first and the key store second; with neither copy nor passphrase,
// the check falls through to the store.
TEST(EncryptionStatus, TheKeyCheckTakesTheCopyOrPassphraseFirstThenCreatesTheKeychainKey) {
  auto store = std::make_shared<data::keychain::MemoryKeyStore>();
  data::at_rest::KeySource keychain{{}, store, {}};
  EXPECT_EQ(startup::encryption_key_check(false, keychain).kind, Kind::On);
  EXPECT_EQ(store->size(), 1u);  // created on the first run

  // This store refuses both reads and writes, so a key can be neither found nor created. The later
  // checks reuse it on purpose: a result of On from them proves that they did not depend on the
  // keychain.
  auto refusing = std::make_shared<data::keychain::MemoryKeyStore>();
  refusing->fail_get("user interaction is not allowed");
  refusing->fail_set("user interaction is not allowed");
  // The capture has to exist before the call, since it counts the lines logged during its
  // lifetime.
  vek::log::Capture cap;
  const auto unavailable = startup::encryption_key_check(false, {{}, refusing, {}});
  EXPECT_EQ(unavailable.kind, Kind::Unavailable);
  // The store's own reason must survive into the status, so that the window can show why the key
  // is unavailable.
  EXPECT_NE(unavailable.error.find("user interaction is not allowed"), std::string::npos);
  EXPECT_EQ(cap.count("encryption key unavailable: "), 1u);

  // Neither an encrypted copy nor a passphrase needs the keychain.
  EXPECT_EQ(startup::encryption_key_check(true, {{}, refusing, {}}).kind, Kind::On);
  data::at_rest::KeySource passphrase{
      [] { return std::optional<data::Secret>(data::Secret("pw")); }, refusing, {}};
  // The same refusing store and the same false first argument gave Unavailable above; only the
  // passphrase turns the answer into On.
  EXPECT_EQ(startup::encryption_key_check(false, passphrase).kind, Kind::On);
}

// A full start after one that ran `seed` while its event loop would run, so the second
// reads what was written from disk; `during_loop` looks at the second.
template <class Seed, class F>
void full_start_after(TempHome& home, Seed&& seed, F&& during_loop) {
  {
    // The writer lives in its own block so that its context is destroyed before the second start
    // begins. The second start then works from the files and not from anything the first still
    // holds.
    startup::StartupContext writer;
    home.host.during_loop = [&](startup::StartupContext& c) { seed(c); };
    // A failed assertion here leaves only this helper. The calling test carries on, so the checks
    // in the second loop would simply not run, but the test is already marked as failed.
    ASSERT_EQ(startup::run(home.platform(), writer), 0);
  }
  startup::StartupContext ctx;
  // The hook on the shared host is replaced before the second run; otherwise the seed would be
  // written again and the caller's checks would not run.
  home.host.during_loop = [&](startup::StartupContext& c) { during_loop(c); };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

// A full start whose settings table holds `rows`; the window state is looked at while the
// event loop would run.
template <class F>
void full_start_with(TempHome& home, const std::map<std::string, std::string>& rows, F&& during_loop) {
  {
    // This start has no hook of its own and only creates the database. The rows are then written
    // during a second start and read by a third, so the start being looked at is not a first one.
    startup::StartupContext first;
    ASSERT_EQ(startup::run(home.platform(), first), 0);
  }
  full_start_after(
      home,
      [&](startup::StartupContext& c) {
        // Writing happens inside the event loop, after the start-up steps of that run, so those
        // steps cannot see the rows; only the following start does.
        for (const auto& [k, v] : rows) ASSERT_TRUE(data::repo::set_setting(*c.repository, k, v).ok());
      },
      [&](startup::StartupContext& c) { during_loop(*c.window->state); });
}

TEST(StartupWiring, AFullStartBuildsTheWindowStateWithTheLoopRuntimeAndKeymap) {
  TempHome home;
  startup::StartupContext ctx;
  // The checks sit in the hook because the window state is to be seen as the event loop would find
  // it. The hook is called from inside the run below and reads the context that the run has
  // filled.
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.window, nullptr);
    ASSERT_TRUE(c.window->state.has_value());
    ASSERT_TRUE(c.window->background.has_value());
    const state::AppState& s = *c.window->state;
    ASSERT_NE(s.shared->runtime, nullptr);
    EXPECT_TRUE(s.shared->runtime->valid());
    EXPECT_NE(s.keys.keymap.get_untracked(), nullptr);
    EXPECT_FALSE(s.keys.keymap.get_untracked()->bindings.empty());
    // Both sides are the same keymap object, not two equal ones, so a shortcut text cannot show a
    // binding that differs from the one in use.
    EXPECT_EQ(components::current_keymap(), s.keys.keymap.get_untracked()) << "the shortcut texts read it";
    // The window's command sender and refresh reach the loop's queues.
    ASSERT_TRUE(s.shared->background.has_value());
    // Having a sender is not enough: a successful send shows that the other end of the queue
    // exists and accepts a command.
    EXPECT_TRUE(s.shared->background->try_send());
    EXPECT_TRUE(s.shared->callbacks.price_sync.refresh_prices);
    // Nothing loaded yet: no zero total stands in for the portfolio.
    EXPECT_EQ(s.portfolio.total_value_text.get_untracked(), "");
    EXPECT_EQ(s.portfolio.change_text.get_untracked(), "");
    // The window's background writes and the reload of the start-up tasks.
    EXPECT_TRUE(s.shared->callbacks.jobs.settings.persist_onboarding_progress);
    // A fresh start must not queue history requests by itself; they come from charts that ask for
    // them.
    EXPECT_EQ(c.window->history_queue->waiting(), 0u);
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  // All the checks above live in the hook and would pass unseen if it were never called. The run
  // count proves that the loop was entered exactly once.
  EXPECT_EQ(home.host.runs, 1);
}

// Tells a waiter each time the window would be woken.
class ConditionWaker final : public platform::UiWaker {
 public:
  // The count changes under the mutex that the waiter holds while it tests its condition. Without
  // that, a wake between the test and the sleep could be lost and the waiter would sit until its
  // deadline.
  void wake() override {
    std::lock_guard lock(mu);
    ++wakes;
    cv.notify_all();
  }
  // Tests hold this mutex while their conditions take the mailbox mutex, so the order is waker
  // first, mailbox second. Code that called wake while holding the mailbox mutex would reverse the
  // order and could deadlock.
  std::mutex mu;
  std::condition_variable cv;
  int wakes = 0;
};

TEST(StartupWiring, AFullStartInstallsTheWindowsReadLoadersOverItsDatabaseAndMailbox) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::CallbackSlots& cb = c.window->state->shared->callbacks;
    const state::JobSlots& j = cb.jobs;
    ASSERT_TRUE(
        cb.reads.open_security && cb.reads.request_fundamentals && cb.reads.request_tag_insights &&
        cb.reads.load_position_drawer && cb.reads.load_security_drawer && j.market_data.load_market_events &&
        j.market_data.load_market_snapshot && j.storage.compact_database && j.storage.prune_orphans &&
        j.storage.reset_all_data && j.storage.clear_unavailable && j.transactions.load_transactions_page &&
        j.transactions.export_transactions && j.market_data.load_holders && j.market_data.load_price_bars);
    // The rebuild job is installed only if a symbol index was opened, so both sides must agree,
    // whichever way it went.
    EXPECT_EQ(bool(j.search_index.rebuild_search_index), c.symbol_index != nullptr);

    auto waker = std::make_shared<ConditionWaker>();
    // The waker is attached before the request goes out, so that the arrival of the page has
    // something to wake.
    c.window->window_waker->attach(waker);
    const window::MailboxHandle& box = c.window->mailbox;
    // The condition takes the mailbox lock itself, since the page is posted by a job that may run
    // on another thread. It only asks whether a page is there and leaves it in place.
    auto page_arrived = [&] {
      std::lock_guard lock(box.ui->mu);
      return box.ui->value.transactions_page.pending();
    };
    (*j.transactions.load_transactions_page)(data::repo::TransactionQuery{},
                                             std::make_shared<std::atomic<uint64_t>>(1), 1);
    std::unique_lock lock(waker->mu);
    // The condition is tested before the first sleep, so a page that arrived before the lock was
    // taken still counts. The 30 seconds only bound a failure.
    EXPECT_TRUE(waker->cv.wait_for(lock, std::chrono::seconds(30), page_arrived));
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

TEST(StartupWiring, AFullStartInstallsTheAccountActionsAndHandsTheBrokerageItsSwitch) {
  TempHome home;
  // Opening an output file does not create its folder, so the folder comes first. The temporary
  // stream below closes at the end of its statement, which puts the text on disk before the start
  // reads it.
  std::filesystem::create_directories(home.home() / ".config" / "vek");
  // Not a boolean: the daily sync stays on.
  std::ofstream(home.home() / ".config" / "vek" / "user.toml") << "[sync]\nsnaptrade_auto_daily = \"no\"\n";
  // The inputs are copied out of the callback so that the hook, which runs later in the same
  // start, can compare them with the window's own objects.
  std::optional<BrokerageInputs> brokerage;
  startup::Platform platform = home.platform();
  platform.start_brokerage = [&](const BrokerageInputs& in) {
    EXPECT_FALSE(brokerage) << "started once";
    brokerage = in;
    // An empty result stands for a brokerage that offers no actions; the start has to go on
    // without them.
    return std::optional<state::BrokerageSlots>();
  };
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::JobSlots& j = c.window->state->shared->callbacks.jobs;
    ASSERT_TRUE(j.accounts.update_account_display && j.accounts.create_manual_account &&
                j.accounts.set_account_tracking && j.accounts.save_positions_snapshot &&
                j.accounts.delete_dated_position);
    ASSERT_TRUE(brokerage);
    // These comparisons are about identity: the brokerage must work on the window's own
    // repository, write gate and benchmark. A separate write gate, for instance, would not hold
    // its writes back against the window's.
    EXPECT_EQ(brokerage->repo, c.repository);
    EXPECT_EQ(brokerage->write_gate, c.window->write_gate);
    EXPECT_EQ(brokerage->benchmark, c.window->background->benchmark_ticker);
    EXPECT_FALSE(brokerage->credentials);

    // A manual account goes through its job and comes back through the mailbox.
    auto waker = std::make_shared<ConditionWaker>();
    c.window->window_waker->attach(waker);
    const window::MailboxHandle& box = c.window->mailbox;
    auto created = [&] {
      std::lock_guard lock(box.ui->mu);
      return box.ui->value.account_created.pending();
    };
    core::AccountInput form;
    form.name = "Cash box";
    (*j.accounts.create_manual_account)(form);
    {
      // The lock lives in its own block, so the waker's mutex is free again before the result is
      // taken from the mailbox.
      std::unique_lock lock(waker->mu);
      ASSERT_TRUE(waker->cv.wait_for(lock, std::chrono::seconds(30), created));
    }
    std::optional<state::Outcome<std::string>> outcome;
    {
      std::lock_guard lock(box.ui->mu);
      // Taking the post removes it from the mailbox, which is why it is done under the mailbox
      // lock and only once; the earlier test for a pending post left it there.
      outcome = box.ui->value.account_created.take();
    }
    ASSERT_TRUE(outcome && outcome->ok());
    // A search that may only match at position 0 is a prefix test: the new account's id must start
    // with "manual-", and the rest is left open.
    EXPECT_EQ(outcome->value().rfind("manual-", 0), 0u);

    // The switch follows the configuration the window holds.
    ASSERT_NE(brokerage->daily_sync, nullptr);
    // The brokerage holds the very flag that the window updates, so a later change of
    // configuration reaches it without a restart.
    EXPECT_EQ(brokerage->daily_sync, c.window->daily_sync);
    EXPECT_TRUE(brokerage->daily_sync->load());
    const state::AppState& s = *c.window->state;
    // The layers are copied, changed and set back as a whole, because setting the value is what
    // notifies those who follow it. The flag is read straight after each set, so the update must
    // happen within that call. It goes from true to false with the explicit setting and back to
    // true once the user layer is empty.
    core::config::LayeredConfig layers = s.prefs.config.get_untracked();
    layers.user = core::config::parse_toml("[sync]\nsnaptrade_auto_daily = false\n").value();
    s.prefs.config.set(layers);
    EXPECT_FALSE(brokerage->daily_sync->load());
    layers.user = core::config::parse_toml("").value();
    s.prefs.config.set(layers);
    EXPECT_TRUE(brokerage->daily_sync->load());
  };
  ASSERT_EQ(startup::run(platform, ctx), 0);
  // The copied inputs share objects with the context, and this variable is declared before it, so
  // it would otherwise outlive it. Resetting here lets go of them while the context still exists.
  brokerage.reset();
}

TEST(StartupWiring, TheStoredBrokerageRegistrationReachesTheWindow) {
  TempHome home;
  const auto seed = [](startup::StartupContext& c) {
    ASSERT_TRUE(data::repo::upsert_snaptrade_user(*c.repository, {"user-7", "keychain:snaptrade", {}}).ok());
  };
  full_start_after(home, seed, [&](startup::StartupContext& c) {
    auto waker = std::make_shared<ConditionWaker>();
    c.window->window_waker->attach(waker);
    const window::MailboxHandle& box = c.window->mailbox;
    auto loaded = [&] {
      std::lock_guard lock(box.ui->mu);
      // The registration may still be waiting in the mailbox or may already have been moved into
      // the window state, depending on timing. Accepting only one of the two would make the wait
      // fail at random.
      return box.ui->value.brokerage_user.pending() || c.window->state->flows.brokerage_user.get_untracked();
    };
    {
      std::unique_lock lock(waker->mu);
      ASSERT_TRUE(waker->cv.wait_for(lock, std::chrono::seconds(30), loaded));
    }
    // This drains the mailbox, so a post that was still pending is in the state before the next
    // line reads it. The waker's lock has been released by then.
    c.window->mailbox_wake->notify();
    EXPECT_EQ(c.window->state->flows.brokerage_user.get_untracked(), "user-7");
    // The window's control of the loop lands in the loop's own record.
    const auto& control = c.window->state->shared->callbacks.price_sync.background_control;
    // Both the slot and the function inside it are checked, since calling an empty function would
    // throw.
    ASSERT_TRUE(control && *control);
    (*control)(3);
    // The record is shared with the loop, so it is read under its own mutex. The 3 passed through
    // the window's callback must be the value found there.
    std::lock_guard lock(c.window->background->control->mu);
    EXPECT_EQ(c.window->background->control->value, 3);
  });
}

TEST(StartupWiring, TheBridgeBringsTheLoopsFindingsToTheWindowAndTheHistoryQueueIsServed) {
  TempHome home;
  startup::Platform platform = home.platform();
  // One cycle against a port where nothing listens: the loop finds the network down.
  platform.run_background = true;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.window->bridge, nullptr);
    ASSERT_NE(c.window->history_worker, nullptr);
    auto waker = std::make_shared<ConditionWaker>();
    c.window->window_waker->attach(waker);
    const window::MailboxHandle& box = c.window->mailbox;
    // Waits until the given condition holds for the mailbox as a whole. It is tested again after
    // each wake and always under the mailbox lock, so a condition on several fields sees them at
    // one moment.
    auto posted = [&](auto pred) {
      std::unique_lock lock(waker->mu);
      return waker->cv.wait_for(lock, std::chrono::seconds(60), [&] {
        std::lock_guard inner(box.ui->mu);
        return pred(box.ui->value);
      });
    };
    // The bridge posts the loop's verdict with a rebuilt portfolio; the drain shows it.
    ASSERT_TRUE(posted([](const window::UiMailbox& m) {
      // Both parts are required together: an offline verdict alone would not show that the
      // portfolio was rebuilt, and a snapshot alone would not show what the loop found.
      return m.online == window::kNetworkOffline && m.snapshot.pending();
    }));
    c.window->mailbox_wake->notify();
    EXPECT_EQ(c.window->state->status.network_state.get_untracked(), window::kNetworkOffline);

    // A chart's history request reaches the worker, which records the security first.
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    // The request covers the last 24 * 30 = 720 hours. It carries the id and the ticker
    // separately: the message below names the ticker, while the stored row is looked up by the id.
    c.window->history.fetch({{"chart-zzz", "ZZZ"}}, now - std::chrono::hours(24 * 30), now);
    ASSERT_TRUE(posted([](const window::UiMailbox& m) {
      // Posts can be of several kinds and come from other work too, so the list is searched for an
      // entry with this text and not read at a fixed position.
      return std::any_of(m.activity_posts.begin(), m.activity_posts.end(), [](const auto& post) {
        const auto* entry = std::get_if<activity::ActivityEntry>(&post);
        return entry && entry->message == "Pulling data for ZZZ…";
      });
    }));
    // Taken; with no network it may be back in the queue, waiting for the worker's next try.
    EXPECT_LE(c.window->history_queue->waiting(), 1u);
    auto row = data::repo::get_security(*c.repository, core::SecurityId("chart-zzz"));
    // The read succeeding and the row existing are separate facts: a missing security is a
    // successful read with an empty value.
    ASSERT_TRUE(row.ok());
    ASSERT_TRUE(row.value().has_value());
    EXPECT_EQ(row.value()->ticker, "ZZZ");
  };
  ASSERT_EQ(startup::run(platform, ctx), 0);
}

TEST(StartupWiring, TheAgentsOfflineFlagFollowsTheConnectionState) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.agent, nullptr);
    ASSERT_NE(c.agent->offline, nullptr);
    const state::AppState& s = *c.window->state;
    // The flag goes from false to true and back to false. Each value is read directly after the
    // state is set, so the agent's flag must follow within the same call, with no wait for the
    // loop.
    EXPECT_FALSE(c.agent->offline->load());
    s.status.network_state.set(window::kNetworkOffline);
    EXPECT_TRUE(c.agent->offline->load());
    s.status.network_state.set(1);
    EXPECT_FALSE(c.agent->offline->load());
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

// Waits for a job's write; the deadline is only a safety net.
template <class P>
bool stored(P done) {
  // A steady clock keeps the limit right even if the system time is changed during the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The condition is tried before the deadline is looked at, so a write that is already done
  // returns at once. Yielding lets the job's thread run between attempts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(StartupWiring, AFullStartInstallsTheWindowServicesAndATagEditShowsAtOnceThenIsStored) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    const state::CallbackSlots& cb = s.shared->callbacks;
    ASSERT_TRUE(cb.jobs.tags.tag_mutation && cb.navigation.apply_saved_view &&
                cb.navigation.open_symbol_chart && cb.demo.load_demo);
    // The import's review steps are there; its command needs a file chooser, which this run has not.
    EXPECT_TRUE(cb.import.commit_import && cb.import.apply_column_map);
    EXPECT_FALSE(cb.statement_file.import_statement);
    const data::SqliteRepository& repo = *c.repository;

    (*cb.jobs.tags.tag_mutation)(state::tag_edit::Create{"  #Growth ", std::nullopt, {}});
    // The edit is sent as "  #Growth " but looked up as "Growth": the surrounding spaces and the
    // leading hash must be gone both in the window and in the stored row.
    auto growth = [](const std::vector<core::Tag>& tags) -> std::optional<core::TagId> {
      for (const core::Tag& t : tags)
        if (t.name == "Growth") return t.id;
      return std::nullopt;
    };
    // There is no wait here on purpose. The window has to show the tag as soon as the call
    // returns, before the write is known to have reached the database.
    const auto shown = growth(s.subject.tags.get_untracked());
    ASSERT_TRUE(shown);
    const core::TagId id = *shown;
    // The stored tag has the id the window shows, so later edits of it reach the row.
    EXPECT_TRUE(stored([&] {
      auto tags = data::repo::list_tags(repo);
      // A failed read counts as not stored yet and is tried again, so a moment of contention does
      // not fail the test.
      return tags.ok() && growth(*tags) == id;
    }));
    (*cb.jobs.tags.tag_mutation)(state::tag_edit::ToggleMember{id, "AAPL", "AAPL"});
    ASSERT_NE(s.subject.symbol_tags.get_untracked(), nullptr);
    EXPECT_EQ(s.subject.symbol_tags.get_untracked()->count(core::SecurityId("AAPL")), 1u);
    EXPECT_TRUE(stored([&] {
      auto rows = data::repo::list_security_tag_memberships(repo);
      // Exactly one row is expected, so a toggle that was stored twice, or under a different tag
      // id, would fail here.
      return rows.ok() && rows->size() == 1 && (*rows)[0].tag_id == id;
    }));

    (*cb.navigation.open_symbol_chart)("MSFT");
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Chart);
    const auto current = s.chart.current_workspace.get_untracked();
    ASSERT_TRUE(current);
    const auto workspaces = s.chart.workspaces.get_untracked();
    // The current workspace is only an id, so it must be found in the map before the lookups below
    // use it; they throw on a missing entry.
    ASSERT_EQ(workspaces.count(*current), 1u);
    EXPECT_EQ(workspaces.at(*current).panes.at(0).symbols.at(0).text, "MSFT");
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

TEST(StartupWiring, ADegradedStartHasAnEmptyStateWithTheKeymapAndNoLoop) {
  TempHome home;
  // Without a home folder no data folder can be resolved, which is what drives this start into
  // degraded mode.
  home.env.set("HOME", std::nullopt);
  startup::StartupContext ctx;
  vek::log::Capture cap;
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.window, nullptr);
    ASSERT_TRUE(c.window->state.has_value());
    EXPECT_FALSE(c.window->background.has_value());
    const state::AppState& s = *c.window->state;
    EXPECT_NE(s.keys.keymap.get_untracked(), nullptr);
    EXPECT_FALSE(s.shared->background.has_value());
    EXPECT_FALSE(s.shared->callbacks.price_sync.refresh_prices);
    EXPECT_FALSE(s.shared->callbacks.price_sync.background_control);
    EXPECT_FALSE(s.shared->callbacks.self_update.start_self_update);
    EXPECT_FALSE(s.shared->callbacks.jobs.tags.tag_mutation);
    EXPECT_FALSE(s.shared->callbacks.navigation.apply_saved_view);
    EXPECT_FALSE(s.shared->callbacks.navigation.open_symbol_chart);
    // The status keeps its default value because no key check was made; a degraded start must not
    // report a decision it never took.
    EXPECT_EQ(s.status.encryption_status.get_untracked(), state::EncryptionStatus{});
    // No account actions and no brokerage.
    const state::JobSlots& j = s.shared->callbacks.jobs;
    EXPECT_FALSE(j.accounts.update_account_display || j.accounts.create_manual_account ||
                 j.accounts.set_account_tracking || j.accounts.save_positions_snapshot ||
                 j.accounts.delete_dated_position);
    EXPECT_EQ(c.window->daily_sync, nullptr);
  };
  int brokerage_starts = 0;
  startup::Platform platform = home.platform();
  platform.start_brokerage = [&](const BrokerageInputs&) {
    ++brokerage_starts;
    return std::optional<state::BrokerageSlots>();
  };
  ASSERT_EQ(startup::run(platform, ctx), 0);
  EXPECT_EQ(brokerage_starts, 0);
  EXPECT_EQ(ctx.mode, startup::Mode::Degraded);
  // The list of steps that ran is checked as well as their results, so a step of the full start
  // that ran and left nothing behind would still be caught.
  for (std::string_view full_only :
       {"start the background services and build the window state", "read the start-up state",
        "start the start-up tasks", "load the brokerage registration",
        "install the account and brokerage actions", "install the window services"})
    EXPECT_EQ(std::count(ctx.ran.begin(), ctx.ran.end(), full_only), 0) << full_only;
  EXPECT_EQ(cap.count("no data dir resolved; in-app update start effect not wired"), 1u);
}

TEST(StartupWiring, TheStartupRowsOfEarlierRunsReachTheWindow) {
  TempHome home;
  // Values are stored as text, so each row also tests how it is read back: "1" for the demo flag,
  // "false" and "true" for switches, and a plain number of milliseconds.
  full_start_with(
      home,
      {{"onboarding_step", "connect"},
       {"startup.last_at", "2024-05-02T09:00:00Z"},
       {"startup.last_elapsed_ms", "1532"},
       {"sync.last_yahoo_at", "2024-05-01T10:00:00Z"},
       {"sync.last_snaptrade_at", "2024-05-02T09:00:00Z"},
       {"demo_seeded", "1"},
       {"encryption_enabled", "false"},
       {"agent.enabled", "true"},
       {"agent.cap.ui", "false"},
       {"agent.skills.export_dir", "/tmp/skills"},
       {"agent.skills.export_version", "3"}},
      [](const state::AppState& s) {
        EXPECT_TRUE(s.portfolio.demo.get_untracked());
        EXPECT_FALSE(s.status.first_start.get_untracked());
        EXPECT_EQ(s.status.onboarding_step.get_untracked(), "connect");
        // A stored step means that onboarding was left halfway, so it opens at once at "connect"
        // and is not deferred as on a first start.
        EXPECT_TRUE(s.status.onboarding_open.get_untracked());
        EXPECT_FALSE(s.status.onboarding_deferred.get_untracked());
        EXPECT_EQ(s.status.last_market_sync_at.get_untracked(), "2024-05-01T10:00:00Z");
        EXPECT_EQ(s.status.last_brokerage_sync_at.get_untracked(), "2024-05-02T09:00:00Z");
        ASSERT_TRUE(s.status.last_sync_label.get_untracked());
        // Only the opening words are fixed, which keeps the test free of how the time after them
        // is worded.
        EXPECT_EQ(s.status.last_sync_label.get_untracked()->rfind("Last sync: ", 0), 0u);
        ASSERT_TRUE(s.status.startup_time_line.get_untracked());
        EXPECT_EQ(s.status.startup_time_line.get_untracked()->rfind("1532 ms — ", 0), 0u);
        EXPECT_EQ(s.status.encryption_status.get_untracked().kind, Kind::Off);
        EXPECT_TRUE(s.agent.enabled.get_untracked());
        // The old app capability carries over; the rest follow their own rows.
        EXPECT_FALSE(s.agent.cap_app.get_untracked());
        EXPECT_FALSE(s.agent.cap_research.get_untracked());
        EXPECT_EQ(s.agent.skills_export.get_untracked(), (state::SkillsExport{"/tmp/skills", "3"}));
      });
}

TEST(StartupWiring, AFirstStartOpensTheFirstRunOnboardingWithEncryptionOn) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    EXPECT_TRUE(s.status.first_start.get_untracked());
    // On a first start onboarding is held back and not yet open, the reverse of a start that finds
    // a stored step.
    EXPECT_TRUE(s.status.onboarding_deferred.get_untracked());
    EXPECT_FALSE(s.status.onboarding_open.get_untracked());
    EXPECT_EQ(s.status.onboarding_step.get_untracked(), std::nullopt);
    // The keychain key is made here on the first run.
    EXPECT_EQ(s.status.encryption_status.get_untracked().kind, Kind::On);
    EXPECT_FALSE(s.agent.enabled.get_untracked());
  };
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

TEST(StartupWiring, TheStagingFolderIsRemovedAndOneInstallStartsPerProcess) {
  TempHome home;
  // The nested folder makes a plain removal fail, so the clean-up has to be recursive to pass.
  std::filesystem::create_directories(home.data_dir() / "updates" / "nested");
  std::ofstream(home.data_dir() / "updates" / "vek.partial") << "half a download";
  std::atomic<int> installs{0};
  std::filesystem::path staging;
  startup::Platform platform = home.platform();
  platform.start_update_install = [&](const UpdateInstallInputs& in) {
    ++installs;
    staging = in.staging;
    EXPECT_EQ(in.version, "0.3.0");
  };
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    // The leftovers are already gone when the loop begins, so the removal cannot hit a download
    // started from the window.
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "updates"));
    EXPECT_NE(c.window->release_client, nullptr);
    const auto& start = c.window->state->shared->callbacks.self_update.start_self_update;
    ASSERT_TRUE(start);
    (*start)();
    (*start)();
  };
  ASSERT_EQ(startup::run(platform, ctx), 0);
  // The action was called twice within the run, and the second call must be dropped without an
  // error.
  EXPECT_EQ(installs.load(), 1);
  EXPECT_EQ(staging, home.data_dir() / "updates");

  // A second run in the same process shares the flag: nothing more starts.
  startup::StartupContext again;
  // The hook is still set on the host, so this run calls the action twice more. Four calls over
  // two runs still give one install.
  ASSERT_EQ(startup::run(platform, again), 0);
  EXPECT_EQ(installs.load(), 1);
}

TEST(StartupWiring, ARefusedReleaseHostIsLoggedAndNoCheckStarts) {
  TempHome home;
  startup::Platform platform = home.platform();
  platform.net_environment = [] {
    data::net::NetEnvironment env = data::net::NetEnvironment::production();
    // With no allowed hosts left, the release client cannot be built, which triggers the failure
    // without any network access.
    env.allowlist.hosts.clear();
    return env;
  };
  int checks = 0;
  platform.start_release_check = [&](const ReleaseCheckInputs&) -> std::shared_ptr<void> {
    ++checks;
    return nullptr;
  };
  vek::log::Capture cap;
  startup::StartupContext ctx;
  // The run still returns 0: losing the release client costs the update check but not the start.
  ASSERT_EQ(startup::run(platform, ctx), 0);
  EXPECT_EQ(cap.count("failed to build release client: "), 1u);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(ctx.window->release_client, nullptr);
}

TEST(StartupWiring, TheStartupTasksRunBeforeTheWindowUnlessDeferredAndTheReloadRunsThemAgain) {
  for (bool deferred : {false, true}) {
    TempHome home;
    std::filesystem::create_directories(home.home() / ".config" / "vek");
    std::ofstream(home.home() / ".config" / "vek" / "user.toml")
        << "[startup]\ndefer_snapshot_load = " << (deferred ? "true" : "false") << "\n";
    // The lock, the condition variable and the list are declared before the context, so they are
    // destroyed after it and stay valid for tasks that finish while it is being torn down.
    std::mutex mu;
    std::condition_variable cv;
    std::vector<StartupTaskContext> runs;
    startup::Platform platform = home.platform();
    platform.startup_tasks = [&](const StartupTaskContext& t) {
      std::lock_guard lock(mu);
      runs.push_back(t);
      cv.notify_all();
    };
    auto wait_for_runs = [&](size_t n) {
      std::unique_lock lock(mu);
      return cv.wait_for(lock, std::chrono::seconds(30), [&] { return runs.size() >= n; });
    };
    startup::StartupContext ctx;
    home.host.during_loop = [&](startup::StartupContext& c) {
      // Only the direct case can be pinned here. When deferred, the tasks may or may not have run
      // by this point, so the count is left to the wait below.
      if (!deferred) {
        std::lock_guard lock(mu);
        EXPECT_EQ(runs.size(), 1u);  // done before the window
      }
      ASSERT_TRUE(wait_for_runs(1));
      // The failure panel's "Try again" runs them again.
      const auto& reload = c.window->state->shared->callbacks.startup_tasks.retry_portfolio_load;
      ASSERT_TRUE(reload);
      (*reload)();
      ASSERT_TRUE(wait_for_runs(2));
    };
    ASSERT_EQ(startup::run(platform, ctx), 0);
    std::lock_guard lock(mu);
    ASSERT_EQ(runs.size(), 2u);
    // The first run is timed from the start of the program's own start-up, while the reload takes
    // a new time. It may equal the first if the clock has not moved on, hence the comparison at
    // the end allows both.
    EXPECT_EQ(runs[0].start, ctx.start);
    EXPECT_EQ(runs[0].benchmark, "SPY");
    EXPECT_EQ(runs[0].repo, ctx.repository);
    // The loop waits for the tasks to say they are ready.
    EXPECT_NE(runs[0].start_gate, nullptr);
    // The tasks must open the same gate that the loop waits on; with a gate of their own the loop
    // would never be told.
    EXPECT_EQ(runs[0].start_gate, ctx.window->start_gate);
    EXPECT_EQ(runs[0].history_generation, ctx.window->history_generation);
    EXPECT_NE(runs[0].sparkline_cache, nullptr);
    EXPECT_EQ(runs[0].sparkline_cache, ctx.sparkline_cache);
    EXPECT_GE(runs[1].start, runs[0].start);
  }
}

}  // namespace
}  // namespace vek::app::services
