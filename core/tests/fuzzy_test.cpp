#include "core/fuzzy.h"

#include <vector>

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

TEST(Fuzzy, AlignedScoresTakeTheBestPlacement) {
  const Weights w{16, -3, -1, 2, 8, 7, 6, 4, -2};
  struct Case {
    const char* query;
    const char* candidate;
    std::optional<int> score;
  };
  const Case cases[] = {
      {"", "x", 0},
      {"gr", "green", 32 + 20},       // first at a word start, doubled; then a run
      {"gr", "Growth", 30 + 20},      // the other case costs 2
      {"Gr", "green", std::nullopt},  // an ASCII upper-case letter makes the case count
      {"ac", "abc", 32 + 16 - 3},     // a gap of one
      {"ad", "abcd", 32 + 16 - 4},    // a gap of two
      {"b", "a b", 16 + 16},          // after white space
      {"b", "a-b", 16 + 14},          // after a separator
      {"B", "aB", 16 + 12},           // a case change
      {"b", "ab", 16},
      {"ab", "a_ab", 30 + 20},  // the later run beats the first a
      {"abc", "ab", std::nullopt},
      {"#g", "growth", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(aligned_score(c.query, c.candidate, w), c.score) << c.query << " in " << c.candidate;
  // The matching form scores every case alike.
  for (const Case& c : cases) {
    const auto m = aligned_match(c.query, c.candidate, w);
    ASSERT_EQ(m.has_value(), c.score.has_value()) << c.query << " in " << c.candidate;
    if (m) {
      EXPECT_EQ(m->score, *c.score) << c.query << " in " << c.candidate;
    }
  }
}

TEST(Fuzzy, AlignedMatchNamesThePlacementItScored) {
  const Weights w{16, -3, -1, 2, 8, 7, 6, 4, -2};
  struct Case {
    const char* query;
    const char* candidate;
    std::vector<size_t> positions;
  };
  const Case cases[] = {
      {"ab", "a_ab", {2, 3}},          // the run, not the first a
      {"hol", "Holdings", {0, 1, 2}},  // a prefix
      {"ns", "New Stock", {0, 4}},     // two word heads
      {"tb", "TabBar", {0, 3}},        // the camel head over the nearer b
      {"éb", "aébc", {1, 2}},          // scalars, not bytes
  };
  for (const Case& c : cases) {
    const auto m = aligned_match(c.query, c.candidate, w);
    ASSERT_TRUE(m) << c.query << " in " << c.candidate;
    EXPECT_EQ(m->positions, c.positions) << c.query << " in " << c.candidate;
  }
}

}  // namespace
}  // namespace vek::core::fuzzy
