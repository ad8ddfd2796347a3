/*
 * Runs the window's reactive effects without opening a window: a test installs an effect inside a
 * reactive scope, writes the signals it reads, and checks what comes out at the far end, be it a
 * channel, a flag, a toast, a log record, a saved setting or an audit row. The base fixture points
 * the configuration at a temporary home, creates an empty application state and disposes the scope
 * at the end. Fixtures built on it add a hand-driven clock for timing, or a database with a worker
 * runtime. An effect answers within the call that wakes it, so expectations follow directly on the
 * writes. Audit rows are the exception: they are written by jobs on the runtime, which have to be
 * flushed before a query.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "app/logic/services/workers/window_threads.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/effects/service_effects.h"
#include "app/logic/window/effects/session_filter_audit.h"
#include "app/logic/window/frame/window_publish.h"
#include "app/logic/window/mailbox/ui_mailbox_effect.h"
#include "app/logic/window/state/app_state.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/tests/db_fixture.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using namespace std::chrono_literals;
using state::SessionDimension;
using state::SessionFilter;

struct WindowFixture : ::testing::Test {
  void SetUp() override {
    // Set before the state is created, so whatever looks up this variable from here on finds a
    // directory under the temporary home.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    scope = reactive::Scope::root().child();
    // Run inside the scope so that the state's signals belong to it; TearDown then disposes them
    // together with the effects installed through in_scope.
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  void TearDown() override { scope.dispose(); }
  template <class F>
  void in_scope(F&& f) {
    scope.run(std::forward<F>(f));
  }
  // Declared first and therefore destroyed last: the temporary home outlives the scope and the
  // state.
  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
};

// ------------------------------------------------------------------ mailbox drain

TEST(PerfTracing, OnForAnyValueButZero) {
  EXPECT_FALSE(perf::tracing_enabled(std::nullopt));
  EXPECT_FALSE(perf::tracing_enabled("0"));
  EXPECT_TRUE(perf::tracing_enabled("1"));
  EXPECT_TRUE(perf::tracing_enabled(""));
  const auto t0 = std::chrono::steady_clock::time_point{} + 10s;
  // Whole milliseconds, cut off and not rounded: 1999us counts as 1.
  EXPECT_EQ(perf::elapsed_ms(t0, t0 + 1999us), 1u);
  EXPECT_EQ(perf::elapsed_ms(t0, t0 - 5ms), 0u) << "a clock going backwards counts 0";
  EXPECT_EQ(perf::trace_line("UI mailbox drain", 0), "[vek-perf] UI mailbox drain: 0ms");
}

// Supplies what the mailbox effect is given besides the drain: a trigger that wakes it, a clock
// moved by hand, a metric that counts and times passes, and the tracing switch.
struct MailboxFixture : WindowFixture {
  void install(std::function<void()> drain, bool trace) {
    in_scope([&] {
      // A new trigger per install. When a test installs twice, the earlier effect stays on the old
      // trigger, which nothing notifies any more, so it adds no passes to the later count.
      wake = reactive::create_trigger();
      window::install_ui_mailbox_effect(wake, std::move(drain), {clock, &metric, trace});
    });
  }
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  // The effect gets the address of this metric, so it must outlive the effect; TearDown disposes
  // the scope before members are destroyed.
  perf::PerfMetric metric{"UI mailbox drain"};
  reactive::Trigger wake;
};

TEST_F(MailboxFixture, AThrowingPassIsLoggedOnceAndTheNextWakeDrainsAgain) {
  panic_hook::reset_for_tests();
  std::vector<std::string> mailbox = {"posted before the effect"};
  std::vector<std::string> applied;
  auto drain = [&] {
    // The mailbox is emptied before the first message is applied. A throw therefore loses the rest
    // of the batch: with "bad" in front, the message behind it is gone and the next wake starts on
    // a clean mailbox.
    auto pending = std::exchange(mailbox, {});
    for (auto& m : pending) {
      if (m == "bad") throw std::runtime_error("bad message");
      applied.push_back(m);
      // Time passes only for an applied message, so a pass with one message measures 1500us,
      // reported as 1 ms, while the throwing pass measures 0.
      clock->advance(1500us);
    }
  };
  install(drain, false);
  // Installing runs the drain once by itself, so a message posted earlier needs no wake.
  EXPECT_EQ(applied, std::vector<std::string>{"posted before the effect"});
  EXPECT_EQ(metric.count(), 1u);
  EXPECT_EQ(metric.last_ms(), 1u);

  // Started after the first pass, so the records counted below come from the throwing pass.
  vek::log::Capture log;
  mailbox = {"bad", "after it in the same pass"};
  wake.notify();
  EXPECT_EQ(log.count("ui bridge effect body panicked; skipping this tick (panic hook has details)"), 1u);
  auto records = log.records();
  // The record is looked up by its beginning because the capture may also hold lines from
  // elsewhere; target and level are then checked on that one.
  auto line = std::find_if(records.begin(), records.end(),
                           [](const auto& r) { return r.message.starts_with("ui bridge effect"); });
  ASSERT_NE(line, records.end());
  EXPECT_EQ(line->target, "vek");
  EXPECT_EQ(line->level, vek::log::Level::Error);
  EXPECT_EQ(metric.count(), 2u) << "the failed pass is timed like any other";

  mailbox = {"posted later"};
  wake.notify();
  EXPECT_EQ(applied, (std::vector<std::string>{"posted before the effect", "posted later"}))
      << "what the failed pass took is not applied again";
  wake.notify();
  // The four passes are the install, the one that threw, "posted later" and the empty one.
  EXPECT_EQ(metric.count(), 4u) << "an empty pass still counts";
  EXPECT_EQ(metric.max_ms(), 1u);
}

TEST_F(MailboxFixture, TheTimingLineIsWrittenOnlyWhenTracing) {
  for (bool trace : {false, true}) {
    ::testing::internal::CaptureStderr();
    install([] {}, trace);
    wake.notify();
    std::string err = ::testing::internal::GetCapturedStderr();
    // Two lines from a single notify, since the pass at installation is traced too. The clock is
    // not moved, hence 0ms in both.
    EXPECT_EQ(err, trace ? "[vek-perf] UI mailbox drain: 0ms\n[vek-perf] UI mailbox drain: 0ms\n" : "")
        << trace;
  }
}

// ------------------------------------------------------------------ published state

TEST_F(WindowFixture, OfflineAndAgentSettingsArePublishedAsTheyChange) {
  // The senders go to the window and the receivers stay here, so the test sees what a reader on
  // the other side of the channel would see.
  auto [access_tx, access_rx] = agent::AgentAccess::make(false);
  auto [caps_tx, caps_rx] = agent::AgentCapabilities::make({});
  window::PublishedWindowState p;
  p.offline = std::make_shared<std::atomic<bool>>(false);
  p.agent_access = access_tx;
  p.agent_capabilities = caps_tx;
  // Switched on before installation, while the channel was made with false: the receiver can turn
  // true only if installing publishes the current values at once.
  s.agent.enabled.set(true);
  for (auto sig : {s.agent.cap_read_portfolio, s.agent.cap_research, s.agent.cap_notes, s.agent.cap_tags,
                   s.agent.cap_app})
    sig.set(true);
  in_scope([&] { window::install_window_publishing(s, p); });
  EXPECT_TRUE(access_rx.borrow_and_update());
  agent::CapabilitySet caps = caps_rx.borrow_and_update();
  EXPECT_FALSE(caps.has(agent::Capability::Charts)) << "charts has no switch and is always off";
  EXPECT_TRUE(caps.has(agent::Capability::Notes));

  s.agent.cap_notes.set(false);
  EXPECT_FALSE(caps_rx.borrow_and_update().has(agent::Capability::Notes));
  // Built over the same receiver, so its answer has to follow the switch turned off above.
  agent::AgentSettings settings(caps_rx);
  EXPECT_FALSE(settings.require_capability(agent::Capability::Notes).ok());
  s.agent.enabled.set(false);
  EXPECT_FALSE(access_rx.borrow_and_update());

  s.status.network_state.set(window::kNetworkOffline);
  EXPECT_TRUE(p.offline->load());
  s.status.network_state.set(1);
  EXPECT_FALSE(p.offline->load());
}

TEST_F(WindowFixture, UpdateCheckRequestsWakeTheUpdateTaskOnceEach) {
  window::PublishedWindowState p;
  p.update_check = std::make_shared<window::SinglePermit>();
  in_scope([&] { window::install_window_publishing(s, p); });
  // Unlike the mailbox drain, the first run of this effect must not act. Otherwise opening a
  // window would count as a request.
  EXPECT_FALSE(p.update_check->try_take()) << "installing asks for no check";
  s.update_check_request.notify();
  EXPECT_TRUE(p.update_check->try_take());
  s.update_check_request.notify();
  s.update_check_request.notify();
  // The permit holds one request at most: the first notify fills it, the second finds it full, one
  // take empties it and the next take fails.
  EXPECT_TRUE(p.update_check->try_take()) << "two requests while busy give one more check";
  EXPECT_FALSE(p.update_check->try_take());
}

TEST_F(WindowFixture, TheRefreshButtonNeverQueuesMoreThanOneRequest) {
  int pending = 0;
  // Stands in for a channel with room for one message. Of the five calls the first is queued and
  // the other four get false, which request_refresh has to accept quietly.
  s.shared->background = state::BackgroundSender{[&] {
    if (pending == 1) return false;
    ++pending;
    return true;
  }};
  for (int i = 0; i < 5; ++i) request_refresh(s);
  EXPECT_EQ(pending, 1);
  s.shared->background.reset();
  request_refresh(s);  // the loop has gone: dropped
}

// ------------------------------------------------------------------ openers

class RecordingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget& target) override {
    // Recorded before the failure check, so a call that ends in an error still shows up in the
    // list.
    calls.push_back("open " + target.text);
    if (fail) return Err(platform::OpenError{"exit status 1"});
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path& path) override {
    calls.push_back("reveal " + path.string());
    if (fail) return Err(platform::OpenError{"exit status 1"});
    return Unit{};
  }
  std::vector<std::string> calls;
  bool fail = false;
};

TEST(RevealClassifications, AFileIsRevealedAndAFailureIsLoggedAndToasted) {
  testing::TempHome home;
  const auto file = home.home() / "classifications.toml";
  // Toasts left by earlier tests are taken away first, because the count below must hold this
  // test's toasts alone.
  testing::drain_toasts();
  RecordingOpener opener;
  vek::log::Capture log;
  reveal_classifications_now(opener, file, "~/classifications.toml");
  EXPECT_EQ(opener.calls, std::vector<std::string>{"open " + file.string()})
      << "a missing file is not revealed";
  // The temporary stream closes at the end of this statement, so the file exists when the next
  // call chooses between open and reveal.
  std::ofstream(file) << "";
  opener.fail = true;
  reveal_classifications_now(opener, file, "~/classifications.toml");
  EXPECT_EQ(opener.calls.back(), "reveal " + file.string());
  EXPECT_EQ(log.count("could not reveal ~/classifications.toml: exit status 1"), 1u);
  auto shown = testing::drain_toasts();
  // Neither call was followed by a drain until now, so a single toast also shows that the
  // successful open raised none.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Couldn't open classifications.toml");
  EXPECT_EQ(shown[0].body, "~/classifications.toml");
  EXPECT_EQ(shown[0].kind, toast::ToastKind::Error);
}

// ------------------------------------------------------------------ database effects

// A migrated database and a one-worker runtime, so a job spawned before `flush` has ended
// when it returns.
struct DatabaseFixture : WindowFixture {
  void SetUp() override {
    WindowFixture::SetUp();
    auto pool = data::db::open(dir.file("vek.db"), data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<data::SqliteRepository>(std::move(*pool));
    data::RuntimeOptions options;
    options.workers = 1;
    auto rt = data::Runtime::create(options);
    ASSERT_TRUE(rt.ok());
    runtime = std::move(*rt);
  }
  void TearDown() override {
    // Shut down while the scope, the repository and the database directory still exist; the jobs
    // use the repository, and the members go only after TearDown.
    runtime->shutdown();
    WindowFixture::TearDown();
  }
  void flush() {
    // Waiting for an empty job is enough only because the runtime has one worker. With two, it
    // could finish while an earlier job was still writing.
    runtime->handle().block_on([] {});
  }
  std::vector<data::sql::Row> query(const std::string& sql) {
    auto c = repo->connection();
    EXPECT_TRUE(c.ok());
    return data::db_testing::rows(**c, sql);
  }
  // Declared before the repository and the runtime, so the directory with the database file is
  // destroyed after both.
  data::db_testing::DbDir dir;
  std::shared_ptr<data::SqliteRepository> repo;
  std::unique_ptr<data::Runtime> runtime;
};

TEST_F(DatabaseFixture, SessionFilterChangesGoToTheAuditLog) {
  s.holdings.session_filter.set(SessionFilter{SessionDimension::Region, "eu", "Europe"});
  in_scope([&] {
    window::install_session_filter_audit_effect(
        s.holdings, {runtime->handle(), repo, std::make_shared<data::ManualClock>()});
  });
  // From here six writes give four rows. The repeated Technology filter and the second clearing
  // change nothing and are skipped. The detail carries the label and not the key, so acct:rrsp and
  // acct:rrsp2 leave two rows that read the same.
  const SessionFilter tech{SessionDimension::Sector, "sector:tech", "Technology"};
  s.holdings.session_filter.set(tech);
  s.holdings.session_filter.set(tech);
  s.holdings.session_filter.set(SessionFilter{SessionDimension::AccountType, "acct:rrsp", "RRSP"});
  s.holdings.session_filter.set(SessionFilter{SessionDimension::AccountType, "acct:rrsp2", "RRSP"});
  s.holdings.session_filter.set(std::nullopt);
  s.holdings.session_filter.set(std::nullopt);
  flush();
  // Ordered by id because the manual clock never moves here: the rows share one timestamp, and
  // only the id keeps the order of writing.
  auto rows = query(
      "SELECT action, detail, actor, created_at FROM audit_log WHERE action LIKE 'custom:allocation.%' ORDER "
      "BY id");
  using data::db_testing::text;
  std::vector<std::string> got;
  for (const auto& r : rows)
    got.push_back(text(r, "action") + " / " + text(r, "detail") + " / " + text(r, "actor"));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "custom:allocation.session_filter_set / scheme=Sector segment=Technology / user",
                     "custom:allocation.session_filter_set / scheme=AccountType segment=RRSP / user",
                     "custom:allocation.session_filter_set / scheme=AccountType segment=RRSP / user",
                     "custom:allocation.session_filter_cleared /  / user",
                 }))
      << "the filter set at start-up writes nothing; a change of key alone writes";
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(text(rows[0], "created_at"), "1970-01-01T00:00:00+00:00") << "stamped on the window's clock";
}

// The first grant of access switches on only what reads, and stores all five through the
// writer that orders each key's writes; the person's own flips after it stand.
TEST_F(WindowFixture, TheFirstGrantOfAgentAccessSwitchesOnOnlyWhatReads) {
  struct Case {
    const char* what;
    bool access_at_startup;
    bool armed;
    bool granted;
  };
  // Positions follow agent_capability_signals: read_portfolio, research, notes, tags, app. The
  // stored list below uses the same order.
  const std::vector<bool> none(5, false);
  const std::vector<bool> reading = {true, true, false, false, false};
  const std::vector<std::string> stored = {"agent.cap.read_portfolio|true", "agent.cap.research|true",
                                           "agent.cap.notes|false", "agent.cap.tags|false",
                                           "agent.cap.app|false"};
  for (const Case c :
       {Case{"nothing stored", false, true, true}, Case{"a switch stored", false, false, false},
        Case{"on at start", true, false, false}}) {
    SCOPED_TRACE(c.what);
    // A scope and a state per case, so the effect of an earlier case cannot answer to a later one.
    auto sub = scope.child();
    auto state = sub.run([] { return state::AppState::create_empty(); });
    // Set before the effect is installed, so it is the starting value and not a grant made while
    // the effect watches.
    state.agent.enabled.set(c.access_at_startup);
    std::vector<std::string> writes;
    const state::SettingSaver writer =
        std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [&writes](const std::string& key, const std::string& value) {
              writes.push_back(key + "|" + value);
            });
    sub.run([&] {
      window::install_agent_caps_default_effect(state.agent,
                                                {[writer] { return writer; }, c.access_at_startup, c.armed});
    });
    const auto on = [&] {
      std::vector<bool> out;
      for (const auto& cap : window::agent_capability_signals(state.agent))
        out.push_back(cap.get_untracked());
      return out;
    };
    state.agent.enabled.set(true);
    EXPECT_EQ(on(), c.granted ? reading : none);
    EXPECT_EQ(writes, c.granted ? stored : std::vector<std::string>{});

    // Off and on again changes nothing more: the switches keep what the person set.
    state.agent.cap_read_portfolio.set(false);
    state.agent.cap_notes.set(true);
    state.agent.enabled.set(false);
    state.agent.enabled.set(true);
    // The grant decides research alone by now: read_portfolio and notes were just flipped by hand,
    // and tags and app stay off in all three cases. The number of writes stays put because these
    // flips bypass the writer.
    EXPECT_EQ(on(), (std::vector<bool>{false, c.granted, true, false, false}));
    EXPECT_EQ(writes.size(), c.granted ? stored.size() : 0u);
    sub.dispose();
  }
}

TEST_F(WindowFixture, ThePrefixCacheIsReplacedOnlyWhenItsSettingsChange) {
  auto layers = [](std::string_view toml) {
    core::config::LayeredConfig l;
    // Fills the user layer alone. The result is dereferenced unchecked, so the text passed in has
    // to be valid TOML.
    l.user = *core::config::parse_toml(toml);
    return l;
  };
  in_scope([&] { window::install_prefix_cache_effect(s); });
  // Kept across the settings changes below and expected to show the new capacity, so the effect
  // has to alter this object in place and not put another one behind the pointer.
  auto& cache = *s.shared->prefix_cache;
  EXPECT_EQ(cache.capacity(), 200u);
  // A marker: whether it can still be found tells if the entries survived a change.
  cache.insert("apple", {{"AAPL", "Apple", "NMS", "EQUITY"}});

  s.prefs.config.set(layers("other = 1"));
  EXPECT_TRUE(cache.get("apple")) << "another setting keeps the cache";
  s.prefs.config.set(layers("[search]\nprefix_cache_size = 500\nprefix_cache_ttl_sec = 60\n"));
  EXPECT_FALSE(cache.get("apple"));
  EXPECT_EQ(cache.capacity(), 500u);
  EXPECT_EQ(cache.ttl(), 60s);
  // A result with no matches is an entry as well; the lookup after the next change must find it.
  cache.insert("apple", {});
  s.prefs.config.set(layers("[search]\nprefix_cache_size = 500\nprefix_cache_ttl_sec = 60\nother = 2\n"));
  EXPECT_TRUE(cache.get("apple")) << "the same values again keep the entries";
  s.prefs.config.set(layers("[search]\nprefix_cache_size = 500\nprefix_cache_ttl_sec = 0\n"));
  // A lifetime of 0 is not taken literally but gives the default of 300 seconds.
  EXPECT_EQ(cache.ttl(), 300s);
  // With the section gone both values return to their defaults, so a setting does not stick after
  // it is removed.
  s.prefs.config.set(layers(""));
  EXPECT_EQ(cache.capacity(), 200u);
  EXPECT_EQ(cache.ttl(), 300s);
}

}  // namespace
}  // namespace vek::app::services
