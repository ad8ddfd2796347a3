#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "app/logic/flows/brokerage/credentials.h"
#include "app/logic/pages/notes/note_commit.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/startup/quit_signals.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/test_hooks.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/startup_fakes.h"
#include "data/repo/securities.h"
#include "data/search/index.h"
#include "data/sql.h"
#include "data/sync_fundamentals/fetch.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

using testing::TempHome;

std::vector<std::string_view> names_where(const std::function<bool(const startup::Step&)>& pred) {
  std::vector<std::string_view> out;
  for (const auto& s : startup::steps())
    if (pred(s)) out.push_back(s.name);
  return out;
}

TEST(StartupSequence, EveryStepHasItsOwnNameAndBody) {
  std::set<std::string_view> names;
  for (const auto& s : startup::steps()) {
    EXPECT_FALSE(s.name.empty());
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_NE(s.run, nullptr) << s.name;
  }
  EXPECT_EQ(startup::steps().back().name, "shutdown");
}

TEST(StartupSequence, FullStartRunsEveryStepButTheDegradedOnes) {
  TempHome home;
  startup::StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.ran,
            names_where([](const startup::Step& s) { return s.applies != startup::Applies::DegradedOnly; }));
  EXPECT_EQ(ctx.mode, startup::Mode::Full);
  EXPECT_EQ(ctx.data_dir, home.data_dir());
  EXPECT_EQ(home.host.created, 1);
  EXPECT_EQ(home.host.runs, 1);
  // The crash log stays in the platform folder.
  EXPECT_EQ(home.crash_dir, home.data_dir() / "crashes");
  EXPECT_EQ(cap.count("no data directory available"), 0u);
}

TEST(StartupSequence, WithoutAHomeOrDataDirTheStartIsDegraded) {
  TempHome home;
  home.env.set("HOME", std::nullopt);
  startup::StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.mode, startup::Mode::Degraded);
  EXPECT_EQ(ctx.ran, names_where([](const startup::Step& s) {
              return s.applies != startup::Applies::WithDataDir && s.applies != startup::Applies::FullOnly;
            }));
  EXPECT_EQ(cap.count("no data directory available, starting with empty state"), 1u);
  EXPECT_EQ(home.crash_dir, std::nullopt);
  // The runtime was handed to a thread of its own that shut it down; the shutdown joined it.
  EXPECT_TRUE(ctx.runtime_handle.stopped());
  EXPECT_FALSE(ctx.runtime_release.joinable());
  EXPECT_EQ(ctx.runtime, nullptr);
  // Without a data directory there is nothing to finish at rest.
  EXPECT_EQ(ctx.shutdown_holder, nullptr);
}

TEST(StartupSequence, DataDirFromTheVariableNeedNotExist) {
  TempHome home;
  auto dir = home.home() / "elsewhere" / "data";
  home.env.set("VEK_DATA_DIR", dir.string());
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.data_dir, dir);
  EXPECT_EQ(ctx.mode, startup::Mode::Full);
  EXPECT_EQ(home.crash_dir, home.data_dir() / "crashes");  // not moved by VEK_DATA_DIR
}

TEST(StartupSequence, DotenvFillsTheEnvironmentBeforeLoggingReadsIt) {
  TempHome home;
  home.env.set("VEK_T_FROM_SHELL", "shell");
  home.env.set("VEK_T_FROM_FILE", std::nullopt);
  home.env.set("NO_COLOR", "");
  // In a parent of the working directory, since the working directory has none.
  std::ofstream(home.home() / ".env") << "VEK_LOG=vek=debug\nVEK_T_FROM_SHELL=file\nVEK_T_FROM_FILE=file\n";
  ::chmod((home.home() / ".env").c_str(), 0600);
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  ASSERT_EQ(home.logging_installs.size(), 1u);
  EXPECT_EQ(home.logging_installs[0],
            std::make_pair(true, std::string("vek=debug")));  // empty NO_COLOR: colour
  EXPECT_STREQ(std::getenv("VEK_T_FROM_SHELL"), "shell");
  EXPECT_STREQ(std::getenv("VEK_T_FROM_FILE"), "file");
  home.env.set("VEK_LOG", std::nullopt);
}

