/*
 * Checks how the log filter is built from a text of directives, with a default to fall back on,
 * and when output is coloured.
 */
#include <gtest/gtest.h>

#include "app/logic/support/logging.h"

namespace vek::app::logging {
namespace {

TEST(LogVariable, UnreadableDirectivesAreNamedAndTheDefaultStandsIn) {
  std::string complaints;
  // Only the middle directive can be read; the other two are quoted in one complaint, in their
  // given order.
  const auto f = filter_from("garbage,vek_data=debug,loud=yes", &complaints);
  EXPECT_NE(complaints.find("VEK_LOG: could not read \"garbage\", \"loud=yes\""), std::string::npos)
      << complaints;
  EXPECT_TRUE(f.allows(vek::log::Level::Info, "vek::startup"));
  EXPECT_TRUE(f.allows(vek::log::Level::Debug, "vek_data::repo"));
  complaints.clear();
  EXPECT_EQ(filter_from(nullptr, &complaints), vek::log::default_filter());
  EXPECT_EQ(filter_from("info", &complaints).directives.size(), 1u);
  EXPECT_TRUE(complaints.empty());
}

TEST(LogVariable, ColourIsOffOnlyForANonEmptyNoColor) {
  EXPECT_TRUE(colour_wanted(nullptr));
  EXPECT_TRUE(colour_wanted(""));
  EXPECT_FALSE(colour_wanted("1"));
  EXPECT_FALSE(colour_wanted("false"));
}

}  // namespace
}  // namespace vek::app::logging
