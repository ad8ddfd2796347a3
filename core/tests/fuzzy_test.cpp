#include "core/fuzzy.h"

#include <gtest/gtest.h>

namespace vek::core::fuzzy {
namespace {

TEST(Fuzzy, CharactersInOrderWithSmartCase) {
  struct Case {
    const char* query;
    const char* candidate;
    bool matches;
  };
  const Case cases[] = {
      {"", "anything", true},      {"abc", "a_b_c", true},      {"abc", "acb", false},
      {"usd", "US Dollar", true},  {"Usd", "us dollar", false},  // an upper-case letter makes the case count
      {"USD", "us dollar", false}, {"USD", "USD", true},        {"éte", "Été d'Europe", true},
      {"ba", "xba b", true},  // a later word start never costs the match
      {"abcd", "abc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_score(c.query, c.candidate).has_value(), c.matches) << c.query << " in " << c.candidate;
  }
}

TEST(Fuzzy, RunsAndWordStartsScoreHigher) {
  const int together = *match_score("app", "Apple");
  const int words = *match_score("app", "Asset Price Performance");
  const int scattered = *match_score("app", "bravo alpha pope");
  EXPECT_GT(together, scattered);
  EXPECT_GT(words, scattered);
  EXPECT_GT(*match_score("por", "Portfolio"), *match_score("por", "Support"));
}

}  // namespace
}  // namespace vek::core::fuzzy
