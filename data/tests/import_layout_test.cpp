/*
 * Checks how a CSV header row is turned into known fields, and how a user's column choices are
 * kept for the next file with that header. The first tests assign columns from synonyms or from a
 * changed column map, then detect a broker's layout and describe the header with the assignment.
 * The later ones derive a settings key from the header cells, store map texts under it, and read
 * them back through remembered_column_map. An unreadable text must yield no map and one logged
 * warning.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/import_csv/column_map.h"
#include "data/import_csv/layout.h"
#include "data/repo/settings.h"
#include "log/log.h"
#include "store_fixture.h"

namespace vek::data::import_csv {
namespace {

using Header = std::vector<std::string>;

// Field key to column, for the fields that got one.
std::map<std::string, size_t> assigned(const Header& header, const core::CsvColumnMap& map = {}) {
  // The default map counts as unchanged, so callers that pass only a header test the synonyms
  // alone.
  const ColumnAssignment a = layout::assign_columns(header, map);
  std::map<std::string, size_t> out;
  // Walks the fields by number, which needs the CsvField values to run from 0 without gaps. Fields
  // without a column are left out, so the expected maps also prove that nothing else was assigned.
  for (size_t f = 0; f < kCsvFieldCount; ++f)
    if (a.columns[f]) out[std::string(field_key(static_cast<CsvField>(f)))] = *a.columns[f];
  return out;
}

TEST(ColumnAssignment, SynonymsTakeFreeColumnsInFieldOrder) {
  struct Case {
    Header header;
    std::map<std::string, size_t> expected;
  };
  const std::vector<Case> cases = {
      {{"Date", "Action", "Symbol", "Description", "Quantity", "Price", "Fees & Comm", "Amount"},
       {{"date", 0},
        {"action", 1},
        {"symbol", 2},
        {"description", 3},
        {"quantity", 4},
        {"price", 5},
        {"fees", 6},
        {"amount", 7}}},
      // The settle date is chosen first, so it is never the trade date.
      {{"Trade Date", "Settlement Date", "Type"}, {{"date", 0}, {"settledate", 1}, {"action", 2}}},
      {{"Settlement Date", "Date"}, {{"settledate", 0}, {"date", 1}}},
      // "action" is the Action column's first synonym; Type stays free.
      {{"Type", "Action"}, {{"action", 1}}},
      // The leftmost of two equal keys wins; the other stays free.
      {{"Symbol", "SYMBOL."}, {{"symbol", 0}}},
      {{"T. Price", "Qty"}, {{"price", 0}, {"quantity", 1}}},
      {{"Run Date", "Price ($)", "Amount ($)", "Cost Basis Total", "Current Value"},
       {{"date", 0}, {"price", 1}, {"amount", 2}, {"costbasis", 3}, {"value", 4}}},
      // Exact keys only: no prefixes.
      {{"Symbols", "Dated"}, {}},
  };
  // The first cell labels a failure, so a case needs at least one header cell.
  for (const Case& c : cases) EXPECT_EQ(assigned(c.header), c.expected) << c.header[0];
}

TEST(ColumnAssignment, AChangedMapNamesItsColumnsFirst) {
  core::CsvColumnMap map;
  // The map's kind feeds the field whose key is "action". Naming Type therefore beats the synonym
  // that would otherwise pick the Action column.
  map.kind = "Type";
  EXPECT_EQ(assigned({"Type", "Action"}, map), (std::map<std::string, size_t>{{"action", 0}}));

  // Only the date format differs: the names still go first ("ticker" takes Ticker before
  // "symbol" could take Symbol).
  core::CsvColumnMap format_only;
  format_only.date_format = "%d.%m.%Y";
  EXPECT_EQ(assigned({"Symbol", "Ticker"}, format_only), (std::map<std::string, size_t>{{"symbol", 1}}));
  // The same header under the unchanged map is the contrast: Symbol wins at column 0, where the
  // changed map above gave column 1.
  EXPECT_EQ(assigned({"Symbol", "Ticker"}), (std::map<std::string, size_t>{{"symbol", 0}}));

  core::CsvColumnMap custom;
  custom.ticker = "Fund";
  custom.date = "When";
  custom.account = "Owner";
  // A name that matches no header cell is no error; the field simply gets no column and is absent
  // from the result.
  custom.settle_date = "Nowhere";
  // A changed map reads the columns it names and no synonym: "Shares" is no quantity here.
  EXPECT_EQ(assigned({"When", "Fund", "Owner", "Shares"}, custom),
            (std::map<std::string, size_t>{{"date", 0}, {"symbol", 1}, {"account", 2}}));
  custom.quantity = "Shares";
  EXPECT_EQ(assigned({"When", "Fund", "Owner", "Shares"}, custom),
            (std::map<std::string, size_t>{{"date", 0}, {"symbol", 1}, {"account", 2}, {"quantity", 3}}));
}

// An empty layout means that no rule held. The header with Account Number, Account Name and Cost
// Basis shows that sharing some cells with a known broker is not enough.
TEST(BrokerPresets, FirstRuleThatHoldsNamesTheLayout) {
  const std::vector<std::pair<Header, std::optional<std::string_view>>> cases = {
      {{"Run Date", "Action", "Symbol", "Amount"}, "fidelity"},
      {{"Account Number", "Account Name", "Symbol", "Cost Basis Total"}, "fidelity"},
      {{"Date", "Action", "Symbol", "Fees & Comm", "Amount"}, "schwab"},
      {{"Symbol", "Price Change $", "Market Value", "Cost Basis"}, "schwab"},
      {{"TransactionDate", "TransactionType", "SecurityType"}, "etrade"},
      {{"Symbol/CUSIP", "Trade Date"}, "merrill"},
      {{"Account Number", "Trade Date", "Transaction Type", "Net Amount"}, "vanguard"},
      {{"Account Number", "Investment Name", "Shares", "Total Value"}, "vanguard"},
      {{"Account Number", "Account Name", "Cost Basis"}, std::nullopt},
      {{"Date", "Action", "Amount"}, std::nullopt},
  };
  for (const auto& [header, layout_key] : cases)
    EXPECT_EQ(layout::detect_preset(header), layout_key) << header[0];
}

TEST(BrokerPresets, DescribedHeaderKeepsCellsAndNamesFields) {
  // The quotes are part of the cell: matching looks past them to find the date field, while the
  // described columns must still carry them unchanged.
  const Header header = {"\"Date\"", "Notes", "Amount"};
  const core::StatementHeader described = layout::describe_header(layout::assign_columns(header, {}), header);
  EXPECT_EQ(described.columns, header);
  // Fields run parallel to the columns, so the unmatched Notes cell holds an empty entry at index
  // 1 and amount stays at index 2.
  EXPECT_EQ(described.fields, (std::vector<std::optional<std::string>>{"date", std::nullopt, "amount"}));
}

TEST(ColumnMapKey, NormalisedCellsInOrder) {
  const std::string key = column_map_key(Header{"Date", "Symbol", "Net Amount"});
  EXPECT_EQ(key, column_map_key(Header{" \"DATE\" ", "symbol", "\"net   amount\""}));
  EXPECT_TRUE(key.starts_with("import.column_map.")) << key;
  // The part after the prefix is 64 characters long here, and equal for headers that differ only
  // in case, outer blanks, quotes or runs of spaces.
  EXPECT_EQ(key.size(), std::string("import.column_map.").size() + 64);
  EXPECT_NE(key, column_map_key(Header{"Symbol", "Date", "Net Amount"}));
  EXPECT_NE(key, column_map_key(Header{"Date", "Symbol Net Amount"}));  // cells stay apart
}

struct RememberedMap : store_testing::StoreFixture {};

TEST_F(RememberedMap, StoredFormsAndWhatIsIgnored) {
  const Header header = {"When", "Fund", "Units"};
  const std::string key = column_map_key(header);
  core::CsvColumnMap custom;
  custom.ticker = "Fund";
  custom.date = "When";
  custom.quantity = "Units";
  custom.date_format = "%d.%m.%Y";
  custom.currency = "Ccy";
  // Must run before the loop writes under this key: it shows that a header with nothing stored
  // yields no map.
  EXPECT_EQ(remembered_column_map(*repo, header), std::nullopt);

  struct Case {
    std::string stored;
    std::optional<core::CsvColumnMap> expected;
    bool warns = false;
  };
  // The array form goes by position: ticker, kind, quantity, price, amount, date, date format,
  // currency, then two that are null here. Names left unset in custom appear as their defaults,
  // such as "type" for kind.
  const std::string ten = R"(["Fund","type","Units","price","amount","When","%d.%m.%Y","Ccy",null,null])";
  core::CsvColumnMap with_memo = custom;
  with_memo.memo = "Notes";
  core::CsvColumnMap reviewed = with_memo;
  reviewed.reviewed = true;
  // An array may have ten entries, an eleventh for the memo and a twelfth for the reviewed flag,
  // but nine are refused. In the object form an unknown name is passed over, while a missing
  // date_format refuses the whole map. A stored default map comes back as a map, distinct from
  // nothing stored.
  const std::vector<Case> cases = {
      {core::csv_column_map_to_json(custom), custom},
      {core::csv_column_map_to_json(with_memo), with_memo},
      {R"(["Fund","type","Units","price","amount","When","%d.%m.%Y","Ccy",null,null,"Notes"])", with_memo},
      {core::csv_column_map_to_json(reviewed), reviewed},
      {R"(["Fund","type","Units","price","amount","When","%d.%m.%Y","Ccy",null,null,"Notes",true])",
       reviewed},
      {core::csv_column_map_to_json(core::CsvColumnMap{}), core::CsvColumnMap{}},
      {R"({"date_format":"%d.%m.%Y","date":"When","quantity":"Units","ticker":"Fund","kind":"type",)"
       R"("price":"price","amount":"amount","currency":"Ccy","extra":1})",
       custom},
      {ten, custom},
      {R"({"ticker":"Fund","kind":"type","quantity":"Units","price":"price","amount":"amount","date":"When"})",
       std::nullopt, true},
      {R"(["Fund","type","Units","price","amount","When","%d.%m.%Y","Ccy",null])", std::nullopt, true},
      {"not json", std::nullopt, true},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same key, so the read below sees this text and not the previous
    // one.
    ASSERT_TRUE(repo::set_setting(*repo, key, c.stored).ok());
    // A new capture for each case, opened after the write, keeps warnings from earlier cases out
    // of the count.
    log::Capture capture;
    EXPECT_EQ(remembered_column_map(*repo, header), c.expected) << c.stored;
    EXPECT_EQ(capture.count("ignoring an unreadable remembered column map"), c.warns ? 1u : 0u) << c.stored;
  }
  ASSERT_TRUE(
      repo::set_setting(*repo, key,
                        R"({"ticker":"t","kind":"k","quantity":"q","price":"p","amount":"a","date":"d"})")
          .ok());
  log::Capture capture;
  EXPECT_EQ(remembered_column_map(*repo, header), std::nullopt);
  // Stays empty if no matching warning carries an error field, so the comparison at the end fails
  // in that case too.
  std::string error;
  for (const log::Record& r : capture.records())
    for (const auto& [name, value] : r.fields)
      if (r.message == "ignoring an unreadable remembered column map" && name == "error") error = value;
  EXPECT_EQ(error, "missing field `date_format`");
}

}  // namespace
}  // namespace vek::data::import_csv
