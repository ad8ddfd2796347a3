// The sector look-through builder over hand-made quote-summary answers.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/yahoo_profile/sector_builder.h"
#include "log/log.h"
#include "test_data_dir.h"

namespace vek::data::yahoo_profile {
namespace {

using core::Coverage;
using core::dec;
using core::Decimal;
using core::Sector;
using core::SectorEntry;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/yahoo/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string answer(const std::string& block) {
  return R"({"quoteSummary":{"result":[{)" + block + R"(}],"error":null}})";
}

std::string weights(const std::string& elements) {
  return answer(R"("topHoldings":{"sectorWeightings":[)" + elements + "]}");
}

FetchedSectorProfile unknown(std::optional<std::string> country = std::nullopt) {
  FetchedSectorProfile p;
  p.profile.coverage = Coverage::Unknown;
  p.country = std::move(country);
  return p;
}

FetchedSectorProfile full(std::vector<SectorEntry> entries,
                          std::optional<std::string> country = std::nullopt) {
  FetchedSectorProfile p;
  p.profile.entries = std::move(entries);
  p.profile.coverage = Coverage::Full;
  p.country = std::move(country);
  return p;
}

TEST(SectorProfileBuilder, AFundLooksThroughItsWeightsInSectorOrder) {
  // The weights already sum to 1; real estate comes with and without its underscore.
  EXPECT_EQ(parse_sector_profile(fixture("profile_fund.json")),
            full({{Sector::Technology, std::nullopt, dec("0.3251")},
                  {Sector::FinancialServices, std::nullopt, dec("0.1286")},
                  {Sector::Healthcare, std::nullopt, dec("0.1057")},
                  {Sector::ConsumerCyclical, std::nullopt, dec("0.1041")},
                  {Sector::ConsumerDefensive, std::nullopt, dec("0.0557")},
                  {Sector::Industrials, std::nullopt, dec("0.0733")},
                  {Sector::Energy, std::nullopt, dec("0.0326")},
                  {Sector::Utilities, std::nullopt, dec("0.0228")},
                  {Sector::RealEstate, std::nullopt, dec("0.0411")},
                  {Sector::BasicMaterials, std::nullopt, dec("0.0178")},
                  {Sector::CommunicationServices, std::nullopt, dec("0.0932")}},
                 "United States"));
}

TEST(SectorProfileBuilder, WeightingRules) {
  struct Case {
    std::string body;
    FetchedSectorProfile expected;
  };
  const Case cases[] = {
      // The zero is dropped and the sum 0.5 scaled to 1, Technology before Healthcare.
      {weights(R"({"healthcare":{"raw":0.25}},{"technology":{"raw":0.25,"fmt":"25%"}},{"energy":{"raw":0}})"),
       full(
           {{Sector::Technology, std::nullopt, dec("0.5")}, {Sector::Healthcare, std::nullopt, dec("0.5")}})},
      {weights(R"({"technology":{"raw":0.5}},{"energy":{"raw":0.48}})"),
       full({{Sector::Technology, std::nullopt, dec("0.5102040816326530612244897959")},
             {Sector::Energy, std::nullopt, dec("0.4897959183673469387755102041")}})},
      // Of two keys only the smaller in byte order counts; a repeated key keeps its last value.
      {weights(
           R"({"utilities":{"raw":0.3},"energy":{"raw":0.7}},{"technology":{"raw":0.1},"technology":{"raw":0.7}})"),
       full({{Sector::Technology, std::nullopt, dec("0.5")}, {Sector::Energy, std::nullopt, dec("0.5")}})},
      // Unknown keys are Unclassified and kept; negative weights are kept and scaled.
      {weights(R"({"technology":{"raw":0.6}},{"widgets":{"raw":-0.1}})"),
       full({{Sector::Technology, std::nullopt, dec("1.2")},
             {Sector::Unclassified, std::nullopt, dec("-0.2")}})},
      // Malformed elements are skipped one by one.
      {weights(R"({"technology":0.4},{},[],"energy",{"energy":{"raw":"0.2"}},{"energy":{"fmt":"2%"}},
                 {"utilities":{"raw":0.25}})"),
       full({{Sector::Utilities, std::nullopt, Decimal(1)}})},
      // Nothing usable: the asset profile's sector, its empty industry absent.
      {answer(R"("assetProfile":{"sector":"Energy","industry":"","country":" US"},
                 "topHoldings":{"sectorWeightings":[{"technology":{"raw":0}},{"x":1}]})"),
       full({{Sector::Energy, std::nullopt, Decimal(1)}}, " US")},
      {answer(
           R"("assetProfile":{"sector":"Technology","industry":"Consumer Electronics","country":"United States"})"),
       full({{Sector::Technology, "Consumer Electronics", Decimal(1)}}, "United States")},
      {answer(R"("assetProfile":{"sector":"Widgets","industry":"Gadgets","country":"Canada"})"),
       unknown("Canada")},
      {answer(R"("assetProfile":{"sector":"","country":"   "})"), unknown()},
      {answer(R"("assetProfile":null,"topHoldings":{"sectorWeightings":null})"), unknown()},
      // The last result block is the one read.
      {R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Energy"}},{"assetProfile":{"sector":"Utilities"}}]}})",
       full({{Sector::Utilities, std::nullopt, Decimal(1)}})},
      // Repeated keys outside the ones read do no harm.
      {R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Energy","maxAge":1,"maxAge":2}}]},"x":1,"x":2})",
       full({{Sector::Energy, std::nullopt, Decimal(1)}})},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_sector_profile(c.body), c.expected) << c.body;
}

TEST(SectorProfileBuilder, UnreadableAnswersGiveTheEmptyUnknownProfile) {
  const char* bodies[] = {
      "not json",
      R"({"quoteSummary":{"result":null}})",
      R"({"quoteSummary":{"result":[]}})",
      R"({"quoteSummary":null})",
      R"({})",
      // A key the builder reads, given twice, makes the whole body unreadable.
      R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Energy","country":"US"}}]},"quoteSummary":null})",
      R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Energy","sector":"Energy","country":"US"}}]}})",
      // So do wrong types and trailing characters.
      R"({"quoteSummary":{"result":[{"assetProfile":{"sector":5,"country":"US"}}]}})",
      R"({"quoteSummary":{"result":[{"topHoldings":{"sectorWeightings":{}}}]}})",
      R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Energy","country":"US"}}, 5]}})",
      R"({"quoteSummary":{"result":[{"assetProfile":{"sector":"Energy","country":"US"}}]}} x)",
  };
  for (const char* body : bodies) {
    log::Capture logs;
    EXPECT_EQ(parse_sector_profile(body), unknown()) << body;
  }
  log::Capture logs;
  (void)parse_sector_profile(bodies[6]);
  EXPECT_EQ(logs.count("yahoo profile parse: duplicate field `sector`"), 1u);
}

}  // namespace
}  // namespace vek::data::yahoo_profile
