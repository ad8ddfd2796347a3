#include <gtest/gtest.h>

#include "app/logic/logging.h"

namespace vek::app::logging {
namespace {

using vek::log::Level;

TEST(LogFilter, ParsesDirectivesOrRejectsTheWholeText) {
  struct Case {
    const char* text;
    std::optional<Filter> expected;
  };
  const Case cases[] = {
      {"debug", Filter{{{"", Level::Debug}}}},
      {"warn,vek=info,qt::text=error", default_filter()},
      {" WARN , vek::data = Debug ", Filter{{{"", Level::Warn}, {"vek::data", Level::Debug}}}},
      {"vek::background", Filter{{{"vek::background", Level::Trace}}}},
      {"info,,vek=off", Filter{{{"", Level::Info}, {"vek", Level::Off}}}},
      {"", Filter{}},
      {"vek=debug,nonsense=loud", std::nullopt},
      {"=info", std::nullopt},
      {"vek=info=debug", std::nullopt},
      {"vek[span]=debug", std::nullopt},
      {"two words", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_filter(c.text), c.expected);
  }
}

TEST(LogFilter, LongestMatchingTargetDecides) {
  struct Case {
    const char* filter;
    Level level;
    const char* target;
    bool passes;
  };
  const Case cases[] = {
      // The default list.
      {nullptr, Level::Info, "vek", true},
      {nullptr, Level::Info, "vek::background", true},
      {nullptr, Level::Debug, "vek::background", false},
      {nullptr, Level::Info, "vekx", false},  // a prefix only counts at a "::" boundary
      {nullptr, Level::Warn, "qt::network", true},
      {nullptr, Level::Info, "qt::network", false},
      {nullptr, Level::Warn, "qt::text::font::db", false},
      {nullptr, Level::Error, "qt::text::font::db", true},
      // A bad directive anywhere: the whole default list, so no debug lines.
      {"vek=debug,vek=shout", Level::Debug, "vek", false},
      {"vek=debug,vek::data=warn", Level::Debug, "vek::app", true},
      {"vek=debug,vek::data=warn", Level::Info, "vek::data::repo", false},
      {"vek=debug,vek::data=warn", Level::Warn, "vek::data::repo", true},
      // Without a level for everything, other targets pass errors only.
      {"vek=debug", Level::Warn, "qt", false},
      {"vek=debug", Level::Error, "qt", true},
      {"", Level::Warn, "vek", false},
      {"trace,vek::data=off", Level::Error, "vek::data", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter ? c.filter : "(unset)") + " " + c.target);
    EXPECT_EQ(filter_from(c.filter).allows(c.level, c.target), c.passes);
  }
}

TEST(LogFilter, ColourIsOffOnlyForANonEmptyNoColor) {
  EXPECT_TRUE(colour_wanted(nullptr));
  EXPECT_TRUE(colour_wanted(""));
  EXPECT_FALSE(colour_wanted("1"));
  EXPECT_FALSE(colour_wanted("false"));
}

TEST(LogFilter, InstallsOnceAndRoutesThroughTheFilter) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(install(*parse_filter("warn,vek::app=debug"), false));
  EXPECT_FALSE(install(default_filter(), false));
  vek::log::debug("vek::app::main", "visible debug line", {{"step", "9"}});
  vek::log::info("vek::data", "hidden info line");
  std::string err = testing::internal::GetCapturedStderr();
  vek::log::set_filter(nullptr);
  vek::log::set_sink(nullptr);
  EXPECT_NE(err.find("vek::app::main: visible debug line step=9"), std::string::npos) << err;
  EXPECT_EQ(err.find("hidden info line"), std::string::npos);
  EXPECT_EQ(err.find("\x1b["), std::string::npos);  // no colour codes
}

}  // namespace
}  // namespace vek::app::logging
