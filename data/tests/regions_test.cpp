/*
 * Checks how fund region weights are read from TOML text, how a security is matched to a fund, and
 * what a malformed text leaves behind. Each test gets a RegionDataset from dataset() or
 * parse_dataset() and compares its maps, or the lookup's answer, as "name=weight" strings.
 * Failures show up as an empty dataset plus a logged warning, so a log capture has to be in place
 * before the parse it counts. The failing inputs are the built-in text with a single edit, which
 * leaves that edit as the one possible cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/regions/dataset.h"
#include "log/log.h"

namespace vek::data::regions {
namespace {

using core::Decimal;

// Pass std::nullopt as the ticker to get a security known by its CUSIP alone.
core::Security security(std::optional<std::string> ticker, std::optional<std::string> cusip = std::nullopt) {
  core::Security s;
  s.ticker = std::move(ticker);
  s.cusip = std::move(cusip);
  s.security_type = core::SecurityType::Etf;
  return s;
}

// Keeps the order of the weights and the scale of each decimal: a weight written "1.0" gives
// "=1.0" while an integer 1 gives "=1", so expected strings must match the source's digits.
std::vector<std::string> lines(const core::RegionProfile& p) {
  std::vector<std::string> out;
  for (const auto& w : p.weights) out.push_back(w.name + "=" + w.weight.to_string());
  return out;
}

// Matches the message by its prefix, so the parser's reason after it may vary.
size_t warnings(const log::Capture& capture) {
  auto records = capture.records();
  return std::count_if(records.begin(), records.end(), [](const log::Record& r) {
    return r.target == "vek_data::regions" && r.level == log::Level::Warn &&
           r.message.starts_with("region_data.toml parse failed, ignoring: ");
  });
}

// The built-in text with one fund's lines replaced.
std::string corrupted(std::string_view from, std::string_view to) {
  // Replaces the first occurrence only, so "[[etf]]" breaks one header out of many. A pattern that
  // has gone from the built-in text fails the test here instead of passing an unedited text on
  // unnoticed.
  std::string text(builtin_text());
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(RegionDataset, BuiltInTextHoldsTheTwentyEightFunds) {
  log::Capture capture;
  RegionDataset d = dataset();
  EXPECT_EQ(warnings(capture), 0u);
  EXPECT_EQ(d.data_version, "2026-06");
  EXPECT_EQ(d.by_ticker.size(), 28u);
  EXPECT_TRUE(d.by_cusip.empty());
  // These 15 single-country funds and the 13 in the table below make up the 28.
  for (const char* t : {"VTI", "VOO", "SPY", "IVV", "QQQ", "VUG", "VTV", "VB", "VO", "SCHD", "SCHB", "ITOT",
                        "DIA", "IWM", "VYM"}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(d.by_ticker.contains(t));
    EXPECT_EQ(lines(d.by_ticker.at(t)), std::vector<std::string>{"United States=1.0"});
  }
  const std::pair<const char*, size_t> multi[] = {
      {"VXUS", 20}, {"IXUS", 12}, {"ACWX", 12}, {"VEA", 13}, {"IEFA", 12}, {"EFA", 8},  {"SCHF", 8},
      {"VGK", 10},  {"VWO", 11},  {"IEMG", 9},  {"EEM", 8},  {"VT", 13},   {"ACWI", 11}};
  for (const auto& [ticker, count] : multi) {
    SCOPED_TRACE(ticker);
    ASSERT_TRUE(d.by_ticker.contains(ticker));
    const core::RegionProfile& p = d.by_ticker.at(ticker);
    EXPECT_EQ(p.weights.size(), count);
    EXPECT_EQ(p.coverage, core::Coverage::Full);
    // Summed as decimals, so the total is compared with 1 exactly, without a tolerance.
    Decimal sum;
    for (const auto& w : p.weights) sum = sum + w.weight;
    EXPECT_EQ(sum, Decimal(1));
  }
  EXPECT_EQ(d.by_ticker.at("IXUS"), d.by_ticker.at("ACWX"));
  // The order of the weights is part of the expectation: first, twelfth and last of the 20 are
  // pinned.
  const auto vxus = lines(d.by_ticker.at("VXUS"));
  EXPECT_EQ(vxus.front(), "Japan=0.15");
  EXPECT_EQ(vxus[11], "South Korea=0.03");
  EXPECT_EQ(vxus.back(), "Other Emerging=0.045");
}

TEST(RegionDataset, LookupByTickerThenCusipWithoutTrimming) {
  // The first and last funds collide once "aaa" is upper-cased, and the third is reachable by
  // either of its two keys.
  auto d = parse_dataset(
      "[[etf]]\nmatch = { ticker = \"aaa\" }\nweights = [{ country = \"Japan\", weight = 1 }]\n"
      "[[etf]]\nmatch = { cusip = \"c1\" }\nweights = [{ country = \"Chile\", weight = 1 }]\n"
      "[[etf]]\nmatch = { ticker = \"BBB\", cusip = \"c2\" }\nweights = [{ country = \"Peru\", weight = 1 "
      "}]\n"
      "[[etf]]\nmatch = { ticker = \"AAA\" }\nweights = [{ country = \"France\", weight = 1 }]\n");
  struct Case {
    const char* what;
    core::Security security;
    std::vector<std::string> weights;  // empty: no entry
  };
  const Case cases[] = {
      {"lower-case ticker, the later fund wins", security("aaa"), {"France=1"}},
      {"ticker with blanks misses", security(" AAA"), {}},
      {"exchange suffix misses", security("AAA.L"), {}},
      {"ticker miss falls back to the CUSIP", security("ZZZ", "C1"), {"Chile=1"}},
      {"no ticker, CUSIP hit", security(std::nullopt, "c2"), {"Peru=1"}},
      {"a ticker hit never looks at the CUSIP", security("BBB", "c1"), {"Peru=1"}},
      {"neither", security(std::nullopt), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto found = lookup_by_ticker_or_cusip(d, c.security);
    // An empty list can stand for a miss because a fund with no weights is not stored at all.
    EXPECT_EQ(found ? lines(*found) : std::vector<std::string>{}, c.weights);
  }
  // The built-in data has no CUSIP at all.
  EXPECT_FALSE(lookup_by_ticker_or_cusip(dataset(), security(std::nullopt, "922908769")));
}

TEST(RegionDataset, WeightsCoverageAndSkippedFunds) {
  auto d = parse_dataset(
      "[[etf]]\nmatch = { ticker = \"TWO\" }\ncoverage = \"partial\"\n"
      "weights = [{ country = \"A\", weight = \"1\" }, { country = \"B\", weight = 1 }]\n"
      "[[etf]]\nmatch = { ticker = \"ZERO\" }\nweights = [{ country = \"A\", weight = 0 }, { country = "
      "\"B\", weight = 0 }]\n"
      "[[etf]]\nmatch = { ticker = \"FLOAT\" }\ncoverage = \"Full\"\n"
      "weights = [{ country = \" japan \", weight = 0.1 }, { country = \"B\", weight = \"9e-1\" }]\n"
      "[[etf]]\nmatch = { ticker = \"EMPTY\" }\nweights = []\n"
      "[[etf]]\nmatch = { security_kind = \"etf\" }\nweights = [{ country = \"A\", weight = 1 }]\n");
  // Weights are scaled by their sum: 1 + 1 = 2, so each becomes 0.5, whether written as text or as
  // a number.
  EXPECT_EQ(lines(d.by_ticker.at("TWO")), (std::vector<std::string>{"A=0.5", "B=0.5"}));
  EXPECT_EQ(d.by_ticker.at("TWO").coverage, core::Coverage::Partial);
  // A sum of zero cannot be divided by, so the weights stay as they are.
  EXPECT_EQ(lines(d.by_ticker.at("ZERO")), (std::vector<std::string>{"A=0", "B=0"}));
  // 0.1 + 0.9 is already 1, so nothing changes; the blanks around the country name are kept.
  EXPECT_EQ(lines(d.by_ticker.at("FLOAT")), (std::vector<std::string>{" japan =0.1", "B=0.9"}));
  EXPECT_EQ(d.by_ticker.at("FLOAT").coverage, core::Coverage::Unknown);  // "Full" is not "full"
  EXPECT_FALSE(d.by_ticker.contains("EMPTY"));
  // The fund with no weights and the one matched by neither ticker nor CUSIP are skipped without
  // harming the other three.
  EXPECT_EQ(d.by_ticker.size(), 3u);
  EXPECT_TRUE(d.by_cusip.empty());
}

TEST(RegionDataset, OneBadEntryEmptiesTheWholeDatasetWithOneWarning) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"boolean weight",
       corrupted("{ country = \"Japan\", weight = \"0.15\" }", "{ country = \"Japan\", weight = true }")},
      {"entry without match", corrupted("match = { ticker = \"VGK\", security_kind = \"etf\" }\n", "")},
      {"weight without country",
       corrupted("{ country = \"Spain\", weight = \"0.045\" }", "{ weight = \"0.045\" }")},
      {"weight text that is no decimal", corrupted("weight = \"0.035\"", "weight = \"3.5%\"")},
      {"syntax error", corrupted("[[etf]]", "[[etf]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so that the count of one warning does not include earlier
    // cases.
    log::Capture capture;
    RegionDataset d = parse_dataset(c.text);
    EXPECT_TRUE(d.data_version.empty());
    EXPECT_TRUE(d.by_ticker.empty());
    EXPECT_TRUE(d.by_cusip.empty());
    EXPECT_EQ(warnings(capture), 1u);
    // VTI holds a single United States weight, so the edits to other funds' weights do not touch
    // it, yet it is gone too.
    EXPECT_FALSE(lookup_by_ticker_or_cusip(d, security("VTI")));
  }
}

}  // namespace
}  // namespace vek::data::regions
