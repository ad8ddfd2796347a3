/*
 * Covers reading filter text into rules plus rejected directives, deciding whether a level and
 * target pass, and sending records through an installed filter to standard error. The first two
 * tests are tables whose rows run independently, with SCOPED_TRACE naming the failing row. The
 * third changes the filter and sink that the free logging functions use, so it clears both again.
 */
#include <gtest/gtest.h>

#include "log/filter.h"

namespace vek::log {
namespace {

// The rows pin the grammar: a bare level is stored under the empty target, a bare target gets
// Trace, spaces and letter case are ignored, and empty pieces between commas vanish without being
// reported. "vekx=info" is well formed yet rejected, so the target's name is checked too.
TEST(LogFilter, ParsesDirectivesAndSetsAsideWhatItCannotRead) {
  struct Case {
    const char* text;
    Filter expected;
    // Directives that could not be read, as written and in input order.
    std::vector<std::string> rejected;
  };
  const Case cases[] = {
      {"debug", Filter{{{"", Level::Debug}}}, {}},
      {"warn,vek=info,qt::text=error", default_filter(), {}},
      {" WARN , vek_data = Debug ", Filter{{{"", Level::Warn}, {"vek_data", Level::Debug}}}, {}},
      {"vek::background", Filter{{{"vek::background", Level::Trace}}}, {}},
      {"info,,vek=off", Filter{{{"", Level::Info}, {"vek", Level::Off}}}, {}},
      {"", Filter{}, {}},
      {"vek=debug,nonsense=loud", Filter{{{"vek", Level::Debug}}}, {"nonsense=loud"}},
      {"=info", Filter{}, {"=info"}},
      {"vek=info=debug", Filter{}, {"vek=info=debug"}},
      {"vek[span]=debug", Filter{}, {"vek[span]=debug"}},
      {"two words", Filter{}, {"two words"}},
      {"garbage,vekx=info", Filter{}, {"garbage", "vekx=info"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_filter(c.text);
    EXPECT_EQ(parsed.filter, c.expected);
    EXPECT_EQ(parsed.rejected, c.rejected);
  }
}

// With the default "warn,vek=info,qt::text=error", "qt::text::font::db" matches both the empty
// target and "qt::text"; the longer one decides, so Warn is dropped there while "qt::network"
// still passes it.
TEST(LogFilter, LongestMatchingTargetDecides) {
  struct Case {
    const char* filter;  // null: the default
    Level level;
    const char* target;
    bool passes;
  };
  const Case cases[] = {
      // The default list covers every library of the program.
      {nullptr, Level::Info, "vek", true},
      {nullptr, Level::Info, "vek::background", true},
      {nullptr, Level::Info, "vek_data::repo", true},
      {nullptr, Level::Info, "vek_data::config::watcher", true},
      {nullptr, Level::Info, "vek_core::lots", true},
      {nullptr, Level::Info, "vek_agent::socket", true},
      {nullptr, Level::Debug, "vek::background", false},
      {nullptr, Level::Info, "vekx", false},  // a prefix only counts at a boundary
      {nullptr, Level::Warn, "qt::network", true},
      {nullptr, Level::Info, "qt::network", false},
      {nullptr, Level::Warn, "qt::text::font::db", false},
      {nullptr, Level::Error, "qt::text::font::db", true},
      // A library name covers only itself, not its neighbours.
      {"vek_data=debug", Level::Debug, "vek_data::repo", true},
      {"vek_data=debug", Level::Debug, "vek_data_extra::x", false},
      {"vek::app=debug", Level::Debug, "vek::app_x", false},
      // An unreadable directive falls back to the default for it; the readable ones stay.
      {"vek=debug,vek=shout", Level::Debug, "vek", true},
      {"garbage", Level::Info, "vek_data::repo", true},
      {"garbage", Level::Warn, "qt::network", true},
      {"vek=debug,vek_data=warn", Level::Debug, "vek::app", true},
      {"vek=debug,vek_data=warn", Level::Info, "vek_data::repo", false},
      {"vek=debug,vek_data=warn", Level::Warn, "vek_data::repo", true},
      // Without a level for everything, other targets pass errors only.
      {"vek=debug", Level::Warn, "qt", false},
      {"vek=debug", Level::Error, "qt", true},
      {"", Level::Warn, "vek", false},
      {"trace,vek_data=off", Level::Error, "vek_data", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter ? c.filter : "(unset)") + " " + c.target);
    // Text goes through filter_from, which adds defaults for rejected directives: "garbage" parses
    // to an empty filter yet passes Info for "vek_data::repo". Empty text rejects nothing, so it
    // gets no such fallback and drops Warn.
    const Filter f = c.filter ? filter_from(parse_filter(c.filter)) : default_filter();
    EXPECT_EQ(f.allows(c.level, c.target), c.passes);
  }
}

TEST(LogFilter, InstallsOnceAndRoutesThroughTheFilter) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(install_stderr_sink(parse_filter("warn,vek::app=debug").filter, false));
  // The refused second install must leave the first filter in force. The two records below tell
  // them apart: the default would drop the debug line and pass the info line.
  EXPECT_FALSE(install_stderr_sink(default_filter(), false));
  debug("vek::app::main", "visible debug line", {{"step", "9"}});
  info("vek_data", "hidden info line");
  const std::string err = testing::internal::GetCapturedStderr();
  // Cleared before the checks, so tests that follow in this process do not inherit either one.
  set_filter(nullptr);
  set_sink(nullptr);
  EXPECT_NE(err.find("vek::app::main: visible debug line step=9"), std::string::npos) << err;
  EXPECT_EQ(err.find("hidden info line"), std::string::npos);
  EXPECT_EQ(err.find("\x1b["), std::string::npos);  // no colour codes
}

}  // namespace
}  // namespace vek::log
