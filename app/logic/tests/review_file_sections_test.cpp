// The rail's FILE, SECURITIES and SKIPPED sections without a display: the layout choices
// and fact lines, the column targets and the mapping Apply sends, the look-up switch and
// its re-read request, the security rows' values, texts and groups, and the skipped lines
// with their links.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/import_review/file_section.h"
#include "app/logic/pages/import_review/review_rows.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/pages/import_review/securities_section.h"
#include "app/logic/pages/import_review/skipped_section.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "core/money.h"
#include "data/import_commit/prepare.h"
#include "data/import_csv/dates.h"
#include "data/import_csv/reader.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {
namespace review_file_sections_tests {

using core::CsvColumnMap;
using core::import::ImportDecisions;
using core::import::ImportPlan;
using core::import::PlannedSecurity;
using core::import::SecurityChoice;
using namespace import_review;

// The detected layout comes first and the generic one last, as the labels are compared in order. A
// file already read as generic, or with no layout named, gets the generic entry once and not
// twice. A name such as "ofx" still gets the generic entry after it.
TEST(FileSectionTexts, LayoutsRowsAndCurrency) {
  struct Case {
    const char* layout;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {"fidelity", {"Fidelity", "Generic (map columns)"}},
      {"generic", {"Generic (map columns)"}},
      {"", {"Generic (map columns)"}},
      {"ofx", {"OFX", "Generic (map columns)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const auto& o : layout_options(c.layout)) labels.push_back(o.label);
    EXPECT_EQ(labels, c.labels) << c.layout;
  }
  // Transactions and holdings are added together for the read count, so 40 rows and 2 holdings
  // give "42 read". The skipped lines are counted separately and take nothing from that number.
  core::ParsedStatement st;
  st.rows.resize(40);
  st.holdings.resize(2);
  st.skipped = 3;
  EXPECT_EQ(rows_fact_text(st), "42 read \u00b7 3 skipped");
  // With nothing skipped the whole second part goes, its separator dot included, so the text never
  // reads "0 skipped".
  st.skipped = 0;
  EXPECT_EQ(rows_fact_text(st), "42 read");
  // This plan carries a currency but no statement. The text must still be built from the currency
  // alone, and with no statement to say otherwise it reads "from file".
  ImportPlan plan;
  plan.currency = core::Currency::GBX;
  EXPECT_EQ(currency_fact_text(plan), "GBX (from file)");
}

// How the bytes were read is said only when it is not plain UTF-8, and each memo the rule
// changed is named by its row.
TEST(ReviewFileFacts, TheTextLineAndTheMemosChanged) {
  using core::StatementEncoding;
  // UTF-16 read without loss says nothing, just as UTF-8 does; its name appears once bytes were
  // dropped. Windows-1252 is named even at a count of 0, because there the file was not what the
  // reader expects. The count also picks the wording: "1 byte that is not" against "4 bytes that
  // are not".
  struct Case {
    StatementEncoding encoding;
    uint64_t not_text;
    std::string text;
  };
  const std::vector<Case> cases = {
      {StatementEncoding::Utf8, 0, ""},
      {StatementEncoding::Utf16, 0, ""},
      {StatementEncoding::Utf8, 1, "UTF-8 \u00b7 1 byte that is not text dropped"},
      {StatementEncoding::Utf16, 4, "UTF-16 \u00b7 4 bytes that are not text dropped"},
      {StatementEncoding::Windows1252, 0, "Windows-1252 (the file is not UTF-8)"},
      {StatementEncoding::Windows1252, 2,
       "Windows-1252 (the file is not UTF-8) \u00b7 2 bytes that are not text dropped"},
  };
  for (const Case& c : cases) {
    core::ParsedStatement st;
    st.encoding = c.encoding;
    st.bytes_not_text = c.not_text;
    EXPECT_EQ(text_fact_text(st), c.text) << c.text;
  }
  core::ParsedStatement st;
  EXPECT_TRUE(cleaned_memo_lines(st).empty());
  // Seven changed memos are more than the list shows. The first five get a line each and a sixth
  // line sums up the rest, so the size is 6 and the last line counts 7 - 5 = 2.
  for (int i = 1; i <= 7; ++i)
    st.cleaned_memos.push_back({std::to_string(i), "it contains control characters (U+0007)"});
  const std::vector<std::string> lines = cleaned_memo_lines(st);
  // An assert and not an expect, because front() and back() below have no defined result on an
  // empty vector.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "Memo of row 1 changed: it contains control characters (U+0007)");
  EXPECT_EQ(lines.back(), "and 2 more memos changed");
}

TEST(ReviewFileFacts, TheCurrencySaysFromFileOnlyWhenTheFileNamesOne) {
  // Builds a plan whose currency is EUR in all the cases, so a difference in the text can come
  // only from the statement's format, layout and header fields. The columns are all titled "c",
  // which shows that the reader's field names decide and not the titles. Empty fields leave the
  // statement with no header at all, as for the OFX case.
  const auto with = [](std::string format, std::string layout,
                       std::vector<std::optional<std::string>> fields) {
    auto st = std::make_shared<core::ParsedStatement>();
    st->format = std::move(format);
    st->layout = std::move(layout);
    if (!fields.empty())
      st->header = core::StatementHeader{std::vector<std::string>(fields.size(), "c"), fields};
    ImportPlan plan;
    plan.currency = core::Currency::EUR;
    plan.statement = std::move(st);
    return plan;
  };
  struct Case {
    const char* name;
    ImportPlan plan;
    std::string text;
  };
  // The first two cases differ in whether a field is "currency"; without one the text says that
  // the base currency was used. The "ibkr" layout has no such field either and is still "from
  // file", so that layout is an exception to the field check. An OFX statement needs no header to
  // count as naming its currency.
  const std::vector<Case> cases = {
      {"a table with a currency column", with("csv", "generic", {"date", "amount", "currency"}),
       "EUR (from file)"},
      {"a table without one (the base currency fills in)",
       with("csv", "fidelity", {"date", "amount", std::nullopt}), "EUR (base currency; the file names none)"},
      {"an OFX statement", with("ofx", "ofx", {}), "EUR (from file)"},
      {"Interactive Brokers (its account names it)", with("csv", "ibkr", {"date", "amount"}),
       "EUR (from file)"},
  };
  for (const Case& c : cases) EXPECT_EQ(currency_fact_text(c.plan), c.text) << c.name;
}

// What a file says of its currency does not hang on the base currency it is read in: the
// same file reads the same Currency line in a US dollar base as in a euro one.
TEST(ReviewFileFacts, TheFilesCurrencyIsTheSameInEveryBaseCurrency) {
  // Runs the real reader and takes the plan's currency from the parsed statement, so the text is
  // checked on what a file yields and not on fields set by hand. The base currency enters only
  // through the reader's default_currency.
  const auto fact = [](std::string_view text, core::Currency base) {
    data::import_csv::ReaderOptions options;
    options.default_currency = base;
    auto st = std::make_shared<core::ParsedStatement>(
        data::import_csv::parse_statement(options, text, "file.csv", std::string(64, '0')));
    ImportPlan plan;
    // The currency has to be taken before the next line moves st into the plan; after the move the
    // pointer is null and must not be dereferenced.
    plan.currency = data::import_commit::statement_currency(*st);
    plan.statement = std::move(st);
    return currency_fact_text(plan);
  };
  struct Case {
    const char* name;
    std::string text;
    core::Currency base;
    std::string fact;
  };
  // Three ways of writing one purchase. Here the dollar stands in the column titles, in the next
  // text it stands in the figures, and in the last it stands nowhere. None of them has a currency
  // column, so the reader must find the sign itself.
  const std::string titled =
      "Run Date,Action,Symbol,Quantity,Price ($),Amount ($)\n"
      "03/01/2021,YOU BOUGHT,AAPL,1,100,-100.00\n";
  const std::string signed_figures =
      "Date,Action,Symbol,Quantity,Price,Amount\n"
      "2021-03-01,Buy,AAPL,1,$100.00,-$100.00\n";
  const std::string plain = "Date,Action,Symbol,Quantity,Price,Amount\n2021-03-01,Buy,AAPL,1,100,-100\n";
  // Each file is read under both bases. With a dollar sign the line stays "USD (from file)" even
  // when the base is EUR. The plain file is the contrast: its currency follows the base, USD and
  // then EUR, and the text says that the file names none.
  const std::vector<Case> cases = {
      {"columns titled in dollars", titled, core::Currency::USD, "USD (from file)"},
      {"columns titled in dollars", titled, core::Currency::EUR, "USD (from file)"},
      {"figures with a dollar sign", signed_figures, core::Currency::USD, "USD (from file)"},
      {"figures with a dollar sign", signed_figures, core::Currency::EUR, "USD (from file)"},
      {"no sign: the base currency fills in", plain, core::Currency::USD,
       "USD (base currency; the file names none)"},
      {"no sign: the base currency fills in", plain, core::Currency::EUR,
       "EUR (base currency; the file names none)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fact(c.text, c.base), c.fact) << c.name << " in " << core::code(c.base);
}

// Rows the file writes in another currency than the statement's are counted beside it, so
// their amounts are not read as the statement's.
TEST(ReviewFileFacts, TheCurrencyCountsRowsInAnotherOne) {
  // Builds a CAD plan from bare rows and holdings that carry nothing but a currency. No account
  // details are added, so the rows are compared with the plan's own currency.
  const auto plan_of = [](std::vector<core::Currency> rows, std::vector<core::Currency> holdings) {
    auto st = std::make_shared<core::ParsedStatement>();
    st->format = "ofx";
    for (core::Currency c : rows) st->rows.emplace_back().currency = c;
    for (core::Currency c : holdings) st->holdings.emplace_back().currency = c;
    ImportPlan plan;
    plan.currency = core::Currency::CAD;
    plan.statement = std::move(st);
    return plan;
  };
  using C = core::Currency;
  // Rows and holdings that agree with the statement add nothing to the text. Those that differ are
  // counted together, so a single USD holding reads "1 row in USD".
  EXPECT_EQ(currency_fact_text(plan_of({C::CAD, C::CAD}, {C::CAD})), "CAD (from file)");
  EXPECT_EQ(currency_fact_text(plan_of({C::USD, C::USD, C::USD}, {})),
            "CAD (from file) \u00b7 3 rows in USD");
  EXPECT_EQ(currency_fact_text(plan_of({C::CAD}, {C::USD})), "CAD (from file) \u00b7 1 row in USD");
  // When the differing rows are not all in one currency, none is named: one USD row and one EUR
  // row become "2 rows in other currencies".
  EXPECT_EQ(currency_fact_text(plan_of({C::USD, C::EUR}, {})),
            "CAD (from file) \u00b7 2 rows in other currencies");
}

// One file of two statements, each naming its own currency: the second account's is told,
// and its rows are counted against their own account's currency, not the file's.
TEST(ReviewFileFacts, TheCurrencyTellsAnAccountWhoseStatementNamesAnotherOne) {
  using C = core::Currency;
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "ofx";
  // Gives each account a currency of its own. The first matches the plan's CAD and so goes
  // unmentioned; the second differs and is the one the text must name.
  for (const auto& [key, currency] : {std::pair{"CA-1001", C::CAD}, std::pair{"US-2002", C::USD}}) {
    core::StatementAccount& a = st->account_details.emplace_back();
    a.key = key;
    a.cash_currency = currency;
    a.currency = currency;
  }
  // Adds to the statement through the captured pointer, so it can be called again after the plan
  // has been given that same statement.
  const auto row = [&](const char* account, C currency) {
    core::StatementRow& r = st->rows.emplace_back();
    r.account = account;
    r.currency = currency;
  };
  row("CA-1001", C::CAD);
  row("US-2002", C::USD);
  row("US-2002", C::USD);
  ImportPlan plan;
  plan.currency = C::CAD;
  // The pointer is copied here and not moved, so plan and st share one statement. The two rows
  // added further down therefore show in the plan's text without building the plan again.
  plan.statement = st;
  // The two USD rows are not counted, because USD is what their own account US-2002 is kept in.
  // Compared with the plan's CAD they would wrongly have read as "2 rows in USD".
  EXPECT_EQ(currency_fact_text(plan), "CAD (from file) \u00b7 account US-2002 in USD");
  // Each of these rows differs from its own account: EUR in a USD account, and USD in a CAD
  // account. The second is counted although another account in the file is kept in USD. Two rows
  // in two currencies give the wording that names neither.
  row("US-2002", C::EUR);
  row("CA-1001", C::USD);
  EXPECT_EQ(currency_fact_text(plan),
            "CAD (from file) \u00b7 account US-2002 in USD \u00b7 2 rows in other currencies");
}

TEST(ColumnMapping, InitialTargetsFollowTheAppliedMapThenTheReader) {
  // Columns and fields run in parallel, but here there are seven columns and six fields. The last
  // column, at index 6, has no field entry and must come out as "ignore" without reading past the
  // end of the fields.
  core::StatementHeader header;
  header.columns = {"Date", "Symbol", "Action", "Qty", "Fees", "Basis", " Symbol "};
  header.fields = {std::string("date"), std::string("symbol"), std::string("action"),
                   std::nullopt,        std::string("fees"),   std::string("costbasis")};
  std::vector<std::string> reader;
  for (size_t i = 0; i < header.columns.size(); ++i)
    reader.push_back(initial_column_target(i, header.columns[i], std::nullopt, header));
  // The reader's names and the mapping targets are two vocabularies: "symbol" becomes "ticker" and
  // "action" becomes "kind". "fees" and "costbasis" are names the reader knows but no target
  // stands for, so they show as "ignore", the same as the column it did not recognise.
  EXPECT_EQ(reader,
            (std::vector<std::string>{"date", "ticker", "kind", "ignore", "ignore", "ignore", "ignore"}));

  // The applied map disagrees with the reader on purpose. It takes the ticker from "Qty", which
  // the reader left unnamed, and the currency from "Fees", which the reader called fees. It also
  // names "Date" for two fields, so the order in which the fields are tried decides what is shown.
  CsvColumnMap applied;
  applied.ticker = "Qty";
  applied.date = "Date";
  applied.settle_date = "Date";
  applied.currency = "Fees";
  EXPECT_EQ(initial_column_target(3, "Qty", applied, header), "ticker") << "the applied map wins";
  EXPECT_EQ(initial_column_target(0, "Date", applied, header), "date") << "date before settle date";
  EXPECT_EQ(initial_column_target(4, "Fees", applied, header), "currency");
  EXPECT_EQ(initial_column_target(1, "Symbol", applied, header), "ticker")
      << "no field names it: the reader's";
  EXPECT_EQ(initial_column_target(6, " Symbol ", applied, header), "ignore") << "compared byte for byte";
}

// The result starts from the defaults and is marked as reviewed, even when no column is targeted.
// Only fields that some column points at are replaced; the others keep their default name.
TEST(ColumnMapping, ApplyBuildsTheMapFromTheTargets) {
  const std::vector<std::string> cells = {"When", " Symbol ", "Paid", "When2", "Notes"};
  struct Case {
    const char* what;
    std::vector<std::string> targets;
    std::string format;
    CsvColumnMap expected;
  };
  CsvColumnMap reviewed_defaults = CsvColumnMap::defaults();
  reviewed_defaults.reviewed = true;
  // Targets are applied from left to right and a later one overwrites an earlier one. With "date"
  // on both "When" and "When2" the map ends with "When2". The header cell " Symbol " is stored
  // without its spaces, as "Symbol".
  CsvColumnMap two_dates = reviewed_defaults;
  two_dates.date = "When2";
  two_dates.ticker = "Symbol";
  two_dates.amount = "Paid";
  CsvColumnMap formatted = reviewed_defaults;
  formatted.date_format = "%d/%m/%Y";
  formatted.settle_date = "When";
  formatted.account = "Notes";
  // A format of spaces alone counts as no format and leaves the map equal to the reviewed
  // defaults. A real format is stored trimmed, so " %d/%m/%Y " is kept as "%d/%m/%Y".
  const std::vector<Case> cases = {
      {"nothing targeted, blank format",
       {"ignore", "ignore", "ignore", "ignore", "ignore"},
       "   ",
       reviewed_defaults},
      {"two Date columns: the right-hand one", {"date", "ticker", "amount", "date", "ignore"}, "", two_dates},
      {"a trimmed format, settle date and account",
       {"settle_date", "ignore", "ignore", "ignore", "account"},
       " %d/%m/%Y ",
       formatted},
  };
  for (const Case& c : cases) EXPECT_EQ(column_map_from(cells, c.targets, c.format), c.expected) << c.what;
  EXPECT_EQ(column_map_from(cells, cases[0].targets, "").kind, "type") << "no Kind column keeps the default";
}

// A column headed with a default field name ("Type") that the person set to Ignore is read
// for nothing: the reader sees the applied map and leaves that column alone.
TEST(ColumnMapping, AColumnSetToIgnoreIsNotReadUnderItsDefaultName) {
  const std::string text =
      "Date,Type,Ticker,Quantity,Price,Amount\n"
      "2024-01-02,Dividend,MSFT,10,16,160\n";
  const std::vector<std::string> cells = {"Date", "Type", "Ticker", "Quantity", "Price", "Amount"};
  struct Case {
    const char* what;
    std::vector<std::string> targets;
    bool reads_type;
  };
  // The last case targets nothing, so the map names just the defaults, and names such as "date"
  // and "type" differ from this header only in case. The reviewed mark is what must keep the
  // reader from matching them to the file's columns.
  const std::vector<Case> cases = {
      {"every column at its field", {"date", "kind", "ticker", "quantity", "price", "amount"}, true},
      {"Type set to Ignore", {"date", "ignore", "ticker", "quantity", "price", "amount"}, false},
      {"Type set to Ignore, nothing else targeted",
       {"ignore", "ignore", "ignore", "ignore", "ignore", "ignore"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data::import_csv::ReaderOptions options;
    options.column_map = column_map_from(cells, c.targets, "");
    // A targeted column puts the file's own spelling "Type" into the map, while an ignored one
    // leaves the default "type". The difference in case tells the two apart here.
    EXPECT_EQ(options.column_map.kind == "Type", c.reads_type) << options.column_map.kind;
    const core::ParsedStatement parsed =
        data::import_csv::parse_statement(options, text, "test.csv", std::string(64, '0'));
    // The size is tested first, so rows[0] is not touched when the mapping read no row. An ignored
    // Type column passes either way: with no row, or with a row that is not a dividend.
    const bool dividend = parsed.rows.size() == 1 && parsed.rows[0].kind == core::TransactionKind::Dividend;
    EXPECT_EQ(dividend, c.reads_type) << parsed.rows.size();
  }
}

// A statement's memo column shows as Memo, so applying the mapping as shown keeps every
// row's memo, which the review's rows carry; set to Ignore, the column is read for nothing.
TEST(ColumnMapping, TheMemoColumnIsKeptByAnAppliedMapping) {
  const std::string text =
      "Date,Type,Ticker,Quantity,Price,Amount,Memo\n"
      "2024-01-02,Deposit,,,,1000,Opening deposit\n"
      "2024-01-03,Buy,MSFT,1,16,-16,Bought Microsoft\n";
  const std::vector<std::string> cells = {"Date", "Type", "Ticker", "Quantity", "Price", "Amount", "Memo"};
  // The first read has no mapping applied, so the targets gathered from it are what the reader
  // found by itself. They are the starting point that the person sees and then applies.
  data::import_csv::ReaderOptions detected;
  const core::ParsedStatement first =
      data::import_csv::parse_statement(detected, text, "test.csv", std::string(64, '0'));
  std::vector<std::string> shown;
  for (size_t i = 0; i < cells.size(); ++i)
    shown.push_back(initial_column_target(i, cells[i], std::nullopt, first.header));
  // The cases below replace the last target through targets.back(), so the memo column has to be
  // there and in last place. The assert stops the test if it is not.
  ASSERT_EQ(shown,
            (std::vector<std::string>{"date", "kind", "ticker", "quantity", "price", "amount", "memo"}));
  EXPECT_EQ(components::label_or(column_target_options(), "memo", ""), "Memo");

  struct Case {
    const char* what;
    std::string memo_target;
    std::vector<std::string> memos;
  };
  // Both cases apply the same targets but for the last one. "memo" must return both texts in file
  // order, including that of the deposit, which has no ticker; "ignore" must leave both empty
  // while the two rows themselves are still read.
  const std::vector<Case> cases = {
      {"applied as shown", "memo", {"Opening deposit", "Bought Microsoft"}},
      {"Memo set to Ignore", "ignore", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> targets = shown;
    targets.back() = c.memo_target;
    data::import_csv::ReaderOptions options;
    options.column_map = column_map_from(cells, targets, "");
    auto parsed = std::make_shared<core::ParsedStatement>(
        data::import_csv::parse_statement(options, text, "test.csv", std::string(64, '0')));
    std::vector<std::string> memos;
    for (const core::StatementRow& r : parsed->rows) memos.push_back(r.memo);
    EXPECT_EQ(memos, c.memos);
    // Applied again from the review, the targets read back as they were set.
    EXPECT_EQ(initial_column_target(6, "Memo", options.column_map, parsed->header), c.memo_target);

    // Follows the memos one step further, from the parsed statement into the rows the review
    // shows. A memo lost between the two would pass the check above and fail here.
    ImportPlan plan;
    plan.statement = parsed;
    std::vector<std::string> row_memos;
    for (const ReviewRow& r : review_rows(&plan, false)) row_memos.push_back(r.memo);
    EXPECT_EQ(row_memos, c.memos) << "the rows' memos, the symbol cell's tooltip";
  }
}

// Every other column under the reader's own name: the map the review builds when the person
// sets the extra column to Ignore names the same columns as the defaults, and is still read
// as reviewed, so the ignored column names no security and no account. Without a review
// the reader finds that column by its header, as it always has.
TEST(ColumnMapping, AnIgnoredColumnBesideDefaultNamesIsNotRead) {
  struct Case {
    const char* what;
    std::string extra;                        // the last column's header
    std::optional<std::string> extra_target;  // none: read without a review
    std::string memo;                         // the row's memo
    std::optional<std::string> name;          // the new security's name
    std::string account;                      // the row's account key
  };
  // The cases come in threes for each extra column: read without a review, ignored, and kept. A
  // memo also serves as the new security's name, so ignoring it must clear both. An account column
  // sets the row's account key, which falls back to "default" once the column is ignored.
  const std::vector<Case> cases = {
      {"memo, not reviewed", "memo", std::nullopt, "Bought Microsoft", "Bought Microsoft", "default"},
      {"memo set to Ignore", "memo", "ignore", "", std::nullopt, "default"},
      {"memo kept as Memo", "memo", "memo", "Bought Microsoft", "Bought Microsoft", "default"},
      {"account, not reviewed", "account", std::nullopt, "", std::nullopt, "IRA"},
      {"account set to Ignore", "account", "ignore", "", std::nullopt, "default"},
      {"account kept as Account", "account", "account", "", std::nullopt, "IRA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> cells = {"date", "type", "ticker", "quantity", "price", "amount", c.extra};
    // One header line and one Buy row of seven cells. The last cell is chosen to fit the extra
    // column, "Bought Microsoft" under memo and "IRA" under account, so a value that turns up in a
    // result can be traced to that column.
    const std::string text = "date,type,ticker,quantity,price,amount," + c.extra +
                             "\n2024-01-02,Buy,MSFT,10,16,-160," +
                             (c.extra == "memo" ? "Bought Microsoft" : "IRA") + "\n";
    data::import_csv::ReaderOptions options;
    // Without a target the options keep their initial map, which is how a file is read before
    // anyone has reviewed its columns.
    if (c.extra_target) {
      options.column_map = column_map_from(
          cells, {"date", "kind", "ticker", "quantity", "price", "amount", *c.extra_target}, "");
      // The names are all the defaults' where the extra column is ignored.
      CsvColumnMap names_only = options.column_map;
      // Clearing the mark leaves just the names to compare. They equal the defaults exactly when
      // the extra column is ignored, so in that case the reviewed mark is all that separates the
      // person's map from an untouched one. Dropping the mark from the map or from the reader's
      // checks would bring the ignored column back.
      names_only.reviewed = false;
      EXPECT_EQ(names_only == CsvColumnMap::defaults(), *c.extra_target == "ignore");
    }
    const core::ParsedStatement parsed =
        data::import_csv::parse_statement(options, text, "test.csv", std::string(64, '0'));
    ASSERT_EQ(parsed.rows.size(), 1u);
    const core::StatementRow& row = parsed.rows[0];
    // The named columns must be read the same in all six cases. These checks make sure that
    // ignoring the extra column costs the row nothing else.
    EXPECT_EQ(row.kind, core::TransactionKind::Buy);
    EXPECT_EQ(row.symbol, "MSFT");
    EXPECT_EQ(row.quantity.to_string(), "10");
    EXPECT_EQ(row.memo, c.memo);
    EXPECT_EQ(row.account, c.account);
    ASSERT_EQ(parsed.securities.size(), 1u);
    EXPECT_EQ(parsed.securities[0].name, c.name);
  }
}

// A mapping that points no column at the kind reads no row: the rail keeps the file's
// columns, with the mapping as applied, so the person can set Type back, and it says how
// many rows were not read and why.
TEST(ColumnMapping, AMappingThatReadsNothingKeepsTheColumnsAndCountsTheRows) {
  const std::string text =
      "Date,Type,Ticker,Quantity,Price,Amount\n"
      "2024-01-02,Dividend,MSFT,10,16,160\n"
      "2024-01-03,Buy,MSFT,1,16,-16\n";
  const std::vector<std::string> cells = {"Date", "Type", "Ticker", "Quantity", "Price", "Amount"};
  data::import_csv::ReaderOptions options;
  options.column_map =
      column_map_from(cells, {"date", "ignore", "ticker", "quantity", "price", "amount"}, "");
  auto parsed = std::make_shared<core::ParsedStatement>(
      data::import_csv::parse_statement(options, text, "test.csv", std::string(64, '0')));
  // Both data lines are counted as skipped, but the header line is not, although it has a warning
  // of its own. That gives "0 read" and "2 skipped" beside three warnings.
  EXPECT_TRUE(parsed->rows.empty());
  EXPECT_EQ(rows_fact_text(*parsed), "0 read \u00b7 2 skipped");
  EXPECT_EQ(parsed->warnings,
            (std::vector<std::string>{
                "line 1: this header has no column Vek reads as an action or a description, which a table of "
                "transactions needs; it has a date (\"Date\"), a quantity (\"Quantity\"), an amount "
                "(\"Amount\") and a symbol (\"Ticker\")",
                "line 2: not read, as its header on line 1 names no table Vek reads",
                "line 3: not read, as its header on line 1 names no table Vek reads"}));

  // Copies the header into the plan when the reader kept one. If the reader dropped the header
  // along with the rows, header_cells would have nothing to show and the person could not undo the
  // mapping.
  ImportPlan plan;
  plan.statement = parsed;
  if (parsed->header) plan.header_row = parsed->header->columns;
  ASSERT_EQ(header_cells(plan), cells);
  // The targets come from the applied map this time. Type must show as "ignore", as the person
  // left it, and the other five columns must keep their places.
  std::vector<std::string> shown;
  for (size_t i = 0; i < cells.size(); ++i)
    shown.push_back(initial_column_target(i, cells[i], options.column_map, parsed->header));
  EXPECT_EQ(shown, (std::vector<std::string>{"date", "ignore", "ticker", "quantity", "price", "amount"}));

  // Setting that one column back and building the map again is enough to recover the file: both
  // rows are read and the skipped count returns to 0.
  shown[1] = "kind";
  options.column_map = column_map_from(cells, shown, "");
  const core::ParsedStatement again =
      data::import_csv::parse_statement(options, text, "test.csv", std::string(64, '0'));
  ASSERT_EQ(again.rows.size(), 2u);
  EXPECT_EQ(again.rows[0].kind, core::TransactionKind::Dividend);
  EXPECT_EQ(again.skipped, 0u);
}

// Sets up a review with a staged import but no page and no window. The re-read callback only
// records what it is given, so a test can count the requests and look inside them while the plan
// itself stays as it was.
class ReviewRequests : public testing::UiContextTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, as the signals below are created inside its scope.
    UiContextTest::SetUp();
    scope.run([&] {
      review.decisions = reactive::create_signal(ImportDecisions{});
      review.staged_import = reactive::create_signal(std::optional<state::StagedImport>());
      review.network_state = reactive::create_signal(uint8_t{0});
      // The lambda holds a pointer to the fixture and appends to its list, so the callback must
      // not be called after the fixture is gone.
      review.replan = std::make_shared<const std::function<void(const state::ColumnMapRequest&)>>(
          [this](const state::ColumnMapRequest& r) { sent.push_back(r); });
    });
    // A CSV statement of three recognised columns and no rows. That is enough for the mapping
    // panel, which works from the header, and the raw text gives Apply something to read again.
    auto st = std::make_shared<core::ParsedStatement>();
    st->header = core::StatementHeader{{"Date", "Ticker", "Amount"},
                                       {std::string("date"), std::string("symbol"), std::string("amount")}};
    auto plan = std::make_shared<ImportPlan>();
    plan->statement = st;
    staged.plan = plan;
    staged.raw_text = std::make_shared<const std::string>("Date,Ticker,Amount\n");
    staged.return_view = state::View::Performance;
    review.staged_import.set(staged);
  }
  // The context of an import that can still be changed, which is what the leading false says; a
  // committed one passes true there. It takes the staged plan as it is at the time of the call.
  ReviewOptionsContext live() const { return {false, staged.plan, review}; }
  ImportReviewState review;
  state::StagedImport staged;
  // The requests in the order they were sent. A count that does not grow after an action shows
  // that the action was held back.
  std::vector<state::ColumnMapRequest> sent;
};

TEST_F(ReviewRequests, TheLookUpSwitchSendsOneRequestAndIsInertOffline) {
  const ReviewOptionsContext ctx = live();
  scope.run([&] {
    EXPECT_TRUE(look_up_switch_state(ctx));
    EXPECT_EQ(look_up_hint(ctx), kLookUpHint);
    // The decision starts as on, so the first toggle turns it off. It does two things, storing the
    // new value in the decisions and sending it, and the request brings along the plan, the raw
    // text and the return view from the staged import.
    toggle_look_up_online(ctx);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_FALSE(sent[0].look_up_online);
    EXPECT_FALSE(sent[0].remember);
    EXPECT_EQ(sent[0].plan, staged.plan);
    EXPECT_EQ(sent[0].raw_text, staged.raw_text);
    EXPECT_EQ(sent[0].return_view, state::View::Performance);
    EXPECT_FALSE(review.decisions.get_untracked().lookup_online);
    toggle_look_up_online(ctx);
    EXPECT_TRUE(review.decisions.get_untracked().lookup_online);
    ASSERT_EQ(sent.size(), 2U);

    // A network state of 2 is treated as offline here and 0 as online. Being offline changes what
    // the switch shows and blocks the toggle, but the stored decision stays on, so the switch
    // needs no repair when the connection returns.
    review.network_state.set(2);
    EXPECT_FALSE(look_up_switch_state(ctx)) << "offline shows off";
    EXPECT_EQ(look_up_hint(ctx), kLookUpOfflineHint);
    toggle_look_up_online(ctx);
    EXPECT_EQ(sent.size(), 2U);
    EXPECT_TRUE(review.decisions.get_untracked().lookup_online);
    review.network_state.set(0);
    EXPECT_TRUE(look_up_switch_state(ctx)) << "back online, the decision shows again";

    // The live decision is still on at this point, while this copied plan ran with look-up off.
    // The switch shows off, so a read-only review takes the value from the plan that was committed
    // and not from the current decisions.
    auto ran_off = std::make_shared<ImportPlan>(*staged.plan);
    ran_off->decisions.lookup_online = false;
    const ReviewOptionsContext committed{true, ran_off, review};
    EXPECT_FALSE(look_up_switch_state(committed));
    EXPECT_EQ(look_up_hint(committed), kLookUpReadOnlyHint);
    toggle_look_up_online(committed);
    EXPECT_EQ(sent.size(), 2U);

    // Nothing is sent while the page closes.
    review.staged_import.set(std::nullopt);
    // The request is built from the staged import, so once that is cleared there is nothing to
    // send, and the call must return quietly although the context still holds a plan.
    request_replan(ctx, std::nullopt, false);
    EXPECT_EQ(sent.size(), 2U);
  });
}

TEST_F(ReviewRequests, ApplyReplacesTheMapBeforeSendingAndCarriesRemember) {
  scope.run([&] {
    // The panel state holds one target signal for each header cell, in the same order, filled from
    // the reader's fields: "symbol" on the second column shows as "ticker".
    ColumnMappingState st = column_mapping_state(live());
    EXPECT_EQ(st.header_cells, (std::vector<std::string>{"Date", "Ticker", "Amount"}));
    ASSERT_EQ(st.targets.size(), 3U);
    EXPECT_EQ(st.targets[1].get_untracked(), "ticker");
    EXPECT_TRUE(apply_enabled(st));
    // Moves the Amount column from amount to quantity. The map in the request must then name
    // "Amount" as the quantity column, and the same map must be stored in the decisions.
    st.targets[2].set("quantity");
    st.remember.set(true);
    apply_column_mapping(st);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_TRUE(sent[0].remember);
    EXPECT_TRUE(sent[0].look_up_online);
    ASSERT_TRUE(sent[0].column_map);
    EXPECT_EQ(sent[0].column_map->quantity, "Amount");
    EXPECT_EQ(review.decisions.get_untracked().column_map, sent[0].column_map);
    // The remember choice is read at each Apply and does not stick from the one before, so the
    // second request carries false.
    st.remember.set(false);
    apply_column_mapping(st);
    EXPECT_FALSE(sent[1].remember);

    // A re-read's panel starts from the applied map; no raw text or read-only disables Apply.
    const ColumnMappingState again = column_mapping_state(live());
    // The reader's field for this column is still "amount". Showing "quantity" proves that a new
    // panel takes the map from the decisions first.
    EXPECT_EQ(again.targets[2].get_untracked(), "quantity");
    // A copy of the staged import without its raw text, as there is then nothing to read again.
    // Apply is disabled, and calling it directly sends nothing either, so the count stays at 2.
    state::StagedImport ofx = staged;
    ofx.raw_text = nullptr;
    review.staged_import.set(ofx);
    ColumnMappingState no_raw = column_mapping_state(live());
    EXPECT_FALSE(apply_enabled(no_raw));
    apply_column_mapping(no_raw);
    EXPECT_EQ(sent.size(), 2U);
    EXPECT_FALSE(apply_enabled(column_mapping_state({true, staged.plan, review})));
    // A statement without a header gives a panel with no cells, and building that panel must not
    // fail on the missing header.
    ImportPlan no_header;
    no_header.statement = std::make_shared<core::ParsedStatement>();
    EXPECT_TRUE(
        column_mapping_state({false, std::make_shared<ImportPlan>(no_header), review}).header_cells.empty());
  });
}

// A date format that reads no date is passed over for the fixed ones, which read a slash
// date month first: "dd/mm/yyyy" would have put 3 April on 4 March. It is refused where it is
// typed and Apply sends nothing until the format reads.
TEST_F(ReviewRequests, ADateFormatThatReadsNoDateIsRefusedAndApplyWaits) {
  EXPECT_EQ(data::import_csv::parse_date("03/04/2024", std::string_view("dd/mm/yyyy")),
            core::Date(std::chrono::year(2024) / 3 / 4))
      << "what an unread format gives";
  const std::string needs =
      "A date format needs a year (%Y or %y), a month (%m, %b or %B) and a day (%d), as in %d/%m/%Y";
  // An empty refusal means that the format is accepted. Otherwise the text is one of two kinds: a
  // format that lacks a year, a month or a day, or one that uses a part the reader does not know.
  struct Case {
    std::string format;
    std::optional<std::string> refusal;
  };
  // Blank formats pass because they mean that no format is set, and spaces around a format do not
  // matter. Time parts may stand beside the date. "%d/%m/%Q" has no year either, but the unknown
  // %Q is what gets reported. The accented letter takes two bytes in UTF-8 and must be quoted
  // whole, not cut after the first.
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"%d/%m/%Y", std::nullopt},
      {" %d.%m.%y ", std::nullopt},
      {"%b %d, %Y", std::nullopt},
      {"%Y-%m-%dT%H:%M:%S", std::nullopt},
      {"dd/mm/yyyy", needs},
      {"%d/%m", needs},
      {"abc", needs},
      {"%d/%m/%Q", "%Q is no part of a date Vek reads; use %Y or %y, %m, %b or %B, and %d, as in %d/%m/%Y"},
      {"%d/%\u00e9/%Y",
       "%\u00e9 is no part of a date Vek reads; use %Y or %y, %m, %b or %B, and %d, as in %d/%m/%Y"},
  };
  for (const Case& c : cases) EXPECT_EQ(date_format_refusal(c.format), c.refusal) << c.format;

  scope.run([&] {
    ColumnMappingState st = column_mapping_state(live());
    st.date_format.set("dd/mm/yyyy");
    EXPECT_FALSE(apply_enabled(st));
    EXPECT_EQ(apply_refusal(st), needs);
    // Apply checks the format itself and does not rely on a disabled button, so a direct call with
    // a refused format neither sends a request nor changes the decisions.
    apply_column_mapping(st);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(review.decisions.get_untracked().column_map)
        << "the decisions keep no map that was not sent";
    // The refusal follows the format signal, so correcting the text is enough to enable Apply
    // again without building a new panel state.
    st.date_format.set("%d/%m/%Y");
    EXPECT_TRUE(apply_enabled(st));
    EXPECT_EQ(apply_refusal(st), std::nullopt);
    apply_column_mapping(st);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].column_map->date_format, "%d/%m/%Y");
  });
}

// The page host is built once and kept: the request goes to the window's re-read as it is
// when the user applies, not as it was when the page was built.
TEST_F(ReviewRequests, ThePageSendsToTheWindowsReReadAsItIsWhenApplied) {
  scope.run([&] {
    const state::AppState app = state::AppState::create_empty();
    ImportReviewState built = review_state(app, make_page_host_signals(app.flows, 1440));
    // Requests are not sent without a staged import, and the empty app has none. Taking over the
    // fixture's signal lets them through to the window's callback.
    built.staged_import = review.staged_import;
    // The page's own callback is there from the start, even though the window has not set its
    // re-read yet. The request that follows finds no receiver and must be dropped: had it been
    // kept for later, first would end at 2.
    ASSERT_TRUE(built.replan);
    request_replan({false, staged.plan, built}, std::nullopt, false);
    int first = 0, second = 0;
    app.shared->callbacks.import.apply_column_map =
        std::make_shared<const std::function<void(const state::ColumnMapRequest&)>>(
            [&](const state::ColumnMapRequest&) { ++first; });
    request_replan({false, staged.plan, built}, std::nullopt, false);
    // Replaces the window's callback while the page state stays the same. A page that held on to
    // the callback it found first would leave first at 2 and second at 0; looking it up at each
    // send gives 1 and 1.
    app.shared->callbacks.import.apply_column_map =
        std::make_shared<const std::function<void(const state::ColumnMapRequest&)>>(
            [&](const state::ColumnMapRequest&) { ++second; });
    request_replan({false, staged.plan, built}, std::nullopt, false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
  });
}

// Makes a planned security with just the fields that grouping and texts depend on. Match source,
// description and look-up result stay unset, so a test adds them one at a time.
PlannedSecurity security(std::string key, SecurityChoice choice, uint64_t rows = 1) {
  PlannedSecurity p;
  p.key = std::move(key);
  p.default_choice = std::move(choice);
  p.row_count = rows;
  return p;
}

TEST(SecurityRows, ValuesTextsAndGroups) {
  // The value names the kind of choice and not its details. A new cash security has no entry of
  // its own and falls back to "create_stock", and mapping to an existing security gives "__map"
  // whatever its id is.
  EXPECT_EQ(security_choice_value(
                SecurityChoice::create({std::nullopt, core::SecurityType::Cash, core::Currency::USD})),
            "create_stock");
  EXPECT_EQ(security_choice_value(
                SecurityChoice::create({std::nullopt, core::SecurityType::Etf, core::Currency::USD})),
            "create_etf");
  EXPECT_EQ(security_choice_value(SecurityChoice::skip()), "__skip");
  EXPECT_EQ(security_choice_value(SecurityChoice::existing(core::SecurityId("X"))), "__map");
  EXPECT_EQ(security_choice_options()[4].label, "Map to existing\u2026");

  // The identification is built up step by step. With nothing known it reads "no match"; a
  // description replaces that, and a look-up candidate in turn replaces the description. The
  // candidate's detail, when there is one, stands between its name and its type.
  PlannedSecurity p = security("VFIAX", SecurityChoice::skip(), 1);
  EXPECT_EQ(security_identification(p), "no match");
  PlannedSecurity found = p;
  found.match_source = std::string("ticker");
  EXPECT_EQ(security_identification(found), "stored security, matched by ticker");
  p.description = std::string("Vanguard 500");
  EXPECT_EQ(security_identification(p), "Vanguard 500");
  p.lookup_candidate =
      core::import::LookupCandidate{"Vanguard 500 Index", std::nullopt, core::SecurityType::Etf};
  EXPECT_EQ(security_identification(p), "Vanguard 500 Index \u00b7 ETF");
  p.lookup_candidate->detail = std::string("NASDAQ");
  EXPECT_EQ(security_identification(p), "Vanguard 500 Index \u00b7 NASDAQ \u00b7 ETF");
  EXPECT_EQ(security_row_count_text(1), "1 row");
  EXPECT_EQ(security_row_count_text(3), "3 rows");

  ImportPlan plan;
  // Twelve symbols matched to stored securities, M0 to s0 up to M11 to s11. The next three pushes
  // put VFIAX at index 12, NEW1 at 13 and NEW2 at 14, which are the indexes used below, and make
  // 15 in all.
  for (int i = 0; i < 12; ++i)
    plan.securities.push_back(security("M" + std::to_string(i),
                                       SecurityChoice::existing(core::SecurityId("s" + std::to_string(i)))));
  plan.securities.push_back(p);
  plan.securities.push_back(security("NEW1", SecurityChoice::create({}), 3));
  plan.securities.push_back(
      security("NEW2", SecurityChoice::create({std::nullopt, core::SecurityType::Etf, core::Currency::USD})));
  // New: what the commit would create; the skipped VFIAX is none.
  EXPECT_EQ(securities_count_text(plan), "15 \u00b7 2 new");
  EXPECT_EQ(matched_label(false, 12), "12 matched \u25b8");
  EXPECT_EQ(matched_label(true, 12), "12 matched \u25be");
  const SecurityGroups g = split_securities(plan);
  EXPECT_EQ(g.matched.size(), 12U);
  EXPECT_EQ(matched_pairs(g).front(), (std::pair<std::string, std::string>{"M0", ""}));
  // VFIAX is skipped by its default choice, and the status needs the plan to find the choice in
  // force. Without a plan the status is empty.
  EXPECT_EQ(security_status_text(&plan, plan.securities[12]), "1 row skipped");
  EXPECT_EQ(security_status_text(nullptr, plan.securities[12]), "");

  // Mapped by hand: the symbol stays in the new group and says where it went.
  plan.decisions.security_overrides.insert_or_assign("NEW1",
                                                     SecurityChoice::existing(core::SecurityId("sec-a")));
  plan.decisions.security_overrides.insert_or_assign("NEW2", SecurityChoice::skip());
  EXPECT_EQ(securities_count_text(plan), "15 \u00b7 0 new");
  EXPECT_EQ(security_status_text(&plan, plan.securities[13]), "Mapped to sec-a");
  EXPECT_EQ(security_status_text(&plan, plan.securities[14]), "1 row skipped");
  plan.decisions.security_overrides.insert_or_assign(
      "NEW2", SecurityChoice::create({std::nullopt, core::SecurityType::Etf, core::Currency::USD}));
  // Only the symbols outside the matched group get a line, in plan order; the twelve matched ones
  // are left out. The text follows the overrides, so NEW1 reads as mapped although its default was
  // to create it.
  EXPECT_EQ(read_only_security_lines(plan),
            (std::vector<std::string>{"VFIAX \u2192 skipped", "NEW1 \u2192 mapped to sec-a",
                                      "NEW2 \u2192 created as ETF"}));
  EXPECT_EQ(securities_count_text(ImportPlan{}), "0 \u00b7 0 new");

  // A matched symbol mapped elsewhere leaves the folded list for a row of its own that says
  // where it goes; mapped back to its match, it folds again. It never counts as new.
  plan.decisions.security_overrides.insert_or_assign("M3", SecurityChoice::existing(core::SecurityId("s7")));
  const SecurityGroups moved = split_securities(plan);
  EXPECT_EQ(moved.matched.size(), 11U);
  ASSERT_FALSE(moved.fresh.empty());
  // Plan order is kept inside the group: M3 is at index 3 and so comes before VFIAX at index 12.
  EXPECT_EQ(moved.fresh.front().key, "M3");
  EXPECT_EQ(security_status_text(&plan, moved.fresh.front()), "Mapped to s7");
  // The one new security is NEW2, which was set back to create above. M3 now has its own row but
  // goes to a stored security, so it is not counted.
  EXPECT_EQ(securities_count_text(plan), "15 \u00b7 1 new");
  EXPECT_EQ(read_only_security_lines(plan).front(), "M3 \u2192 mapped to s7");
  // The override is still present but leads to the same security as the match, so the symbol folds
  // again. Testing for the mere presence of an override would leave it outside the group.
  plan.decisions.security_overrides.insert_or_assign("M3", SecurityChoice::existing(core::SecurityId("s3")));
  EXPECT_EQ(split_securities(plan).matched.size(), 12U);
}

// The review says which of the file's names the rule changed, quoting each with what does
// not show by its code, a long one by its start.
TEST(SecurityRows, ANameTheRuleChangedIsSaid) {
  auto st = std::make_shared<core::ParsedStatement>();
  // Each entry holds the symbol, the name in the file, the name used instead and the reason. ZW
  // has no replacement, as nothing visible is left of its name. The shortened one is 119 letters
  // and an ellipsis, which makes exactly the 120 characters allowed.
  st->renamed_securities = {
      {"EVIL", "Evil\u202EproC", "EvilproC", "it contains text direction characters (U+202E)"},
      {"ZW", "\u200B\u200B", std::nullopt, "it has no visible characters"},
      {"LONG", std::string(10000, 'E'), std::string(119, 'E') + "\u2026", "it is longer than 120 characters"},
  };
  ImportPlan plan;
  plan.statement = st;
  plan.securities = {security("EVIL", SecurityChoice::create({})), security("ZW", SecurityChoice::create({})),
                     security("LONG", SecurityChoice::create({})),
                     security("OK", SecurityChoice::create({}))};
  // The direction character is written as its code, since putting it into the message as it is
  // would turn the text after it around on screen.
  EXPECT_EQ(
      security_name_change_text(&plan, "EVIL"),
      "Name changed from the file's \"Evil<U+202E>proC\": it contains text direction characters (U+202E)");
  // Without a replacement name the wording changes from "Name changed" to "is not used", so no new
  // name is suggested where there is none.
  EXPECT_EQ(security_name_change_text(&plan, "ZW"),
            "The file's name \"<U+200B><U+200B>\" is not used: it has no visible characters");
  // The quote keeps the first 40 characters and an ellipsis, so a name of 10000 letters cannot
  // fill the rail. This limit applies to the quote alone and is separate from the 120 for the
  // stored name.
  EXPECT_EQ(security_name_change_text(&plan, "LONG"), "Name changed from the file's \"" +
                                                          std::string(40, 'E') +
                                                          "\u2026\": it is longer than 120 characters");
  EXPECT_EQ(security_name_change_text(&plan, "OK"), "");
  EXPECT_EQ(security_name_change_text(nullptr, "EVIL"), "");
  // Four securities give a line each, and the three with changed names give a second one right
  // after their own, so 4 + 3 = 7. EVIL takes 0 and 1, ZW 2 and 3, LONG 4 and 5, and OK ends the
  // list at 6.
  const auto lines = read_only_security_lines(plan);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "EVIL \u2192 created as Stock");
  EXPECT_EQ(lines[1], security_name_change_text(&plan, "EVIL"));
  EXPECT_EQ(lines[6], "OK \u2192 created as Stock");
}

TEST(SkippedLines, WarningsLinkToTheirRowsLineWhileTheRawTextIsKept) {
  // The text must start with "row " in lower case, followed by a number. Holdings rows are
  // numbered apart from transaction rows, so they must not be taken for one. A number too large to
  // hold gives no row instead of a wrapped one that would link to the wrong place.
  EXPECT_EQ(warning_row("row 12: malformed line (x)"), 12U);
  EXPECT_EQ(warning_row("holdings row 12: malformed line (x)"), std::nullopt);
  EXPECT_EQ(warning_row("Row 12"), std::nullopt);
  EXPECT_EQ(warning_row("row x"), std::nullopt);
  EXPECT_EQ(warning_row("row 99999999999999999999999"), std::nullopt);

  core::ParsedStatement st;
  EXPECT_FALSE(skipped_lines(st, true)) << "no warnings, no section";
  // The section depends on the warnings and not on the count: 4 skipped lines without a warning
  // still show nothing.
  st.skipped = 4;
  EXPECT_FALSE(skipped_lines(st, true));
  // Warning i is about row i + 2, so the 25 warnings cover rows 2 to 26.
  for (int i = 0; i < 25; ++i) st.warnings.push_back("row " + std::to_string(i + 2) + ": malformed line");
  // Row 3 does have a line recorded below. That the second entry still gets no link is therefore
  // due to the word "holdings" in its text and not to a missing record.
  st.warnings[1] = "holdings row 3: malformed line";
  st.skipped = 30;
  st.more_warnings = 5;
  st.row_lines = {{2, 3}, {3, 5}};
  const auto kept = skipped_lines(st, true);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->lines.size(), 25U);
  EXPECT_EQ(kept->more, "and 5 more");
  EXPECT_EQ(kept->count, "30");
  EXPECT_EQ(kept->lines[0].line, 3U) << "row 2 starts on line 3";
  EXPECT_EQ(kept->lines[1].line, std::nullopt) << "a holdings row is no link";
  EXPECT_EQ(kept->lines[2].line, std::nullopt) << "no line recorded for row 4";
  // Without the raw text there is nothing to jump to, so even row 2, whose line is recorded, loses
  // its link. The warnings themselves are still listed.
  const auto after_commit = skipped_lines(st, false);
  for (const SkippedLine& l : after_commit->lines) EXPECT_FALSE(l.line);
  // A warning that stands for several skipped rows (a bank statement's) is all there is.
  st.more_warnings = 0;
  // Now 40 lines are skipped against 25 warnings. The closing text must come from more_warnings,
  // which is 0, and not from the difference of 15, which would promise warnings that do not exist.
  st.skipped = 40;
  EXPECT_EQ(skipped_lines(st, true)->more, "");
}

}  // namespace review_file_sections_tests
}  // namespace
}  // namespace vek::app