TEST(StartupSequence, AGroupWritableDotenvIsIgnoredAndSaidSoOnceLoggingIsUp) {
  TempHome home;
  home.env.set("VEK_T_PLANTED", std::nullopt);
  auto file = home.work() / ".env";
  std::ofstream(file) << "VEK_T_PLANTED=1\n";
  ::chmod(file.c_str(), 0666);
  home.env.set("NO_COLOR", "1");
  startup::StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(std::getenv("VEK_T_PLANTED"), nullptr);
  EXPECT_EQ(cap.count("ignored .env file: writable by other users"), 1u);
  EXPECT_FALSE(home.logging_installs.at(0).first);
}

TEST(StartupSequence, BrokerageCredentialDefaultsOnlyFillWhatIsAbsent) {
  struct Case {
    const char* what;
    std::optional<std::string> id_before;
    std::string build_id;
    std::string expected_id;
    bool flag;
  };
  const Case cases[] = {
      {"absent: the build's value", std::nullopt, "abc-def-ghi", "abc-def-ghi", true},
      {"empty in the shell: kept empty", std::string(""), "abc-def-ghi", "", true},
      {"set by the user: kept", std::string("mine"), "abc-def-ghi", "mine", true},
      {"not text: kept, and no flag", std::string("\xff"), "abc-def-ghi", "\xff", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.env.set("SNAPTRADE_CLIENT_ID", c.id_before);
    home.env.set("SNAPTRADE_CONSUMER_KEY", std::nullopt);
    auto platform = home.platform();
    platform.build_snaptrade_client_id = c.build_id;
    platform.build_snaptrade_consumer_key = "k3y";
    startup::StartupContext ctx;
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(platform, ctx), 0);
    auto held = snaptrade_flow::held_client_id();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(std::string(held->view()), c.expected_id);
    EXPECT_EQ(std::getenv("SNAPTRADE_CLIENT_ID"), nullptr);
    EXPECT_EQ(std::getenv("SNAPTRADE_CONSUMER_KEY"), nullptr);
    // Nothing a child process is started with holds either credential.
    EXPECT_EQ(std::system("test -z \"${SNAPTRADE_CLIENT_ID+set}${SNAPTRADE_CONSUMER_KEY+set}\""), 0);
    EXPECT_EQ(ctx.brokerage_credentials, c.flag);
    EXPECT_EQ(cap.count("snaptrade credentials detected"), c.flag ? 1u : 0u);
  }
}

TEST(StartupSequence, ABuildWithoutCredentialsSetsNothing) {
  TempHome home;
  home.env.set("SNAPTRADE_CLIENT_ID", std::nullopt);
  home.env.set("SNAPTRADE_CONSUMER_KEY", std::nullopt);
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(std::getenv("SNAPTRADE_CLIENT_ID"), nullptr);
  EXPECT_FALSE(snaptrade_flow::held_client_id().has_value());
  EXPECT_FALSE(snaptrade_flow::held_consumer_key().has_value());
  EXPECT_FALSE(ctx.brokerage_credentials);
}

TEST(StartupSequence, ASecondLogSubscriberPanics) {
  TempHome home;
  auto platform = home.platform();
  platform.install_logging = [](bool, const char*) { return false; };
  startup::StartupContext ctx;
  try {
    (void)startup::run(platform, ctx);
    FAIL() << "no panic";
  } catch (const panic_hook::Panic& p) {
    EXPECT_STREQ(p.what(), "Unable to install global subscriber");
  }
  EXPECT_EQ(ctx.ran.back(), "install logging");
}

TEST(StartupSequence, AQuitSignalDuringAStepLetsItFinishThenOnlyTheShutdownRuns) {
  TempHome home;
  auto platform = home.platform();
  bool logging_installed = false;
  platform.install_logging = [&](bool, const char*) {
    startup::quit_signals::request(SIGTERM);
    logging_installed = true;  // the step goes on to its end
    return true;
  };
  int exit_jobs = 0;
  startup::StartupContext ctx;
  ctx.at_rest_exit_job = [&] { ++exit_jobs; };
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(platform, ctx), 0);
  startup::quit_signals::reset_for_tests();
  EXPECT_TRUE(logging_installed);
  std::vector<std::string_view> expected;
  for (const auto& s : startup::steps()) {
    expected.push_back(s.name);
    if (s.name == "install logging") break;
  }
  expected.push_back("shutdown");
  EXPECT_EQ(ctx.ran, expected);
  EXPECT_EQ(home.host.runs, 0);
  EXPECT_EQ(exit_jobs, 1);
  EXPECT_EQ(cap.count("quit requested by signal; start-up stops here"), 1u);
}

