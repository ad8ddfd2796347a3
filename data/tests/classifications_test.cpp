/*
 * Follows a user's classification rules from text to result. The text of classifications.toml
 * becomes an ordered rule list, a matcher decides which rules apply to a security, and assign
 * combines those with the region dataset into a custom group, a region label and region weights.
 * Tests of loading point a fake environment at a temporary folder and count logged warnings, while
 * tests of matching and assignment work in memory. The last test is separate and finds a
 * security's id by its CUSIP.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/records.h"
#include "data/classifications/assign.h"
#include "data/classifications/rules.h"
#include "data/import/security_lookup.h"
#include "data/regions/dataset.h"
#include "fake_env.h"
#include "log/log.h"
#include "temp_dir.h"

namespace vek::data::classifications {
namespace {

using core::Decimal;
using core::Security;
using core::SecurityType;

// The id is the ticker, or X without one. The default type is Etf, whose stored region does not
// serve as weights, so tests of that fallback ask for a Stock.
Security security(std::optional<std::string> ticker, SecurityType type = SecurityType::Etf,
                  std::optional<std::string> cusip = std::nullopt,
                  std::optional<std::string> region = std::nullopt, std::string name = "Fund") {
  Security s;
  // Has to come before the next line, which moves the ticker away and would leave a moved-from
  // string to build the id from.
  s.id = core::SecurityId(ticker.value_or("X"));
  s.ticker = std::move(ticker);
  s.cusip = std::move(cusip);
  s.security_type = type;
  s.region = std::move(region);
  s.name = std::move(name);
  return s;
}

// Compares just the start of the message, because the text after the colon depends on what went
// wrong.
size_t warnings(const log::Capture& capture) {
  auto records = capture.records();
  return std::count_if(records.begin(), records.end(), [](const log::Record& r) {
    return r.target == "vek_data::classifications" && r.level == log::Level::Warn &&
           r.message.starts_with("classifications.toml parse failed, ignoring: ");
  });
}

// Loads the text as the user's file in a configuration folder of its own.
struct LoadedFile {
  Classifications rules;
  size_t warnings = 0;
};
// The text goes through an actual file in the folder that VEK_CONFIG_DIR names. The capture must
// exist before load runs, or the warning would be missed.
LoadedFile load_text(std::string_view text) {
  testing::TempDir dir;
  testing::write_bytes(dir / "classifications.toml", text);
  log::Capture capture;
  LoadedFile out;
  out.rules = load(testing::fake_env({{"VEK_CONFIG_DIR", dir.path().string()}}));
  out.warnings = warnings(capture);
  return out;
}

// One bad value costs the whole document, valid rules included, and logs one warning. Unknown keys
// are ignored, and text that is not valid UTF-8 gives no rules and no warning.
TEST(ClassificationsFile, DocumentsAreReadWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::string text;
    size_t rules;
    size_t warnings;
  };
  const Case cases[] = {
      {"empty file", "", 0, 0},
      {"comments only", "# nothing yet\n\n# still nothing\n", 0, 0},
      {"empty map", "map = []\n", 0, 0},
      {"array of tables",
       "[[map]]\nmatch = { ticker = \"VTI\" }\ncustom = \"Core\"\n[[map]]\nregion = \"Japan\"\n", 2, 0},
      {"inline array",
       "map = [{ match = { ticker = \"VTI\" }, custom = \"Core\" }, { region = \"Japan\" }]\n", 2, 0},
      {"unknown keys everywhere",
       "owner = \"me\"\n[[map]]\nnote = 1\nmatch = { ticker = \"VTI\", exchange = \"ARCA\" }\n"
       "region_weights = [{ region = \"Japan\", weight = 1, source = \"x\" }]\n",
       1, 0},
      {"syntax error", "[[map]\n", 0, 1},
      {"single map table", "[map]\ncustom = \"Core\"\n", 0, 1},
      {"number for ticker, valid rule lost too",
       "[[map]]\nmatch = { ticker = \"VTI\" }\ncustom = \"Core\"\n[[map]]\nmatch = { ticker = 5 }\n", 0, 1},
      {"string for match", "[[map]]\nmatch = \"VTI\"\n", 0, 1},
      {"weight entry without weight", "[[map]]\nregion_weights = [{ region = \"Japan\" }]\n", 0, 1},
      {"weight entry without region", "[[map]]\nregion_weights = [{ weight = 1 }]\n", 0, 1},
      {"boolean weight", "[[map]]\nregion_weights = [{ region = \"Japan\", weight = true }]\n", 0, 1},
      {"weight text that is no number",
       "[[map]]\nregion_weights = [{ region = \"Japan\", weight = \"half\" }]\n", 0, 1},
      {"invalid UTF-8 is silent", "[[map]]\ncustom = \"Caf\xe9\"\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedFile loaded = load_text(c.text);
    EXPECT_EQ(loaded.rules.map.size(), c.rules);
    EXPECT_EQ(loaded.warnings, c.warnings);
  }
}

TEST(ClassificationsFile, NoFolderOrNoFileGivesNoRulesSilently) {
  log::Capture capture;
  // No configuration folder can be found at all.
  EXPECT_TRUE(load(testing::fake_env({})).map.empty());
  testing::TempDir dir;
  EXPECT_TRUE(load(testing::fake_env({{"VEK_CONFIG_DIR", dir.path().string()}})).map.empty());
  EXPECT_EQ(warnings(capture), 0u);
}

// Weights are kept unscaled at this stage: 60 stays 60, and 0.6 gains no binary rounding digits.
// Exponents work in strings and in floats, "2.5e-1" giving 0.25, and -0 loses its sign. A zero
// weight stays in the list here; assign drops it later.
TEST(ClassificationsFile, RulesKeepTheirOrderAndWeightsAreExact) {
  auto rules = parse(
      "[[map]]\n"
      "match = { ticker = \"VXUS\", cusip = \"922909768\", security_kind = \"etf\" }\n"
      "custom = \"Core Holdings\"\n"
      "region = \"International\"\n"
      "region_weights = [\n"
      "  { region = \"Japan\", weight = 60 },\n"
      "  { region = \"France\", weight = 0.6 },\n"
      "  { region = \"Chile\", weight = \"0.5\" },\n"
      "  { region = \"Peru\", weight = \"2.5e-1\" },\n"
      "  { region = \"Oman\", weight = 1e-5 },\n"
      "  { region = \"Nepal\", weight = -0 },\n"
      "]\n"
      "[[map]]\n"
      "custom = \"Second\"\n");
  ASSERT_TRUE(rules.ok()) << rules.error().message;
  ASSERT_EQ(rules->map.size(), 2u);
  const Rule& first = rules->map[0];
  EXPECT_EQ(first.match, (Matcher{"VXUS", "922909768", "etf"}));
  EXPECT_EQ(first.custom, "Core Holdings");
  EXPECT_EQ(first.region, "International");
  ASSERT_TRUE(first.region_weights);
  std::vector<std::string> written;
  // Comparing text pins down the digits written as well as the value.
  for (const auto& w : *first.region_weights) written.push_back(w.region + "=" + w.weight.to_string());
  EXPECT_EQ(written, (std::vector<std::string>{"Japan=60", "France=0.6", "Chile=0.5", "Peru=0.25",
                                               "Oman=0.00001", "Nepal=0"}));
  EXPECT_EQ(rules->map[1].match, Matcher{});
  EXPECT_FALSE(rules->map[1].region_weights);
}

TEST(ClassificationMatcher, ConditionsCombineAndCompareAsciiCaseBlind) {
  // Cash reaches beyond the Cash type: SPAXX is a mutual fund that fits by its ticker, and the
  // sweep is of type Other and fits by its name.
  Security money_market = security("SPAXX", SecurityType::MutualFund);
  Security sweep = security("QACDS", SecurityType::Other, std::nullopt, std::nullopt, "Cash Sweep Program");
  struct Case {
    const char* what;
    Matcher matcher;
    Security security;
    bool matches;
  };
  // The matcher's parts are ticker, CUSIP and kind; a part left out sets no condition. Blanks are
  // trimmed from the kind but not from the ticker, so "  ETF " fits and " VTI" does not. The bytes
  // \xc3\xa9 and \xc3\x89 are a small and a capital letter in UTF-8, and they stay different. A
  // kind of blanks matches nothing, unlike a kind left out, and aliases such as equity work while
  // the plural equities does not.
  const Case cases[] = {
      {"no condition", {}, security("VTI"), true},
      {"lower-case ticker", {"vti", {}, {}}, security("VTI"), true},
      {"dotted ticker", {"brk.b", {}, {}}, security("BRK.B", SecurityType::Stock), true},
      {"leading blank in the rule", {" VTI", {}, {}}, security("VTI"), false},
      {"security without ticker", {"VTI", {}, {}}, security(std::nullopt), false},
      {"non-ASCII letters match exactly", {"\xc3\xa9", {}, {}}, security("\xc3\x89"), false},
      {"cusip on a security without one", {"VTI", "922908769", {}}, security("VTI"), false},
      {"cusip case-blind", {{}, "abc123", {}}, security("VTI", SecurityType::Etf, "ABC123"), true},
      {"kind ETF with blanks", {{}, {}, "  ETF "}, security("VTI"), true},
      {"kind Mutual_Fund", {{}, {}, "Mutual_Fund"}, security("VFIAX", SecurityType::MutualFund), true},
      {"kind fund", {{}, {}, "fund"}, security("VFIAX", SecurityType::MutualFund), true},
      {"kind equity", {{}, {}, "equity"}, security("AAPL", SecurityType::Stock), true},
      {"kind fixed_income", {{}, {}, "fixed_income"}, security("BND", SecurityType::Bond), true},
      {"kind stocks", {{}, {}, "stocks"}, security("AAPL", SecurityType::Stock), false},
      {"kind equities", {{}, {}, "equities"}, security("AAPL", SecurityType::Stock), false},
      {"empty kind", {{}, {}, "  "}, security("AAPL", SecurityType::Stock), false},
      {"kind of another type", {{}, {}, "etf"}, security("AAPL", SecurityType::Stock), false},
      {"cash by type", {{}, {}, "cash"}, security("USD", SecurityType::Cash), true},
      {"cash by money-market ticker", {{}, {}, "cash"}, money_market, true},
      {"cash by name", {{}, {}, "cash"}, sweep, true},
      {"cash is not any fund", {{}, {}, "cash"}, security("VTI"), false},
      {"every part must hold", {"VTI", {}, "bond"}, security("VTI"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(matches(c.matcher, c.security), c.matches);
  }
}

// Group and region are looked up separately. VTI takes its group from the first rule and its
// region from the second; the third fits VTI as well but comes too late for both.
TEST(ClassificationAssignment, EachResultTakesTheFirstMatchingRuleThatSetsIt) {
  auto rules = parse(
      "[[map]]\nmatch = { ticker = \"VTI\" }\ncustom = \"Core Holdings\"\n"
      "[[map]]\nmatch = { ticker = \"vti\" }\nregion = \"North America\"\n"
      "[[map]]\ncustom = \"Everything else\"\nregion = \"Elsewhere\"\n");
  ASSERT_TRUE(rules.ok()) << rules.error().message;
  const auto dataset = regions::dataset();
  Assignment vti = assign(*rules, dataset, security("VTI"));
  EXPECT_EQ(vti.custom_group, (CustomGroup{"core_holdings", "Core Holdings"}));
  EXPECT_EQ(vti.region_label, "North America");
  ASSERT_TRUE(vti.region_weights);
  // A rule that gives just a region counts as a single weight of 1 with full coverage.
  EXPECT_EQ(*vti.region_weights,
            (core::RegionProfile{{{"North America", Decimal(1)}}, core::Coverage::Full}));

  // The rule without a match decides for every other security, over the dataset too.
  Assignment vxus = assign(*rules, dataset, security("VXUS"));
  EXPECT_EQ(vxus.custom_group, (CustomGroup{"everything_else", "Everything else"}));
  EXPECT_EQ(vxus.region_label, "Elsewhere");
  // The dataset by itself gives VXUS 20 weights, as the next test shows, so a size of 1 proves
  // that the rule won.
  EXPECT_EQ(vxus.region_weights->weights.size(), 1u);
}

// A rule's weights are divided by their sum, so 60 and 40 become 0.6 and 0.4. Rules go before the
// dataset, and a stock that the dataset lacks falls back to its stored region.
TEST(ClassificationAssignment, RegionWeightsComeFromTheFirstSourceThatHasAny) {
  const auto dataset = regions::dataset();
  // Gives name=value lines, and an empty list when assign returns no weights. ASSERT_TRUE cannot
  // be used here because it needs a function returning void, so after a failed parse the lambda
  // carries on with no rules.
  auto weights_of = [&](std::string_view text, const Security& s) {
    auto rules = parse(text);
    EXPECT_TRUE(rules.ok()) << (rules.ok() ? "" : rules.error().message);
    std::vector<std::string> out;
    auto a = assign(rules.ok() ? *rules : Classifications{}, dataset, s);
    if (!a.region_weights) return out;
    for (const auto& w : a.region_weights->weights) out.push_back(w.name + "=" + w.weight.to_string());
    return out;
  };
  using Lines = std::vector<std::string>;
  const Security vxus = security("VXUS");

  // Integers scale to one; a string and a float half stay as written.
  EXPECT_EQ(
      weights_of(
          "[[map]]\nregion_weights = [{ region = \"A\", weight = 60 }, { region = \"B\", weight = 40 }]\n",
          vxus),
      (Lines{"A=0.6", "B=0.4"}));
  EXPECT_EQ(weights_of("[[map]]\nregion_weights = [{ region = \"A\", weight = \"0.5\" }, { region = \"B\", "
                       "weight = 0.5 }]\n",
                       vxus),
            (Lines{"A=0.5", "B=0.5"}));
  // A zero entry is dropped; the rest are scaled.
  EXPECT_EQ(
      weights_of(
          "[[map]]\nregion_weights = [{ region = \"A\", weight = 0 }, { region = \"B\", weight = 2 }]\n",
          vxus),
      (Lines{"B=1"}));
  // Only zeros: the first matching region decides, not a later rule's weights.
  EXPECT_EQ(weights_of("[[map]]\nregion_weights = [{ region = \"Japan\", weight = 0 }]\n"
                       "[[map]]\nregion = \"Europe\"\n"
                       "[[map]]\nregion_weights = [{ region = \"Chile\", weight = 1 }]\n",
                       vxus),
            (Lines{"Europe=1"}));
  // A rule that does not match is skipped; without rules the dataset answers.
  EXPECT_EQ(weights_of("[[map]]\nmatch = { ticker = \"VTI\" }\nregion = \"Europe\"\n", vxus).size(), 20u);
  // The lower-case ticker is found too. Its weight prints as 1.0, where a stock's own region gives
  // 1, so the digits are part of what is checked.
  EXPECT_EQ(weights_of("", security("vti")), (Lines{"United States=1.0"}));
  // A stock outside the dataset uses its own region as stored; blanks give nothing.
  EXPECT_EQ(weights_of("", security("SAP", SecurityType::Stock, std::nullopt, "Germany")),
            (Lines{"Germany=1"}));
  // A region of blanks counts as none, so no entry with a blank name appears.
  EXPECT_TRUE(weights_of("", security("SAP", SecurityType::Stock, std::nullopt, "  ")).empty());
  // A fund's own region is no look-through.
  EXPECT_TRUE(weights_of("", security("ZZZ", SecurityType::Etf, std::nullopt, "Germany")).empty());
}

// Without rules there is no group. When the security has no region either, the label stays unset.
TEST(ClassificationAssignment, LabelFallsBackToTheSecuritysOwnRegion) {
  const auto dataset = regions::dataset();
  Assignment a = assign({}, dataset, security("SAP", SecurityType::Stock, std::nullopt, "Germany"));
  EXPECT_EQ(a.region_label, "Germany");
  EXPECT_FALSE(a.custom_group);
  EXPECT_FALSE(assign({}, dataset, security("SAP", SecurityType::Stock)).region_label);
}

// Case, inner blanks and hyphens fold together, so both spellings share one group. Outer blanks
// are trimmed, or the second key would begin with an underscore, while the underscore for a
// leading non-ASCII letter stays.
TEST(ClassificationAssignment, GroupKeysFoldSpellingsTogether) {
  EXPECT_EQ(group_key("Core Holdings"), "core_holdings");
  EXPECT_EQ(group_key(" core-holdings"), "core_holdings");
  EXPECT_EQ(group_key("\xc3\x89pargne 2"), "_pargne_2");  // one "_" per non-ASCII character
}

// Both the stored and the wanted code are trimmed. The whole code must match, so eight of its nine
// characters find nothing, and a blank query does not pick AAA, which has no CUSIP. The result is
// the security's id, here the same as its ticker.
TEST(SecurityByCusip, TrimsAndComparesAsciiCaseBlind) {
  std::vector<Security> list = {security("AAA", SecurityType::Stock, std::nullopt),
                                security("BBB", SecurityType::Stock, " 037833100 "),
                                security("CCC", SecurityType::Stock, "G1234ABC7")};
  EXPECT_EQ(import::security_id_by_cusip("  g1234abc7 ", list), "CCC");
  EXPECT_EQ(import::security_id_by_cusip("037833100", list), "BBB");
  EXPECT_EQ(import::security_id_by_cusip("G1234ABC", list), std::nullopt);
  EXPECT_EQ(import::security_id_by_cusip("   ", list), std::nullopt);
  EXPECT_EQ(import::security_id_by_cusip("037833100", {}), std::nullopt);
}

}  // namespace
}  // namespace vek::data::classifications
