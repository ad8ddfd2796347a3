// The security names a statement brings, through both readers, the plan and the commit: each
// one the name rule refuses is stored cleaned, or the security is named by its ticker, and
// the plan lists what it changed and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/name_rule.h"
#include "core/tests/hostile_names.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/reader.h"
#include "data/import_ofx/reader.h"
#include "data/tests/hostile_statements.h"
#include "import_commit_fixture.h"

namespace vek::data::import_commit {
namespace {

using namespace import_testing;
using core::testing::hostile_names;
using testing::fits_a_record;
using testing::hostile_csv;
using testing::hostile_ofx;
using testing::ticker;

struct ImportNames : ImportFixture {
  // `carried`: whether the file format can hold the name at all.
  void import_and_check(const core::ParsedStatement& read, bool (*carried)(const std::string&)) {
    size_t held = 0;
    for (const core::testing::HostileName& h : hostile_names()) held += carried(h.name);
    ASSERT_EQ(read.rows.size(), held) << (read.warnings.empty() ? "" : read.warnings[0]);
    auto plan = prepare_plan(std::make_shared<const core::ParsedStatement>(read), *repo, nullptr, false);
    ASSERT_TRUE(plan.ok()) << plan.error().fmt();
    ASSERT_TRUE(plan->ready);

    std::vector<std::string> renamed;
    for (const core::RenamedSecurity& r : plan->statement->renamed_securities)
      renamed.push_back(r.symbol + "|" + r.kept.value_or("-") + "|" + r.reason);
    std::vector<std::string> wanted_renamed, wanted_stored;
    for (size_t i = 0; i < hostile_names().size(); ++i) {
      const core::testing::HostileName& h = hostile_names()[i];
      if (!carried(h.name)) continue;
      if (h.refusal) wanted_renamed.push_back(ticker(i) + "|" + h.cleaned.value_or("-") + "|it" + h.refusal);
      wanted_stored.push_back(ticker(i) + "|" + h.cleaned.value_or(ticker(i)));
    }
    EXPECT_EQ(renamed, wanted_renamed);
    // What the file said is kept as it said it, for the review to show.
    size_t next = 0;
    for (const core::testing::HostileName& h : hostile_names()) {
      if (carried(h.name) && h.refusal && next < plan->statement->renamed_securities.size()) {
        const std::string& given = plan->statement->renamed_securities[next++].given;
        EXPECT_TRUE(given == h.name) << h.label << ": " << core::name_rule::shown(given.substr(0, 60));
      }
    }

    auto done = commit_import(*repo, *plan, {}, {});
    ASSERT_TRUE(done.ok()) << done.error().fmt();
    EXPECT_EQ(lines("SELECT id, name FROM securities WHERE id LIKE 'HN%' ORDER BY id"), wanted_stored);
  }
};

TEST_F(ImportNames, OfxSecurityNamesAreCleanedOrTheTicker) {
  auto read = import_ofx::parse_document(hostile_ofx(), "names.ofx", *core::start_of_day(day(2024, 3, 2)));
  ASSERT_TRUE(read.ok()) << read.error().fmt();
  import_and_check(*read, [](const std::string&) { return true; });
}

TEST_F(ImportNames, CsvDescriptionsAreCleanedOrTheTicker) {
  const core::ParsedStatement read =
      import_csv::parse_statement({}, hostile_csv(), "names.csv", std::string(64, '0'));
  import_and_check(read, &fits_a_record);
  // The description is each row's memo too, shown under its symbol and stored with it: it
  // is cleaned the same way, whole.
  auto plan = prepare_plan(std::make_shared<const core::ParsedStatement>(read), *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  size_t row = 0;
  for (const core::testing::HostileName& h : hostile_names()) {
    if (!fits_a_record(h.name)) continue;
    const std::string& memo = plan->statement->rows.at(row++).memo;
    const bool only_long = h.refusal && std::string(h.refusal).starts_with(" is longer than");
    EXPECT_TRUE(memo == (only_long ? h.name : h.cleaned.value_or(""))) << h.label;  // whole, never cut
  }
}

// A character reference in an XML statement is read before the rule: BEL written as "&#7;"
// is a BEL, dropped from the name like a BEL written bare.
TEST_F(ImportNames, AnOfxCharacterReferenceIsReadBeforeTheRule) {
  const std::string doc =
      "<OFX><INVSTMTRS><CURDEF>USD</CURDEF><INVACCTFROM><ACCTID>A1</ACCTID></INVACCTFROM><INVTRANLIST>"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>1</FITID><DTTRADE>20240301</DTTRADE></INVTRAN><SECID><UNIQUEID>EVL"
      "</UNIQUEID></SECID><UNITS>1</UNITS><UNITPRICE>10</UNITPRICE><TOTAL>-10</TOTAL></INVBUY></BUYSTOCK>"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>2</FITID><DTTRADE>20240301</DTTRADE></INVTRAN><SECID><UNIQUEID>RLO"
      "</UNIQUEID></SECID><UNITS>1</UNITS><UNITPRICE>10</UNITPRICE><TOTAL>-10</TOTAL></INVBUY></BUYSTOCK>"
      "</INVTRANLIST></INVSTMTRS><SECLIST>"
      "<STOCKINFO><SECINFO><SECID><UNIQUEID>EVL</UNIQUEID></SECID><SECNAME>Evil&#7;Corp &amp; Sons</SECNAME>"
      "<TICKER>EVL</TICKER></SECINFO></STOCKINFO>"
      "<STOCKINFO><SECINFO><SECID><UNIQUEID>RLO</UNIQUEID></SECID><SECNAME>Evil&#x202E;proC</SECNAME>"
      "<TICKER>RLO</TICKER></SECINFO></STOCKINFO></SECLIST></OFX>";
  auto read = import_ofx::parse_document(doc, "refs.ofx", *core::start_of_day(day(2024, 3, 2)));
  ASSERT_TRUE(read.ok()) << read.error().fmt();
  auto plan = prepare_plan(std::make_shared<const core::ParsedStatement>(*read), *repo, nullptr, false);
  ASSERT_TRUE(plan.ok());
  ASSERT_EQ(plan->statement->renamed_securities.size(), 2u);
  EXPECT_EQ(plan->statement->renamed_securities[0].given, "Evil\aCorp & Sons");
  EXPECT_EQ(plan->statement->renamed_securities[1].given, "Evil\u202EproC");
  ASSERT_TRUE(commit_import(*repo, *plan, {}, {}).ok());
  EXPECT_EQ(lines("SELECT id, name FROM securities WHERE id IN ('EVL', 'RLO') ORDER BY id"),
            (std::vector<std::string>{"EVL|EvilCorp & Sons", "RLO|EvilproC"}));
}

// Bytes and references that read as no character: a stray byte among UTF-8 text spoils only
// its own field, a Windows-1252 file reads whole, a reference to no character goes as a
// control does; each change is named where the review shows it.
TEST_F(ImportNames, BytesAndReferencesThatAreNotText) {
  constexpr std::string_view kNotText = "it contains bytes or character references that are not text";
  struct Case {
    std::string label;
    std::string secname;  // as written in the file
    std::string memo;
    std::string stored_name;
    std::string stored_memo;
    std::string name_reason;  // "" where the name is kept
    std::string memo_reason;
    core::StatementEncoding encoding = core::StatementEncoding::Utf8;
    uint64_t not_text = 0;
  };
  const std::string cafe = "Caf\xC3\xA9 Soci\xC3\xA9t\xC3\xA9";
  const std::vector<Case> cases = {
      {"stray byte beside UTF-8", "Bad\xFFName", cafe, "BadName", cafe, std::string(kNotText), ""},
      {"undefined byte in a memo", cafe, "Paid\x81 in", cafe, "Paid in", "", std::string(kNotText)},
      {"Windows-1252 file", "Caf\xE9 Soci\xE9t\xE9", "Caf\xE9", cafe, "Caf\xC3\xA9", "", "",
       core::StatementEncoding::Windows1252},
      {"surrogate reference", "Evil&#xD800;Corp", "Memo&#xDFFF;x", "EvilCorp", "Memox", std::string(kNotText),
       std::string(kNotText)},
      {"past the last code point", "Evil&#x110000;Corp", "Memo&#99999999999;x", "EvilCorp", "Memox",
       std::string(kNotText), std::string(kNotText)},
      {"NUL reference", "Evil&#0;Corp", "Memo&#x0;x", "EvilCorp", "Memox",
       "it contains control characters (U+0000)", "it contains control characters (U+0000)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "NT" + std::to_string(++n);
    const std::string doc =
        "<OFX><INVSTMTRS><CURDEF>USD</CURDEF><INVACCTFROM><ACCTID>A" + id +
        "</ACCTID></INVACCTFROM><INVTRANLIST><BUYSTOCK><INVBUY><INVTRAN><FITID>" + id +
        "</FITID><DTTRADE>20240301</DTTRADE><MEMO>" + c.memo + "</MEMO></INVTRAN><SECID><UNIQUEID>" + id +
        "</UNIQUEID></SECID><UNITS>1</UNITS><UNITPRICE>10</UNITPRICE><TOTAL>-10</TOTAL></INVBUY></BUYSTOCK>"
        "</INVTRANLIST></INVSTMTRS><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>" +
        id + "</UNIQUEID></SECID><SECNAME>" + c.secname + "</SECNAME><TICKER>" + id +
        "</TICKER></SECINFO></STOCKINFO></SECLIST></OFX>";
    auto read = import_ofx::parse_document(doc, "bytes.ofx", *core::start_of_day(day(2024, 3, 2)));
    ASSERT_TRUE(read.ok()) << c.label << ": " << read.error().fmt();
    EXPECT_EQ(read->encoding, c.encoding) << c.label;
    auto plan = prepare_plan(std::make_shared<const core::ParsedStatement>(*read), *repo, nullptr, false);
    ASSERT_TRUE(plan.ok()) << c.label;
    const core::ParsedStatement& st = *plan->statement;
    std::vector<std::string> name_reasons, memo_reasons;
    for (const core::RenamedSecurity& r : st.renamed_securities) name_reasons.push_back(r.reason);
    for (const core::CleanedMemo& m : st.cleaned_memos) memo_reasons.push_back(m.reference + "|" + m.reason);
    EXPECT_EQ(name_reasons,
              c.name_reason.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.name_reason})
        << c.label;
    EXPECT_EQ(memo_reasons, c.memo_reason.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{id + "|" + c.memo_reason})
        << c.label;
    ASSERT_TRUE(commit_import(*repo, *plan, {}, {}).ok()) << c.label;
    EXPECT_EQ(lines("SELECT name FROM securities WHERE id = '" + id + "'"),
              std::vector<std::string>{c.stored_name})
        << c.label;
    EXPECT_EQ(lines("SELECT memo FROM transactions WHERE security_id = '" + id + "'"),
              std::vector<std::string>{c.stored_memo})
        << c.label;
  }
}

}  // namespace
}  // namespace vek::data::import_commit