TEST(Shutdown, BothStepsRunOnceEvenWhenTheTerminateNoticeCameFirst) {
  TempHome home;
  int agent_stops = 0, exit_jobs = 0;
  auto platform = home.platform();
  startup::StartupContext ctx;
  // Set once start-up has installed the agent server's own hook.
  home.host.during_loop = [&](startup::StartupContext& c) { c.agent_stop.reset([&] { ++agent_stops; }); };
  // What the at-rest phase leaves for the exit; the order is checked through the counts.
  ctx.at_rest_exit_job = [&] {
    EXPECT_EQ(agent_stops, 1);  // the agent server stops first
    ++exit_jobs;
  };
  home.host.announce_terminate = true;
  EXPECT_EQ(startup::run(platform, ctx), 0);
  EXPECT_EQ(agent_stops, 1);
  EXPECT_EQ(exit_jobs, 1);
}

TEST(Shutdown, ALoopThatJustReturnsStillRunsTheSteps) {
  TempHome home;
  int exit_jobs = 0;
  startup::StartupContext ctx;
  ctx.at_rest_exit_job = [&] { ++exit_jobs; };
  home.host.announce_terminate = false;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(exit_jobs, 1);
}

// Ended by exit() along with the other function-local statics made once the window runs:
// exit() ends those before it calls what was registered with it earlier.
std::atomic<bool> made_while_running_gone{false};
struct MadeWhileTheWindowRuns {
  ~MadeWhileTheWindowRuns() { made_while_running_gone = true; }
};

// The toolkit ends the process with exit() on the window's thread when the display goes. The
// shutdown steps run before exit() ends any object of the run's: a write they wait for, on a
// worker, may still use one.
TEST(ShutdownDeathTest, AnExitOnTheWindowsThreadRunsTheStepsBeforeItEndsWhatTheRunMade) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempHome home;
  home.host.during_loop = [](startup::StartupContext& ctx) {
    static MadeWhileTheWindowRuns made;
    (void)made;
    ctx.keep_unsaved_notes.reset([] {
      std::fputs(made_while_running_gone ? "the steps ran after the run's objects ended\n"
                                         : "the steps ran with the run's objects\n",
                 stderr);
    });
    std::exit(1);
  };
  EXPECT_EXIT(
      {
        startup::StartupContext ctx;
        (void)startup::run(home.platform(), ctx);
      },
      ::testing::ExitedWithCode(1), "the steps ran with the run's objects");
}

// The window's quit ends the process as soon as its shutdown steps have sealed the data,
// before the window is torn down; a loop that returns without that notice ends as before,
// through the shutdown step and the return.
TEST(Shutdown, TheProcessEndsOnceTheQuitRanTheStepsNotAfterTheTeardown) {
  for (bool notice : {true, false}) {
    SCOPED_TRACE(notice ? "the quit's notice" : "a loop that just returns");
    TempHome home;
    int exit_jobs = 0;
    std::vector<int> ended_after;  // the exit jobs done at each call
    auto platform = home.platform();
    platform.end_after_shutdown = [&] { ended_after.push_back(exit_jobs); };
    startup::StartupContext ctx;
    ctx.at_rest_exit_job = [&] { ++exit_jobs; };
    home.host.announce_terminate = notice;
    EXPECT_EQ(startup::run(platform, ctx), 0);
    EXPECT_EQ(exit_jobs, 1);
    EXPECT_EQ(ended_after, notice ? std::vector<int>{1} : std::vector<int>{});
  }
}

