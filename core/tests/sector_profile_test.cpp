/*
 * Pins two ways a sector is read: the forgiving `Sector::parse` for names from providers, and the
 * strict JSON form of a profile. An unknown name becomes `Unclassified` in the first but fails the
 * whole payload in the second. The JSON tests go through `from_json` and `to_json` in both
 * directions, so a change to the reader or the writer shows up as different text or a different
 * error.
 */
#include <gtest/gtest.h>

#include "core/sector_profile.h"

namespace {

using vek::core::Coverage;
using vek::core::dec;
using vek::core::Sector;
using vek::core::SectorProfile;
namespace sector_profile = vek::core::sector_profile;

// Case, outer blanks and a single space, hyphen or underscore between the words are forgiven for
// `Financial Services`, but a doubled underscore is not. Spellings are not interchangeable for
// every sector: `Health Care` is known while `health_care` is not.
TEST(SectorParse, NormalisesProviderNames) {
  struct Case {
    const char* input;
    Sector::Kind expected;
  };
  const Case cases[] = {
      {"Technology", Sector::Technology},
      {"  technology \t", Sector::Technology},
      {"TECHNOLOGY", Sector::Technology},
      {"Financial Services", Sector::FinancialServices},
      {"financial-services", Sector::FinancialServices},
      {"financial_services", Sector::FinancialServices},
      {"Financial_Services", Sector::FinancialServices},
      {"financial__services", Sector::Unclassified},
      {"Health Care", Sector::Healthcare},
      {"healthcare", Sector::Healthcare},
      {"health_care", Sector::Unclassified},
      {"Consumer Cyclical", Sector::ConsumerCyclical},
      {"consumer_cyclical", Sector::ConsumerCyclical},
      {"Consumer Discretionary", Sector::Unclassified},
      {"Real Estate", Sector::RealEstate},
      {"realestate", Sector::RealEstate},
      {"real_estate", Sector::RealEstate},
      {"Communication Services", Sector::CommunicationServices},
      {"communication_services", Sector::CommunicationServices},
      {"Basic Materials", Sector::BasicMaterials},
      {"Cash", Sector::Unclassified},
      {"Fixed Income", Sector::Unclassified},
      {"Financials", Sector::Unclassified},
      {"Information Technology", Sector::Unclassified},
      {"", Sector::Unclassified},
      {"Énergy", Sector::Unclassified},  // a letter outside ASCII is dropped, not folded
  };
  for (const Case& c : cases) EXPECT_EQ(Sector::parse(c.input), Sector(c.expected)) << c.input;
  // Labels need not parse back: `Fixed Income` is a label, yet the table above reads it as
  // `Unclassified`.
  EXPECT_EQ(Sector(Sector::FinancialServices).label(), "Financial Services");
  EXPECT_EQ(Sector(Sector::FixedIncome).label(), "Fixed Income");
  EXPECT_EQ(Coverage(Coverage::Partial).column_text(), "partial");
}

TEST(SectorProfileJson, RoundTripsByteForByte) {
  // These texts are already in the writer's own form, which is what makes a byte comparison
  // possible: `entries` before `coverage`, an absent industry written as null, weights as strings.
  const std::string texts[] = {
      R"({"entries":[{"sector":"Technology","industry":"Consumer Electronics","weight":"1"}],"coverage":"Full"})",
      R"({"entries":[{"sector":"Technology","industry":null,"weight":"0.2345"},)"
      R"({"sector":"Healthcare","industry":null,"weight":"0.7655"}],"coverage":"Partial"})",
      R"({"entries":[],"coverage":"Unknown"})",
  };
  for (const std::string& text : texts) {
    auto p = sector_profile::from_json(text);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(sector_profile::to_json(*p), text);
  }
  // Starting from a struct checks the other direction, with an entry lacking an industry next to
  // one that has it.
  const SectorProfile fund{
      {{Sector::Energy, std::nullopt, dec("0.40")}, {Sector::Utilities, "Power", dec("0.60")}},
      Coverage::Full};
  auto back = sector_profile::from_json(sector_profile::to_json(fund));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, fund);
}

TEST(SectorProfileJson, LenientInputs) {
  // Keys in another order, a numeric weight, an unknown `note` and an absent `industry` are all
  // accepted; writing the profile again gives the one fixed form.
  auto missing_industry = sector_profile::from_json(
      R"({"coverage":"Full","entries":[{"weight":0.25,"sector":"Energy","note":1}]})");
  ASSERT_TRUE(missing_industry) << missing_industry.error().message;
  EXPECT_EQ(sector_profile::to_json(*missing_industry),
            R"({"entries":[{"sector":"Energy","industry":null,"weight":"0.25"}],"coverage":"Full"})");
}

TEST(SectorProfileJson, BadPayloadsFailWhole) {
  struct Case {
    const char* text;
    const char* error_part;
  };
  // An absent field and a null one give different errors, and a repeated `coverage` fails even
  // though both values agree. `technology` fails here although `Sector::parse` takes it.
  const Case cases[] = {
      {R"({"entries":[]})", "missing field `coverage`"},
      {R"({"coverage":"Full"})", "missing field `entries`"},
      {R"({"entries":null,"coverage":"Full"})", "invalid type: null"},
      {R"({"entries":{},"coverage":"Full"})", "invalid type: map"},
      {R"({"entries":[],"coverage":"full"})",
       "unknown variant `full`, expected one of `Full`, `Partial`, `Unknown`"},
      {R"({"entries":[{"sector":"technology","weight":"1"}],"coverage":"Full"})",
       "unknown variant `technology`, expected one of `Technology`, `FinancialServices`"},
      {R"({"entries":[{"sector":"Energy"}],"coverage":"Full"})", "missing field `weight`"},
      {R"({"entries":[{"sector":"Energy","weight":null}],"coverage":"Full"})", "invalid type: null"},
      {R"({"entries":[{"sector":"Energy","weight":"x"}],"coverage":"Full"})", "invalid value"},
      {R"({"entries":[],"coverage":"Full","coverage":"Full"})", "duplicate field `coverage`"},
  };
  for (const Case& c : cases) {
    auto p = sector_profile::from_json(c.text);
    ASSERT_FALSE(p) << c.text;
    // Only a part of the message is matched, so the text around it may change freely.
    EXPECT_NE(p.error().message.find(c.error_part), std::string::npos)
        << c.text << "\n  gave: " << p.error().message;
  }
}

}  // namespace
