/*
 * Checks the crash log from both sides: panics reported inside this process under a fake clock,
 * and real deaths in child processes whose log the parent reads afterwards. The hook keeps
 * process-wide state (clock, main thread, crash folder, last panic, current view), so the fixtures
 * reset it before a test. A panic less than 5000 ms after another is a cascade, and on the main
 * thread a cascade aborts; the times given to the fake clock therefore decide whether a test
 * survives. Log records are checked by splitting the file and matching whole lines.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/temp_dir.h"
#include "log/log.h"

namespace vek::app::panic_hook {
namespace {

// Atomic because worker threads read the time through the hook while the test's thread sets it.
std::atomic<int64_t> fake_now{0};
int64_t read_fake_now() { return fake_now.load(); }

// A missing file reads as an empty text, so it shows up as zero records in the size checks.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The records of a crash log, each from its "---" line up to the next.
std::vector<std::string> records_in(const std::string& log) {
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = log.find("---\n", pos)) != std::string::npos) {
    // The search starts behind the current marker, so a record cannot end at its own \"---\". The
    // newline before the next marker is kept: \"---\\na\\n\\n---\\nb\\n\" gives \"---\\na\\n\\n\"
    // first, and has_line needs such a newline after a record's last line.
    size_t next = log.find("\n---\n", pos + 4);
    out.push_back(log.substr(pos, next == std::string::npos ? std::string::npos : next + 1 - pos));
    pos += 4;
  }
  return out;
}

// The newlines on both sides force a whole-line match, so \"cascade: true\" is not found inside a
// longer line.
bool has_line(const std::string& record, const std::string& line) {
  return record.find("\n" + line + "\n") != std::string::npos;
}

class PanicHook : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test left; a remembered panic could otherwise turn this test's first
    // one into a cascade.
    reset_for_tests();
    set_clock_for_tests(read_fake_now);
    // The thread running the test counts as main from here on, so a cascade reported on it would
    // end the test program.
    set_main_thread();
    set_crash_dir(tmp.path() / "crashes");
    vek::log::set_sink([](const vek::log::Record&) {});
  }
  // Puts back the real clock and the default sink, so later tests do not run on fake time or lose
  // their log output.
  void TearDown() override {
    set_clock_for_tests(nullptr);
    set_crash_dir(std::nullopt);
    vek::log::set_sink(nullptr);
  }
  std::filesystem::path log_file() const { return tmp.path() / "crashes" / "crashes.log"; }
  testing::TempDir tmp;
};

TEST(CrashRecord, LinesInTheirOrder) {
  // The payload goes in as it is, line breaks included, and a blank line closes the record.
  std::string text = format_record(
      {1700000000123, true, "chart", 2500, "app/x.cpp:10:5", "bad state\nsecond line", "  frame 1\n"});
  EXPECT_EQ(text,
            "---\nts_ms: 1700000000123\ncascade: true\nview: chart\nsince_switch_ms: 2500\nlocation: "
            "app/x.cpp:10:5\n"
            "payload: bad state\nsecond line\nbacktrace:\n  frame 1\n\n");
}

TEST(CrashRecord, ViewNames) {
  // 9 is a gap between valid codes, while 14 and 255 lie beyond the highest one listed; all read
  // as unknown.
  const std::pair<unsigned, std::string_view> cases[] = {
      {0, "overview"}, {4, "chart"},          {8, "security"},   {9, "<unknown>"},
      {10, "tag"},     {13, "import_review"}, {14, "<unknown>"}, {255, "<unknown>"}};
  for (auto [code, name] : cases) EXPECT_EQ(view_name(code), name) << code;
}

TEST_F(PanicHook, CaughtPanicsLeaveRecordsAndCountTowardsACascade) {
  vek::log::Capture cap;
  fake_now = 1'000'000;
  report_caught({"first", ""});  // before any page switch
  fake_now = 1'010'000;
  record_view_switch(4);
  fake_now = 1'011'500;
  // The thread is joined before the clock moves again, so the worker's report is stamped
  // 1,011,500: 1500 ms after the view switch.
  std::thread([] {
    ::pthread_setname_np(::pthread_self(), "bg-sync");
    report_caught({"worker one", "data/sync.cpp:1:2"});
  }).join();
  fake_now = 1'012'500;  // 1 s later on another worker: a cascade, but not on the main thread
  std::thread([] { report_caught({"worker two", ""}); }).join();
  fake_now = 1'017'500;  // exactly 5000 ms after: not a cascade
  report_caught({"main again", ""});

  auto recs = records_in(read_file(log_file()));
  ASSERT_EQ(recs.size(), 4u);
  // No view was switched to yet, so there is neither a name nor an elapsed time; -1 stands for
  // none.
  EXPECT_TRUE(has_line(recs[0], "view: <unknown>"));
  EXPECT_TRUE(has_line(recs[0], "since_switch_ms: -1"));
  EXPECT_TRUE(has_line(recs[0], "cascade: false"));
  EXPECT_TRUE(has_line(recs[0], "location: <unknown>"));
  EXPECT_TRUE(has_line(recs[1], "view: chart"));
  EXPECT_TRUE(has_line(recs[1], "since_switch_ms: 1500"));
  EXPECT_TRUE(has_line(recs[1], "location: data/sync.cpp:1:2"));
  EXPECT_TRUE(has_line(recs[1], "payload: worker one"));
  EXPECT_TRUE(has_line(recs[1], "cascade: false"));  // 11.5 s after the first
  EXPECT_TRUE(has_line(recs[2], "cascade: true"));
  EXPECT_TRUE(has_line(recs[3], "cascade: false"));
  EXPECT_NE(recs[0].find("\nbacktrace:\n  "), std::string::npos);

  auto logged = cap.records();
  ASSERT_EQ(logged.size(), 4u);
  // A missing field gives a visible \"(none)\", so a failed comparison says what was absent.
  auto field = [](const vek::log::Record& r, std::string_view k) {
    for (const auto& [name, v] : r.fields)
      if (name == k) return v;
    return std::string("(none)");
  };
  EXPECT_EQ(logged[0].message, "panic captured");
  EXPECT_EQ(logged[0].target, "vek::panic_hook");
  EXPECT_EQ(logged[0].level, vek::log::Level::Error);
  EXPECT_EQ(field(logged[0], "on_main"), "true");
  EXPECT_EQ(field(logged[0], "thread"), "main");
  EXPECT_EQ(field(logged[1], "on_main"), "false");
  EXPECT_EQ(field(logged[1], "thread"), "bg-sync");
  EXPECT_EQ(field(logged[2], "cascade"), "true");
}

TEST_F(PanicHook, AFailedWriteIsLoggedAndTheHookGoesOn) {
  std::filesystem::create_directories(log_file());  // a folder where the file should be
  vek::log::Capture cap;
  fake_now = 2'000'000;
  bool previous_called = false;
  // The earlier handler is passed as a callback and has to run even though the log could not be
  // written.
  on_panic({"x", ""}, [&] { previous_called = true; });
  auto logged = cap.records();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].message, "panic captured");
  EXPECT_EQ(logged[1].message, "failed to write crash log");
  EXPECT_EQ(logged[1].level, vek::log::Level::Warn);
  EXPECT_TRUE(previous_called);

  // No usable folder at all: nothing written, nothing logged beyond the event.
  std::ofstream(tmp.path() / "plainfile") << "x";
  // A path below a plain file cannot be made into a folder, so the hook has nowhere to write.
  set_crash_dir(tmp.path() / "plainfile" / "crashes");
  vek::log::Capture cap2;
  // 100 s after the previous panic; within 5000 ms this report would be a cascade on the main
  // thread and abort.
  fake_now = 2'100'000;
  report_caught({"y", ""});
  EXPECT_EQ(cap2.records().size(), 1u);
}

TEST_F(PanicHook, MainThreadPanicSoonAfterAnotherAborts) {
  // The fast style forks at the statement, so the child inherits the worker's panic, the fake
  // clock and the crash folder set up here.
  GTEST_FLAG_SET(death_test_style, "fast");
  fake_now = 3'000'000;
  std::thread([] { report_caught({"worker first", ""}); }).join();
  // 4,999 ms after the worker's panic, one below the limit. At exactly 5000 the hook would let it
  // pass.
  fake_now = 3'004'999;
  vek::log::set_sink(nullptr);  // the default sink prints, so the abort reason is visible
  EXPECT_DEATH(report_caught({"main second", ""}),
               "panic cascade detected on main thread within 5000ms; aborting");
  auto recs = records_in(read_file(log_file()));
  ASSERT_EQ(recs.size(), 2u);  // the dying child appended its record before aborting
  EXPECT_TRUE(has_line(recs[1], "cascade: true"));
  EXPECT_TRUE(has_line(recs[1], "payload: main second"));
}

// Crashes for real in a child process with the handlers installed.
class CrashInChild : public ::testing::Test {
 protected:
  // The child inherits the process's page: a suite before this one may have switched it.
  void SetUp() override {
    // With the fast style the child shares this test's temporary folder, which is where the parent
    // looks for the log.
    GTEST_FLAG_SET(death_test_style, "fast");
    reset_for_tests();
  }
  testing::TempDir tmp;
};

// noexcept: the exception must reach the terminate handler, not the test framework.
void uncaught_panic_on_main(const std::filesystem::path& dir) noexcept {
  // The folder is given directly, so the log lies at its top and not in a \"crashes\" folder
  // below.
  install(dir);
  set_main_thread();
  record_view_switch(1);
  panic("ledger out of balance");
}

TEST_F(CrashInChild, UncaughtPanicWritesOneRecordWithItsLocation) {
  EXPECT_DEATH(uncaught_panic_on_main(tmp.path()), "ledger out of balance");
  auto recs = records_in(read_file(tmp.path() / "crashes.log"));
  ASSERT_EQ(recs.size(), 1u);  // the abort that follows is not recorded again
  EXPECT_TRUE(has_line(recs[0], "payload: ledger out of balance"));
  EXPECT_TRUE(has_line(recs[0], "view: holdings"));
  EXPECT_TRUE(has_line(recs[0], "cascade: false"));
  EXPECT_NE(recs[0].find("\nlocation: "), std::string::npos);
  // The location is the place that called panic, not a line inside the hook.
  EXPECT_NE(recs[0].find("panic_hook_test.cpp:"), std::string::npos) << recs[0];
}

void terminate_with_foreign_exception(const std::filesystem::path& dir) {
  install(dir);
  // An exception that leaves a thread's function ends in std::terminate. An int carries no text,
  // hence the placeholder payload.
  std::thread([] { throw 42; }).join();
}

TEST_F(CrashInChild, NonTextExceptionOnAWorker) {
  // The empty pattern accepts any output: the death is required here, and the record is checked
  // afterwards.
  EXPECT_DEATH(terminate_with_foreign_exception(tmp.path()), "");
  auto recs = records_in(read_file(tmp.path() / "crashes.log"));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_TRUE(has_line(recs[0], "payload: <non-string panic payload>"));
}

void segfault(const std::filesystem::path& dir) {
  install(dir);
  set_main_thread();
  // A page nobody may touch: the store faults in hardware, past the sanitizers' checks.
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST_F(CrashInChild, FatalSignalWritesARecordFromTheHandler) {
  // The predicate accepts any way of ending; the proof lies in the message on stderr and the
  // record in the file.
  EXPECT_EXIT(
      segfault(tmp.path()), [](int) { return true; }, "panic captured: fatal signal SIGSEGV");
  auto text = read_file(tmp.path() / "crashes.log");
  auto recs = records_in(text);
  ASSERT_EQ(recs.size(), 1u) << text;
  EXPECT_NE(recs[0].find("\npayload: fatal signal SIGSEGV at address 0x"), std::string::npos);
  // The child switched to no view, and a signal brings no source location.
  EXPECT_TRUE(has_line(recs[0], "view: <unknown>"));
  EXPECT_TRUE(has_line(recs[0], "location: <unknown>"));
  EXPECT_NE(recs[0].find("backtrace:\n"), std::string::npos);
  EXPECT_NE(recs[0].find("vek_app_logic_tests"), std::string::npos);  // frames name the binary
}

}  // namespace
}  // namespace vek::app::panic_hook
