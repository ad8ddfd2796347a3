// Quitting the real binary by signal, during start-up and with the window up, and losing
// its display: every way out runs the same shutdown steps.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/tests/vek_process.h"
#include "data/sql.h"
#include "data/tests/temp_dir.h"

namespace vek::app::testing {
namespace {

namespace fs = std::filesystem;

// Shut down as the exit step does with encryption on: the copy written, no plaintext left.
// `err` is what the run wrote, which says why it left the files as they are.
void expect_encrypted_at_rest(const Sandbox& box, const std::string& err) {
  EXPECT_TRUE(fs::exists(box.data_dir() / "vek.db.age")) << err;
  for (const char* plain : {"vek.db", "vek.db-wal", "vek.db-shm"})
    EXPECT_FALSE(fs::exists(box.data_dir() / plain)) << plain;
}

TEST(BinaryQuit, AQuitSignalWithTheWindowUpRunsTheShutdownSteps) {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signo));
    Sandbox box;
    VekProcess vek = VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false});
    ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
    vek.send(signo);
    Exit exit = vek.wait();
    EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
    EXPECT_NE(vek.err().find("quit requested by signal"), std::string::npos) << vek.err();
    expect_encrypted_at_rest(box, vek.err());
    EXPECT_FALSE(fs::exists(box.crash_log()));
  }
}

int64_t schema_version(const fs::path& db) {
  auto c = data::sql::Connection::open(db.string(), data::sql::OpenMode::ReadOnly);
  if (!c) return -1;
  auto row = c->query_row("SELECT MAX(version) FROM schema_migrations");
  if (!row || !row->has_value() || !(*row)->at(0).integer()) return -1;
  return *(*row)->at(0).integer();
}

TEST(BinaryQuit, ASignalDuringStartUpLetsTheStepFinishThenOnlyTheShutdownRuns) {
  struct Case {
    const char* what;
    std::string step;
    bool encrypted;
    bool earlier_run;  // a first run leaves the encrypted copy that this one restores
  };
  const Case cases[] = {
      {"database opened, kept plain", "open the database", false, false},
      {"database opened, encrypted at exit", "open the database", true, false},
      {"restore finished, encrypted again at exit", "prepare the data at rest", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {kPassphrase};
    if (!c.encrypted) env.push_back({"VEK_ENCRYPTION", "off"});
    if (c.earlier_run) {
      Outcome first = run_vek(box, {.env = env});
      ASSERT_EQ(first.exit, (Exit{0, 0})) << first.err;
    }
    VekProcess vek = VekProcess::start(box, {.env = env, .quit_when_shown = false, .hold_before = c.step});
    ASSERT_TRUE(vek.wait_for_stderr("test hold: " + c.step)) << vek.err();
    vek.send(SIGTERM);
    Exit exit = vek.wait();
    EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
    EXPECT_NE(vek.err().find("quit requested by signal; start-up stops here signal=SIGTERM step=" + c.step),
              std::string::npos)
        << vek.err();
    EXPECT_EQ(vek.err().find(kWindowShown), std::string::npos);
    if (c.encrypted) {
      expect_encrypted_at_rest(box, vek.err());
    } else {
      EXPECT_GT(schema_version(box.data_dir() / "vek.db"), 0);  // the step ran to its end
    }
    EXPECT_FALSE(fs::exists(box.crash_log()));

    // What the stopped run left opens normally.
    Outcome next = run_vek(box, {.env = env});
    EXPECT_EQ(next.exit, (Exit{0, 0})) << next.err;
    EXPECT_NE(next.err.find(kWindowShown), std::string::npos) << next.err;
    EXPECT_EQ(next.err.find("encrypted backup"), std::string::npos) << next.err;
  }
}

TEST(BinaryQuit, LosingTheDisplayRunsTheShutdownSteps) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Sandbox box;
  VekProcess vek =
      VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false, .display = &display});
  ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
  display.stop();
  Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{1, 0})) << describe(exit) << "\n" << vek.err();
  EXPECT_NE(vek.err().find("running the shutdown steps first"), std::string::npos) << vek.err();
  expect_encrypted_at_rest(box, vek.err());
  EXPECT_FALSE(fs::exists(box.crash_log()));
}

// The same once the pages are built, whose views keep typed work at a quit: that work runs
// while what it reads is still there, and the data is encrypted as at any other quit.
TEST(BinaryQuit, LosingTheDisplayOnceThePagesAreBuiltStillEncrypts) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Sandbox box;
  VekProcess vek = VekProcess::start(
      box, {.env = {kPassphrase, {"VEK_PERF_LOG", "1"}}, .quit_when_shown = false, .display = &display});
  ASSERT_TRUE(vek.wait_for_stderr("build Settings")) << vek.err();
  display.stop();
  Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{1, 0})) << describe(exit) << "\n" << vek.err();
  expect_encrypted_at_rest(box, vek.err());
  EXPECT_FALSE(fs::exists(box.crash_log())) << vek.err();
}

// Ctrl+C under a virtual display reaches Vek and the display server together.
TEST(BinaryQuit, AQuitSignalWithTheDisplayGoingAwayTooIsAnOrdinaryQuit) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Sandbox box;
  VekProcess vek =
      VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false, .display = &display});
  ASSERT_TRUE(vek.wait_for_stderr(kWindowShown)) << vek.err();
  vek.send(SIGINT);
  display.stop();
  Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
  EXPECT_NE(vek.err().find("quit requested by signal"), std::string::npos) << vek.err();
  expect_encrypted_at_rest(box, vek.err());
}

TEST(BinaryQuit, ASignalClosesAnOpenAlertAsIfDismissedAndStopsStartUp) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Sandbox box;
  // An empty working database beside the encrypted copy: start-up asks whether to recover.
  ASSERT_EQ(run_vek(box, {.env = {kPassphrase}}).exit, (Exit{0, 0}));
  std::ofstream(box.data_dir() / "vek.db").close();
  std::string blob = data::testing::read_text(box.data_dir() / "vek.db.age");

  VekProcess vek =
      VekProcess::start(box, {.env = {kPassphrase}, .quit_when_shown = false, .display = &display});
  ASSERT_TRUE(vek.wait_for_stderr("waiting for the alert to be dismissed")) << vek.err();
  vek.send(SIGTERM);
  Exit exit = vek.wait();
  EXPECT_EQ(exit, (Exit{0, 0})) << describe(exit) << "\n" << vek.err();
  // Closed without a choice counts as declined: the copy is set aside as it was, and the
  // shutdown encrypts the empty working database.
  EXPECT_NE(vek.err().find("blob recovery declined"), std::string::npos) << vek.err();
  EXPECT_NE(vek.err().find("start-up stops here signal=SIGTERM step=recovery prompt"), std::string::npos)
      << vek.err();
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(box.data_dir()))
    if (e.path().filename().string().starts_with("vek.db.age.declined-")) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(data::testing::read_text(aside[0]), blob);
  expect_encrypted_at_rest(box, vek.err());
}

}  // namespace
}  // namespace vek::app::testing
