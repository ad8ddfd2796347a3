/*
 * Pins down how version text is read, ordered and judged for updates. The first test fixes which
 * strings parse and that a parsed value prints back unchanged. The second builds on that parsing
 * to check the order between neighbours of an ascending list. The last drives the update check
 * from plain strings, so parse failures, the minimum and the comparison are covered together. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"

namespace vek::core {
namespace {

TEST(Version, StrictParsing) {
  // Printing must give back the exact input, so a build such as +001 has to keep its zeros.
  // 18446744073709551615 is the largest unsigned 64-bit value and still has to fit.
  for (const char* good :
       {"0.0.0", "1.2.3", "10.20.30", "1.2.3-alpha", "1.2.3-alpha.1", "1.2.3-0.3.7", "1.2.3-x.7.z.92",
        "1.2.3-x-y-z.--", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85", "1.0.0+001",
        "1.0.0+21AF26D3----117B344092BD", "18446744073709551615.0.0"}) {
    auto v = version::parse(good);
    // Stops the test before *v would read an empty optional.
    ASSERT_TRUE(v.has_value()) << good;
    EXPECT_EQ(version::to_string(*v), good);
  }
  // Leading zeros are barred from numeric pre-release parts but not from build parts: -01 fails
  // here while +001 parses above. 18446744073709551616 is one past the 64-bit limit and must fail
  // rather than wrap to 0.
  for (const char* bad : {"1.3",           "1",
                          "1.2.3.4",       "v1.2.3",
                          " 1.2.3",        "1.2.3 ",
                          "01.2.3",        "1.02.3",
                          "1.2.03",        "1.2.3-",
                          "1.2.3-01",      "1.2.3-alpha..1",
                          "1.2.3-alpha_1", "1.2.3+",
                          "1.2.3+a..b",    "1.2.3+é",
                          "1.2",           "",
                          "1..3",          "1.2.-3",
                          "-1.2.3",        "18446744073709551616.0.0",
                          "1.2.3-+b",      "a.b.c"}) {
    EXPECT_FALSE(version::parse(bad).has_value()) << bad;
  }
}

TEST(Version, PrecedenceChain) {
  // Each entry is below the next.
  const std::vector<std::string> chain = {"1.0.0-alpha",
                                          "1.0.0-alpha.1",
                                          "1.0.0-alpha.beta",
                                          "1.0.0-beta",
                                          "1.0.0-beta.2",
                                          "1.0.0-beta.11",
                                          "1.0.0-rc.1",
                                          "1.0.0",
                                          "1.0.0+build.1",
                                          "1.0.0+build.2",
                                          "1.0.0+build.10",
                                          "1.0.0+build.a",
                                          "1.0.1-0",
                                          "1.0.1-9",
                                          "1.0.1-10",
                                          "1.0.1-A",
                                          "1.0.1-a",
                                          "1.0.1",
                                          "1.2.0",
                                          "1.10.0",
                                          "2.0.0-rc.1+b.1",
                                          "2.0.0",
                                          "99999999999.0.0-99999999999999999999999",
                                          "99999999999.0.0-100000000000000000000000"};
  // Compares neighbours, so a new entry must be inserted at its place in the order. Writing i + 1
  // < size() avoids size() - 1, which would wrap around for an empty list.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const auto a = version::parse(chain[i]);
    const auto b = version::parse(chain[i + 1]);
    ASSERT_TRUE(a && b) << chain[i] << " / " << chain[i + 1];
    EXPECT_TRUE(*a < *b) << chain[i] << " < " << chain[i + 1];
    EXPECT_TRUE(*b > *a) << chain[i + 1] << " > " << chain[i];
  }
  // Padding of a build number is kept apart but does not outrank a larger value.
  EXPECT_TRUE(*version::parse("1.0.0+07") < *version::parse("1.0.0+8"));
  // 07 and 7 are the same number, yet these versions must differ, so equality has to look beyond
  // the numeric value.
  EXPECT_NE(*version::parse("1.0.0+07"), *version::parse("1.0.0+7"));
  EXPECT_EQ(*version::parse("1.0.0-rc.1+x"), *version::parse("1.0.0-rc.1+x"));
}

TEST(Version, UpdateCheck) {
  struct Case {
    const char* running;
    const char* offered;
    // Without a value, no minimum applies.
    std::optional<std::string_view> minimum;
    // Empty when the running or the offered version cannot be parsed, which is a different answer
    // from NotNewer.
    std::optional<VersionCheck> expected;
  };
  const Case cases[] = {
      {"1.2.3", "1.3.0", std::nullopt, VersionCheck::Newer},
      {"1.2.3", "1.2.3", std::nullopt, VersionCheck::NotNewer},
      {"1.2.3", "1.2.2", std::nullopt, VersionCheck::NotNewer},
      {"1.2.3-beta.1", "1.2.3", std::nullopt, VersionCheck::Newer},
      {"1.2.3", "1.2.4-rc.1", std::nullopt, VersionCheck::Newer},
      {"1.2.3", "1.2.3-rc.1", std::nullopt, VersionCheck::NotNewer},
      {"1.2.3", "1.2.3+build.2", std::nullopt, VersionCheck::Newer},  // build breaks the tie
      {"1.2.3", "9.0.0", "1.4.0", VersionCheck::BelowMinimum},
      {"1.2.3", "1.0.0", "1.4.0", VersionCheck::BelowMinimum},
      {"1.4.0", "1.5.0", "1.4.0", VersionCheck::Newer},
      {"1.4.0-rc.1", "1.5.0", "1.4.0", VersionCheck::BelowMinimum},
      {"1.2.3", "1.3.0", "not a version", VersionCheck::Newer},  // a bad minimum is ignored
      {"1.2.3", "1.3", std::nullopt, std::nullopt},
      {"1.2", "1.3.0", std::nullopt, std::nullopt},
      {"bogus", "1.3.0", "1.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    // The minimum is held against the running version and outranks the offer: 1.2.3 with minimum
    // 1.4.0 gives BelowMinimum even when the offer is the older 1.0.0.
    EXPECT_EQ(version::compare(c.running, c.offered, c.minimum), c.expected)
        << c.running << " / " << c.offered << " / " << c.minimum.value_or("-");
  }
}

}  // namespace
}  // namespace vek::core