// A busy minute leaves the runtime's queue full of reads and fetches behind jobs still
// running. The exit job is not queued behind them: the quit drops the reads unrun and the
// job waits only for the job already running and the write queued after the reads.
TEST(Shutdown, TheExitDropsTheQueuedReadsAndWaitsOnlyForWhatIsRunningAndTheWrites) {
  data::RuntimeOptions one_worker;
  one_worker.workers = 1;
  auto rt = data::Runtime::create(one_worker);
  ASSERT_TRUE(rt.ok());
  auto handle = (*rt)->handle();

  std::mutex mu;
  std::condition_variable cv;
  bool running = false, release = false;
  handle.spawn([&] {
    std::unique_lock lock(mu);
    running = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return running; });
  }
  std::atomic<int> reads_run{0};
  constexpr int kQueuedReads = 50;
  for (int i = 0; i < kQueuedReads; ++i) handle.spawn_read([&] { ++reads_run; });
  auto writes = std::make_shared<PendingWrites>();
  std::atomic<int> writes_run{0};
  handle.spawn(counted_write(writes, [&] { ++writes_run; }));

  int exit_runs = 0;
  std::thread::id exit_thread;
  startup::ShutdownHolder holder(
      [&] {
        exit_thread = std::this_thread::get_id();
        // The running job ends only once the exit job has begun: it never waited for it.
        {
          std::lock_guard lock(mu);
          release = true;
        }
        cv.notify_all();
        ASSERT_TRUE(writes->wait_idle(std::chrono::minutes(5)));
        ++exit_runs;
      },
      handle);
  startup::shutdown_at_rest(holder);
  startup::shutdown_at_rest(holder);
  EXPECT_EQ(exit_runs, 1);
  EXPECT_NE(exit_thread, std::this_thread::get_id());
  EXPECT_EQ(writes_run.load(), 1);
  EXPECT_EQ(reads_run.load(), 0);
  EXPECT_EQ(handle.reads_dropped(), static_cast<size_t>(kQueuedReads));
  // A read asked for after the quit began is dropped as well.
  handle.spawn_read([&] { ++reads_run; });
  (*rt)->shutdown();
  EXPECT_EQ(reads_run.load(), 0);
}

TEST(Shutdown, WithoutARuntimeForTheJobItIsSkipped) {
  auto rt = data::Runtime::create({});
  ASSERT_TRUE(rt.ok());
  auto handle = (*rt)->handle();
  (*rt)->shutdown();  // as after a degraded start
  int runs = 0;
  startup::ShutdownHolder degraded([&] { ++runs; }, handle);
  startup::shutdown_at_rest(degraded);
  startup::shutdown_at_rest(degraded);
  EXPECT_EQ(runs, 1);

  vek::log::Capture cap;
  startup::ShutdownHolder no_runtime([&] { ++runs; }, handle);
  no_runtime.fail_fresh_runtime_for_tests("out of threads");
  startup::shutdown_at_rest(no_runtime);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(cap.count("no runtime for at-rest shutdown: out of threads"), 1u);
}

}  // namespace
}  // namespace vek::app::services

namespace vek::app::services {
namespace {

using testing::TempHome;

std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DatabaseOpening, AFullStartOpensAndMigratesTheDatabase) {
  TempHome home;
  startup::StartupContext ctx;
  home.host.during_loop = [&](startup::StartupContext& c) {
    EXPECT_NE(c.db_pool, nullptr);
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db"));
  };
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_TRUE(home.alerts.errors.empty());
}

// A test's short waits hold for its start only: a later start of the same process without
// the variable waits as long as a person's (the window's tests start one after another).
TEST(DatabaseOpening, ShortSaveWaitsHoldForTheStartThatAsksAndTheNextStartPutsTheDefaultsBack) {
  struct Case {
    std::optional<std::string> variable;
    int64_t busy_timeout;
    notes::SaveWaits waits;
  };
  const std::chrono::milliseconds short_wait(150);
  for (const Case& c :
       {Case{"150", 150, {short_wait, short_wait}},
        Case{"150,3000", 150, {short_wait, notes::kSaveRetryDelay}},
        Case{"150,", data::sql::kBusyTimeoutMs, {}}, Case{"150,0", data::sql::kBusyTimeoutMs, {}},
        Case{std::nullopt, data::sql::kBusyTimeoutMs, {}}}) {
    TempHome home;
    home.env.set(startup::test_hooks::kShortSaveWaits, c.variable);
    std::optional<int64_t> busy_timeout;
    home.host.during_loop = [&](startup::StartupContext& started) {
      ASSERT_NE(started.db_pool, nullptr);
      auto conn = started.db_pool->acquire();
      ASSERT_TRUE(conn.ok());
      auto row = (*conn)->query_row("PRAGMA busy_timeout");
      ASSERT_TRUE(row.ok() && row->has_value());
      if (const int64_t* ms = (*row)->at(0).integer()) busy_timeout = *ms;
    };
    startup::StartupContext ctx;
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    const std::string label = c.variable.value_or("(unset)");
    EXPECT_EQ(busy_timeout, c.busy_timeout) << label;
    EXPECT_EQ(notes::save_waits().autosave, c.waits.autosave) << label;
    EXPECT_EQ(notes::save_waits().retry, c.waits.retry) << label;
  }
}

TEST(DatabaseOpening, TheMarketDataClientIsBuiltWithTheDatabaseAndPublishedOnce) {
  struct Case {
    bool buildable;
    size_t warnings;
  };
  for (const Case c : {Case{true, 0}, Case{false, 1}}) {
    TempHome home;
    startup::StartupContext ctx;
    startup::Platform platform = home.platform();
    platform.net_environment = [&c] {
      data::net::NetEnvironment env = data::net::NetEnvironment::production();
      if (!c.buildable) env.allowlist.hosts.clear();
      return env;
    };
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(platform, ctx), 0);
    // The database stays open either way.
    EXPECT_EQ(ctx.mode, startup::Mode::Full);
    EXPECT_NE(ctx.db_pool, nullptr);
    ASSERT_NE(ctx.market_data->get(), nullptr);
    EXPECT_EQ(*ctx.market_data->get() != nullptr, c.buildable);
    EXPECT_EQ(*ctx.market_data->get(), ctx.yahoo_client);  // one client, not two
    EXPECT_EQ(cap.count("yahoo client build failed; market data disabled: host not in network allowlist: "),
              c.warnings);
    EXPECT_TRUE(home.alerts.errors.empty());
  }
}

