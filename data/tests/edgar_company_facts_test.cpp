// The streaming company-facts reader and the facts index, on the real answer of one filer
// and on small hand-made documents.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json.h"
#include "data/edgar/company_facts.h"
#include "data/net/host_budget.h"
#include "edgar_test_data.h"
#include "fake_http_server.h"
#include "test_data.h"

namespace vek::data::edgar {
namespace {

using core::dec;
using core::json::Value;
using edgar_testing::day;
using edgar_testing::fixture;

// The same reduction read from a whole parsed document, to check the streaming reader
// against.
const Value* last_member(const Value& object, std::string_view key) {
  // Scans to the end instead of returning at the first match, so the last of several equal keys
  // wins; nullptr means the key is absent. The pointer leads into the object and lives no longer
  // than it does.
  const Value* found = nullptr;
  for (const auto& m : object.members) {
    if (m.key == key) found = &m.value;
  }
  return found;
}

// A missing key, a null and a value that is not a string all read as nullopt.
std::optional<std::string> optional_text(const Value& fact, std::string_view key) {
  const Value* v = last_member(fact, key);
  return v && v->kind == Value::Kind::String ? std::optional<std::string>(v->text) : std::nullopt;
}

// Needs `val` and `end` in each fact of an indexed unit, since it dereferences both unchecked. The
// test calls it only after the streaming reader, which refuses a fact lacking either, has accepted
// the same body.
TaxonomyFacts dom_taxonomy(const Value* taxonomy) {
  TaxonomyFacts out;
  if (!taxonomy) return out;
  for (const auto& [concept_name, tag] : taxonomy->members) {
    UnitFacts& units = out[concept_name];
    // A concept named twice keeps only its last definition, as last_member does for plain keys.
    units.clear();
    const Value* unit_map = last_member(tag, "units");
    // The entry made above stays, so a concept without units appears with an empty unit map and is
    // not left out.
    if (!unit_map) continue;
    for (const auto& [unit, list] : unit_map->members) {
      if (std::find(std::begin(kIndexedUnits), std::end(kIndexedUnits), unit) == std::end(kIndexedUnits))
        continue;
      std::vector<RawFact>& facts = units[unit];
      facts.clear();
      for (const Value& f : list.items) {
        RawFact raw;
        const Value* val = last_member(f, "val");
        // A value of any other kind, such as a string, matches none of these three lines and
        // leaves raw.val at its default.
        if (val->kind == Value::Kind::Int) raw.val = {FactValue::Kind::Int, val->int_value, 0, 0};
        if (val->kind == Value::Kind::UInt) raw.val = {FactValue::Kind::UInt, 0, val->uint_value, 0};
        if (val->kind == Value::Kind::Float) raw.val = {FactValue::Kind::Float, 0, 0, val->float_value};
        raw.end = last_member(f, "end")->text;
        raw.start = optional_text(f, "start");
        // Here and for `form`, absent turns into an empty string, while `start`, `fp` and `filed`
        // stay optional. The comparison with the streaming reader holds only if both draw this
        // line alike.
        raw.accn = optional_text(f, "accn").value_or("");
        if (const Value* fy = last_member(f, "fy"); fy && !fy->is_null())
          raw.fy = static_cast<int32_t>(fy->uint_value);
        raw.fp = optional_text(f, "fp");
        raw.form = optional_text(f, "form").value_or("");
        raw.filed = optional_text(f, "filed");
        facts.push_back(std::move(raw));
      }
    }
  }
  return out;
}

// Reads one body twice, by streaming and through a parsed document, and wants equal maps. The
// fixed counts guard against both readings losing the same facts, and belong to this fixture:
// another answer needs new numbers.
TEST(CompanyFactsReader, TheRealAnswerReadsAsAWholeDocumentReadingDoes) {
  const std::string body = fixture("companyfacts-CIK0001640147.json");
  auto facts = read_company_facts(body);
  ASSERT_TRUE(facts.ok()) << facts.error().message;
  auto doc = core::json::parse(body);
  ASSERT_TRUE(doc.ok());
  const Value* all = last_member(*doc, "facts");
  ASSERT_TRUE(all);
  EXPECT_EQ(facts->us_gaap, dom_taxonomy(last_member(*all, "us-gaap")));
  EXPECT_EQ(facts->dei, dom_taxonomy(last_member(*all, "dei")));
  EXPECT_EQ(facts->us_gaap.size(), 336u);
  EXPECT_EQ(facts->dei.size(), 2u);

  const core::XbrlFactsMap index = index_company_facts(*facts);
  size_t total = 0;
  for (const auto& [name, list] : index) total += list.size();
  // 336 us-gaap and 2 dei concepts make 338 names; less the three without a usable unit, 335
  // remain, so no name occurs in both taxonomies here.
  EXPECT_EQ(index.size(), 335u);  // three concepts report none of the four units
  EXPECT_EQ(total, 8151u);
  const auto& revenue = index.at("RevenueFromContractWithCustomerExcludingAssessedTax");
  ASSERT_EQ(revenue.size(), 61u);
  // The fiscal year is 2021 although the period ended in January 2019, so `fy` cannot be used to
  // date the period; `start` and `end` do that.
  EXPECT_EQ(revenue.front(), (core::XbrlFact{"0001640147-21-000073", "FY", 2021, core::Decimal(96666000),
                                             day(2018, 2, 1), day(2019, 1, 31), day(2021, 3, 31)}));
  EXPECT_EQ(revenue.back().accn, "0001640147-25-000110");
  // A dei concept, found in the same index as the us-gaap ones.
  EXPECT_EQ(index.at("EntityCommonStockSharesOutstanding").size(), 18u);
  EXPECT_EQ(index.at("EarningsPerShareBasic").size(), 52u);
}

// Takes the members of the facts object without its braces, so several taxonomies can be passed as
// one comma-separated text.
std::string document(const std::string& facts) {
  return R"({"cik":1,"entityName":"Acme","facts":{)" + facts + "}}";
}

TEST(CompanyFactsIndex, UnitsTaxonomiesAndConversions) {
  // Each concept isolates one rule. In BadUsd both USD facts are unusable, one for its month 13
  // and one for its string value, while its shares fact is sound.
  auto facts = read_company_facts(document(R"(
    "us-gaap":{
      "Both":{"label":"x","units":{"shares":[{"end":"2024-01-31","val":5}],"USD":[{"end":"2024-01-31","val":7}]}},
      "BadUsd":{"units":{"USD":[{"end":"2024-13-01","val":1},{"end":"2024-01-31","val":"12"}],
                         "shares":[{"end":"2024-01-31","val":3}]}},
      "Euro":{"units":{"EUR":[{"end":"2024-01-31","val":1}]}},
      "Pure":{"units":{"pure":[{"end":"2024-01-31","val":0.1},{"end":"2024-01-31","val":18446744073709551615}]}},
      "Dated":{"units":{"USD":[
        {"start":"2023-02-01","end":"2024-01-31","val":10,"accn":"a1","fy":2024,"fp":"FY","form":"10-K","filed":"2024-03-20"},
        {"start":"2023-02-30","end":"2024-01-31","val":11},
        {"end":"2024-01-31","val":12,"filed":null},
        {"start":null,"end":"2024-01-31","val":13,"filed":"03/20/2024"},
        {"start":"2023-02-01","end":"2024-01-31","val":9,"accn":"a2","filed":"2025-03-20"}]}},
      "Shared":{"units":{"USD":[{"end":"2024-01-31","val":1,"accn":"gaap"}]}},
      "Label":{"label":"only a label"}},
    "srt":{"Other":{"units":{"USD":[{"end":"2024-01-31","val":1}]}}},
    "dei":{"Shared":{"units":{"USD":[{"end":"2024-01-31","val":2,"accn":"dei"}]}}})"));
  ASSERT_TRUE(facts.ok()) << facts.error().message;
  // The reader keeps a concept that has only a label; it is the index that leaves it out.
  EXPECT_TRUE(facts->us_gaap.at("Label").empty());

  const core::XbrlFactsMap index = index_company_facts(*facts);
  std::vector<std::string> names;
  for (const auto& [name, list] : index) names.push_back(name);
  // BadUsd is missing despite its sound shares fact: USD is chosen because it is present, and
  // there is no second try when none of its facts convert. Euro has no indexed unit, and Other
  // sits in a taxonomy that is not indexed.
  EXPECT_EQ(names, (std::vector<std::string>{"Both", "Dated", "Pure", "Shared"}));
  ASSERT_EQ(index.at("Both").size(), 1u);
  // The document lists shares first, so the choice follows the order of preference and not the
  // order of the text.
  EXPECT_EQ(index.at("Both")[0].val, core::Decimal(7));  // USD before shares

  const auto& pure = index.at("Pure");
  ASSERT_EQ(pure.size(), 2u);
  // Decimal conversion gives the short form, not the long binary expansion of the float nearest to
  // 0.1.
  EXPECT_EQ(pure[0].val.to_string(), "0.1");
  // The input is 2^64 - 1, which a 64-bit float cannot hold; it rounds to 2^64, hence the last
  // digit 6 instead of 5.
  EXPECT_EQ(pure[1].val, dec("18446744073709551616"));  // through a 64-bit float

  const auto& dated = index.at("Dated");
  // Five facts go in and only the one starting on February 30 is lost. The facts from a1 and a2
  // cover the same period and both stay, in document order.
  ASSERT_EQ(dated.size(), 4u);  // the bad start is dropped; a restatement keeps its place
  EXPECT_EQ(dated[0], (core::XbrlFact{"a1", "FY", 2024, core::Decimal(10), day(2023, 2, 1), day(2024, 1, 31),
                                      day(2024, 3, 20)}));
  // With `filed` null the end date takes its place, so the last two dates are equal.
  EXPECT_EQ(dated[1], (core::XbrlFact{"", std::nullopt, std::nullopt, core::Decimal(12), std::nullopt,
                                      day(2024, 1, 31), day(2024, 1, 31)}));
  // A filing date in another format also falls back to the end date, whereas an unreadable start
  // drops the fact. A null start only means there is none.
  EXPECT_EQ(dated[2].filed, day(2024, 1, 31));
  EXPECT_EQ(dated[2].start, std::nullopt);
  EXPECT_EQ(dated[3].accn, "a2");

  const auto& shared = index.at("Shared");
  // Facts of a concept found in both taxonomies are joined in one list, us-gaap first; neither
  // replaces the other.
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0].accn, "gaap");
  EXPECT_EQ(shared[1].accn, "dei");
}

TEST(CompanyFactsReader, DocumentErrors) {
  struct Case {
    std::string body;
    const char* error;  // nullptr: reads
  };
  // Messages are compared whole, so their wording is part of what is checked. The year 2147483648
  // is one above the largest 32-bit signed integer, and therefore a wrong value, not a wrong type.
  const Case cases[] = {
      {"{}", nullptr},
      {document(R"("us-gaap":{})"), nullptr},
      // A fact without its value or end fails the document wherever it is.
      {document(R"("srt":{"X":{"units":{"EUR":[{"end":"2024-01-31"}]}}})"), "missing field `val`"},
      {document(R"("us-gaap":{"X":{"units":{"USD":[{"val":1}]}}})"), "missing field `end`"},
      {document(R"("us-gaap":{"X":{"units":{"USD":[{"val":1,"val":2,"end":"2024-01-31"}]}}})"),
       "duplicate field `val`"},
      {document(R"("us-gaap":{"X":{"units":{"USD":[{"val":1,"end":20240131}]}}})"),
       "invalid type: integer `20240131`, expected a string"},
      {document(R"("us-gaap":{"X":{"units":{"USD":[{"val":1,"end":"2024-01-31","fy":1.5}]}}})"),
       "invalid type: floating point `1.5`, expected i32"},
      {document(R"("us-gaap":{"X":{"units":{"USD":[{"val":1,"end":"2024-01-31","fy":2147483648}]}}})"),
       "invalid value: integer `2147483648`, expected i32"},
      {document(R"("us-gaap":{"X":{"units":{"USD":[5]}}})"),
       "invalid type: integer `5`, expected struct RawFact"},
      {document(R"("us-gaap":{"X":{"units":{"USD":{}}}})"), "invalid type: map, expected a sequence"},
      {document(R"("us-gaap":{"X":5})"), "invalid type: integer `5`, expected struct TagFacts"},
      {R"({"facts":[]})", "invalid type: sequence, expected a map"},
      {R"({"facts":{},"facts":{}})", "duplicate field `facts`"},
      {"[]", "invalid type: sequence, expected struct CompanyFacts"},
      // Values of any shape are fine where nothing is read.
      {document(
           R"("us-gaap":{"X":{"units":{"USD":[{"val":{"a":[1]},"end":"2024-01-31","frame":[{"x":null}]}]}}})"),
       nullptr},
  };
  for (const Case& c : cases) {
    auto facts = read_company_facts(c.body);
    if (!c.error) {
      // The streamed operands are evaluated only when the check fails, so error() is not called on
      // a good result.
      EXPECT_TRUE(facts.ok()) << c.body << ": " << facts.error().message;
    } else {
      ASSERT_FALSE(facts.ok()) << c.body;
      EXPECT_EQ(facts.error().message, c.error) << c.body;
    }
  }
  // A complete object followed by more text is refused too; only the failure is checked here, not
  // its message.
  EXPECT_FALSE(read_company_facts(R"({"facts":{}} x)").ok());
}

TEST(CompanyFactsReader, FetchedByCikAndUnreadableAnswersNamed) {
  testing::FakeHttpServer server;
  server.on("/api/xbrl/companyfacts/CIK0001640147.json",
            testing::answer_text(fixture("companyfacts-CIK0001640147.json")));
  // This fact has a value but no end, so the answer arrives well but cannot be read.
  server.on("/api/xbrl/companyfacts/CIK0000000001.json",
            testing::answer_text(R"({"facts":{"dei":{"X":{"units":{"shares":[{"val":1}]}}}}})"));
  net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
  env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
  auto client = EdgarClient::create(env);
  ASSERT_TRUE(client.ok());
  // The number is padded to ten digits for the path: 1640147 asks for CIK0001640147.
  auto facts = fetch_company_facts(**client, 1640147);
  ASSERT_TRUE(facts.ok()) << facts.error().fmt();
  ASSERT_TRUE(facts->has_value());
  EXPECT_EQ((*facts)->dei.size(), 2u);
  // The reader's message comes back behind a prefix that names the source and the step.
  EXPECT_EQ(fetch_company_facts(**client, 1).error(),
            DataError::other("edgar companyfacts parse: missing field `end`"));
  // No answer is set up for this number. That counts as a success holding nothing, so callers must
  // check both ok() and has_value() before using the facts.
  auto missing = fetch_company_facts(**client, 2);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace vek::data::edgar