TEST(DatabaseOpening, TheFilingsClientJoinsTheYahooSideWhenItCanBeBuilt) {
  struct Case {
    const char* refused;  // host taken off the allowlist
    bool sources, edgar;
    size_t warnings;
  };
  for (const Case c : {Case{"", true, true, 0}, Case{"data.sec.gov", true, false, 1},
                       Case{"query2.finance.yahoo.com", false, false, 0}}) {
    SCOPED_TRACE(c.refused);
    TempHome home;
    startup::StartupContext ctx;
    startup::Platform platform = home.platform();
    platform.net_environment = [&c] {
      data::net::NetEnvironment env = data::net::NetEnvironment::production();
      std::erase(env.allowlist.hosts, std::string(c.refused));
      return env;
    };
    vek::log::Capture cap;
    EXPECT_EQ(startup::run(platform, ctx), 0);
    ASSERT_EQ(ctx.fundamentals != nullptr, c.sources);
    if (ctx.fundamentals) {
      EXPECT_EQ(ctx.fundamentals->edgar != nullptr, c.edgar);
    }
    EXPECT_EQ(cap.count("edgar client build failed; fundamentals are Yahoo-only"), c.warnings);
  }
}

TEST(DatabaseOpening, TheIndexVaultAndCacheOpenWithItAndEachStartSeedsEveryEntryOnce) {
  TempHome home;
  home.env.set("VEK_ENCRYPTION", "off");
  const auto user_toml = home.home() / ".config" / "vek" / "user.toml";
  std::filesystem::create_directories(user_toml.parent_path());
  {
    startup::StartupContext first;  // the default defers the seed to the start-up tasks
    home.host.during_loop = [&](startup::StartupContext& c) {
      ASSERT_NE(c.repository, nullptr);
      ASSERT_NE(c.symbol_index, nullptr);
      EXPECT_EQ(c.repository->search_index(), c.symbol_index);
      EXPECT_NE(c.repository->vault(), nullptr);
      EXPECT_TRUE(std::filesystem::is_directory(home.data_dir() / "notes"));
      EXPECT_NE(c.sparkline_cache, nullptr);
      EXPECT_TRUE(c.index_seed_pending);
      core::Security apple;
      apple.id = core::SecurityId("sec-apple");
      apple.ticker = "AAPL";
      apple.name = "Apple Inc.";
      apple.source = "manual";
      EXPECT_TRUE(data::repo::upsert_security(*c.repository, apple).ok());
    };
    ASSERT_EQ(startup::run(home.platform(), first), 0);
  }
  // Seeded now, twice over the index the first run kept: one document each time.
  std::ofstream(user_toml) << "[startup]\ndefer_index_seed = false\n\n[notes]\nvault_dir = \"   \"\n";
  for (int run_no = 0; run_no < 2; ++run_no) {
    startup::StartupContext ctx;
    home.host.during_loop = [&](startup::StartupContext& c) {
      ASSERT_NE(c.symbol_index, nullptr);
      EXPECT_FALSE(c.index_seed_pending);
      EXPECT_EQ(c.symbol_index->search("apple", 10).size(), 1U) << "run " << run_no;
      EXPECT_NE(c.repository->vault(), nullptr) << "a blank vault_dir is the data folder's notes";
    };
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  }
}

TEST(DatabaseOpening, ADatabaseThatWillNotOpenGivesTheDegradedStart) {
  TempHome home;
  std::filesystem::create_directories(home.data_dir());
  std::ofstream(home.data_dir() / "vek.db") << "this is not a database, just some words that fill a page";
  std::string before = file_bytes(home.data_dir() / "vek.db");
  startup::StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.mode, startup::Mode::Degraded);
  EXPECT_EQ(ctx.db_pool, nullptr);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  EXPECT_EQ(home.alerts.errors[0].first, "Vek could not open its database");
  EXPECT_NE(home.alerts.errors[0].second.find("The database file was not modified."), std::string::npos);
  EXPECT_EQ(cap.count("database open failed; continuing degraded: "), 1u);
  // The warning names the data directory even though there is one.
  EXPECT_EQ(cap.count("no data directory available, starting with empty state"), 1u);
  EXPECT_EQ(ctx.ran,
            names_where([](const startup::Step& s) { return s.applies != startup::Applies::FullOnly; }));
  EXPECT_EQ(file_bytes(home.data_dir() / "vek.db"), before);
  EXPECT_EQ(home.host.runs, 1);  // the window still opens
}

// A database a first start made, kept plain, then changed by `sql` as another build would
// have left it.
void change_the_plain_database(TempHome& home, const std::string& sql) {
  home.env.set("VEK_ENCRYPTION", "off");  // keeps vek.db plain between the runs
  {
    startup::StartupContext first;
    ASSERT_EQ(startup::run(home.platform(), first), 0);
    ASSERT_NE(first.db_pool, nullptr);
    first.db_pool->close();
  }
  auto c = data::sql::Connection::open((home.data_dir() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c->execute(sql).ok());
  ASSERT_TRUE(c->execute("PRAGMA wal_checkpoint(TRUNCATE)").ok());
}

// A migration that fails after the copy was taken names that copy and its folder: the
// updates of the start before it may stay in vek.db, so "not modified" would not hold.
TEST(DatabaseOpening, AFailingMigrationNamesTheCopyItKept) {
  TempHome home;
  // As a build before migration 61 left it, with the column that migration adds already there.
  change_the_plain_database(home, "DELETE FROM schema_migrations WHERE version >= 61");
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.mode, startup::Mode::Degraded);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  const std::string& body = home.alerts.errors[0].second;
  EXPECT_NE(body.find("migration error: while executing migration 61: duplicate column name"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("Vek kept a copy of it as it was: vek.db.pre-v60 in " + home.data_dir().string() + "."),
            std::string::npos)
      << body;
  EXPECT_EQ(body.find("was not modified"), std::string::npos) << body;
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "vek.db.pre-v60"));
}

TEST(DatabaseOpening, ADatabaseFromANewerBuildIsRefusedUnchanged) {
  TempHome home;
  change_the_plain_database(home,
                            "INSERT INTO schema_migrations (version, description, success, checksum, "
                            "execution_time) VALUES (99, 'from the future', 1, x'00', 1)");
  std::string before = file_bytes(home.data_dir() / "vek.db");
  home.host.runs = 0;
  startup::StartupContext ctx;
  vek::log::Capture cap;
  EXPECT_EQ(startup::run(home.platform(), ctx), 1);
  ASSERT_EQ(home.alerts.errors.size(), 1u);
  EXPECT_EQ(home.alerts.errors[0].first, "This copy of Vek is too old for your data");
  EXPECT_NE(home.alerts.errors[0].second.find("99"), std::string::npos);
  const std::string& body = home.alerts.errors[0].second;
  EXPECT_NE(body.find("A newer version of Vek wrote this database"), std::string::npos) << body;
  EXPECT_NE(body.find("No data was changed."), std::string::npos);
  // Places that exist on another system only.
  for (const char* elsewhere : {"Downloads", "Applications", "installer image"})
    EXPECT_EQ(body.find(elsewhere), std::string::npos) << elsewhere;
  EXPECT_EQ(cap.count("refusing to open database from newer build: "), 1u);
  EXPECT_EQ(ctx.ran.back(), "open the database");
  EXPECT_EQ(home.host.runs, 0);
  EXPECT_EQ(file_bytes(home.data_dir() / "vek.db"), before);
}

}  // namespace
}  // namespace vek::app::services
