#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "data/import_csv/reader.h"
#include "data/import_csv/transactions.h"
#include "data/tests/statement_lines.h"
#include "test_data.h"

namespace vek::data::import_csv {
namespace {

using namespace std::chrono_literals;
using core::dec;
using core::Decimal;
using std::chrono::April;
using std::chrono::January;
using std::chrono::June;

std::string read_statement_fixture(const std::string& name) {
  return testing::test_data("import/csv/" + name);
}

core::ParsedStatement parse(std::string_view text, const ReaderOptions& options = {}) {
  return parse_statement(options, text, "test.csv", std::string(64, '0'));
}

using data::testing::row_lines;

std::vector<std::string> holding_lines(const core::ParsedStatement& s) {
  std::vector<std::string> out;
  for (const core::StatementHolding& h : s.holdings)
    out.push_back(h.symbol + " " + h.quantity.to_string() + " " + h.cost_basis.to_string() + " " + h.account);
  return out;
}

// The summary line the import command prints after reading a file.
std::string summary(const core::ParsedStatement& s, const std::string& file) {
  return "Read " + std::to_string(s.rows.size()) + " transactions and " + std::to_string(s.holdings.size()) +
         " holdings from " + file + " (" + s.layout + " layout) across " + std::to_string(s.accounts.size()) +
         " accounts";
}

// ------------------------------------------------------------------ real and hand-made files

TEST(StatementFiles, EachFixtureReadsAsExpected) {
  struct Case {
    std::string file;
    std::string summary;
    std::vector<std::string> accounts;
    std::vector<std::string> warnings;
    // What the file names for itself: a column titled in dollars or figures written with "$"
    // name US dollars, in the default US dollar base as in any other.
    std::optional<core::Currency> currency = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"schwab-history-two-accounts.csv",
       "Read 4 transactions and 0 holdings from schwab-history-two-accounts.csv (schwab layout) across 2 "
       "accounts",
       {"234", "678"},
       // The account's cash misses the award: the warning says by how much.
       {"row 1: unrecognized transaction type \"Promotional Award\"; its amount $100.00 is not "
        "imported"},
       core::Currency::USD},
      {"schwab-positions-individual.csv",
       "Read 0 transactions and 1 holdings from schwab-positions-individual.csv (schwab layout) across 1 "
       "accounts",
       {"234"},
       {},
       core::Currency::USD},
      {"fidelity-history-buy.csv",
       "Read 1 transactions and 0 holdings from fidelity-history-buy.csv (fidelity layout) across 1 accounts",
       {"MY TACTICAL (taxable) X00000000"},
       {},
       core::Currency::USD},
      {"fidelity-history-cash.csv",
       "Read 2 transactions and 0 holdings from fidelity-history-cash.csv (fidelity layout) across 2 "
       "accounts",
       {"CASH MGMT X0000000B", "CASH MGMT X0000000C"},
       // A card purchase is a buy without a symbol: refused, and the cash it leaves out named.
       {"row 1: buy without a symbol (\"DEBIT CARD PURCHASE\"); its amount -17.00 is not imported"},
       core::Currency::USD},
      {"fidelity-positions-header.csv",
       "Read 0 transactions and 0 holdings from fidelity-positions-header.csv (fidelity layout) across 0 "
       "accounts",
       {},
       {}},
      {"fidelity-history-disclaimer.csv",
       "Read 2 transactions and 0 holdings from fidelity-history-disclaimer.csv (fidelity layout) across 1 "
       "accounts",
       {"Individual Z12345678"},
       {},
       core::Currency::USD},
      {"vanguard-no-symbol-positions.csv",
       "Read 2 transactions and 0 holdings from vanguard-no-symbol-positions.csv (vanguard layout) across 1 "
       "accounts",
       {"12345678"},
       {}},
      {"ibkr-activity.csv",
       "Read 8 transactions and 1 holdings from ibkr-activity.csv (ibkr layout) across 1 accounts",
       {"U1234567"},
       // Rows it does not take are each named: a currency exchange, a section line before
       // its section's header, besides the unreadable date.
       {"row 3: forex trade EUR.USD of 2024-02-13, 09:00:00 (quantity 1000, proceeds -1080 EUR) is not "
        "imported",
        "row 10: unparseable date in Deposits & Withdrawals; its amount 50 is not imported",
        "row 11: Fees line without its section's header line (USD, 2024-03-01, Other Fees, -10) is not "
        "imported"},
       core::Currency::EUR},
      {"cr-line-ends.csv",
       "Read 2 transactions and 0 holdings from cr-line-ends.csv (generic layout) across 1 accounts",
       {"default"},
       {}},
  };
  for (const Case& c : cases) {
    const core::ParsedStatement s =
        parse_statement({}, read_statement_fixture(c.file), c.file, std::string(64, 'a'));
    EXPECT_EQ(summary(s, c.file), c.summary);
    EXPECT_EQ(s.accounts, c.accounts) << c.file;
    EXPECT_EQ(s.warnings, c.warnings) << c.file;
    EXPECT_EQ(s.skipped, c.warnings.size()) << c.file;
    EXPECT_EQ(s.currency, c.currency) << c.file;
    EXPECT_EQ(s.format, "csv");
    EXPECT_EQ(s.source_name, c.file);
  }
}

// Carriage returns alone end lines as line feeds do: the same rows, on the same lines.
TEST(StatementFiles, CarriageReturnLineEndsReadLikeLineFeeds) {
  const std::string cr = read_statement_fixture("cr-line-ends.csv");
  ASSERT_NE(cr.find('\r'), std::string::npos);
  ASSERT_EQ(cr.find('\n'), std::string::npos);
  std::string lf = cr, crlf;
  for (char& c : lf)
    if (c == '\r') c = '\n';
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const core::ParsedStatement s = parse(cr);
  EXPECT_EQ(row_lines(s),
            (std::vector<std::string>{"1 Buy AAPL 10 1855.00 default", "2 Dividend AAPL 0 -2.40 default"}));
  EXPECT_EQ(s.row_lines, (std::map<uint64_t, uint64_t>{{1, 2}, {2, 3}}));
  for (const std::string& other : {lf, crlf}) {
    const core::ParsedStatement o = parse(other);
    EXPECT_EQ(row_lines(o), row_lines(s));
    EXPECT_EQ(o.row_lines, s.row_lines);
  }
  // Blocks still part at a blank line, whichever the line end.
  const core::ParsedStatement two = parse("Symbol,Quantity\rAAA,1\r\rTitle\r\rSymbol,Quantity\rBBB,2\r");
  EXPECT_EQ(holding_lines(two), (std::vector<std::string>{"AAA 1 0 default", "BBB 2 0 default"}));
}

// Spreadsheet exports quote a description of several lines: the row is read whole, with its
// description on one line, and the rows and warnings after it keep their file lines.
TEST(StatementFiles, AQuotedDescriptionOverSeveralLinesIsOneRow) {
  for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
    const std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount" + end +
                             "2024-01-02,Buy,AAPL,Apple,10,185.50,-1855.00" + end +
                             "2024-01-03,Buy,MSFT,\"Microsoft Corp" + end + "bought on margin\",5,370,-1850" +
                             end + "2024-01-04,Sell,AAPL,Apple,x,185,1850" + end;
    const core::ParsedStatement s = parse(text);
    EXPECT_EQ(row_lines(s),
              (std::vector<std::string>{"1 Buy AAPL 10 1855.00 default", "2 Buy MSFT 5 1850 default"}));
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[1].memo, "Microsoft Corp bought on margin");
    EXPECT_EQ(s.row_lines, (std::map<uint64_t, uint64_t>{{1, 2}, {2, 3}, {3, 5}}));
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_TRUE(s.warnings[0].starts_with("row 3: ")) << s.warnings[0];
  }
}

// A header in names Vek does not know is named as the fault, with what it looks for and
// what it finds; the lines under it are not read because of it.
TEST(StatementFiles, AHeaderWithoutATableSaysWhatItLacks) {
  const core::ParsedStatement german = parse(
      "Datum,Aktion,Wertpapier,St\u00fcck,Kurs,Betrag\n2024-01-02,Kauf,AAPL,10,150,1500\n2024-01-03,Kauf,"
      "MSFT,1,16,16\n");
  EXPECT_TRUE(german.rows.empty());
  EXPECT_EQ(german.skipped, 2u);
  EXPECT_EQ(german.warnings,
            (std::vector<std::string>{
                "line 1: no column of this header is one Vek reads: a table of transactions needs a date, an "
                "action or a description, and a quantity or an amount; this one has \"Datum\", \"Aktion\", "
                "\"Wertpapier\", \"St\u00fcck\", \"Kurs\" and \"Betrag\"",
                "line 2: not read, as its header on line 1 names no table Vek reads",
                "line 3: not read, as its header on line 1 names no table Vek reads"}));
}

// A record with more cells than its header (an unquoted comma in a name shifts the cells
// after it) is still read by position, and the statement says which line it was.
TEST(StatementFiles, LongerRecordsThanTheirHeaderAreReadWithAWarning) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> rows;
    std::vector<std::string> holdings;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"activity",
       "Title line\nDate,Action,Symbol,Quantity,Amount,Description\n"
       "2024-01-02,Buy,AAPL,1,-10,Apple\n"
       "2024-01-03,Buy,MSFT,2,-20,Microsoft, Inc.\n",
       {"1 Buy AAPL 1 10 default", "2 Buy MSFT 2 20 default"},
       {},
       {"row 2: line 4 has 7 cells, more than the 6 of its header; read by position"}},
      // The shift moved the quantity: the position cannot be read, and the line is named.
      {"positions",
       "Symbol,Description,Quantity\nAAA,Alpha,1\nBBB,Beta, Inc.,2\n",
       {},
       {"AAA 1 0 default"},
       {"holdings row 2: line 3 has 4 cells, more than the 3 of its header; read by position"}},
      {"positions read by position",
       "Symbol,Quantity,Description\nAAA,1,Alpha\nBBB,2,Beta, Inc.\n",
       {},
       {"AAA 1 0 default", "BBB 2 0 default"},
       {"holdings row 2: line 3 has 4 cells, more than the 3 of its header; read by position"}},
      {"interactive brokers",
       "Trades,Header,DataDiscriminator,Asset Category,Currency,Symbol,Date/Time,Quantity,T. Price,Proceeds,"
       "Comm/Fee\n"
       "Trades,Data,Order,Stocks,USD,AAPL,2024-01-10,5,100,-500,-1,extra\n",
       {"1 Buy AAPL 5 501 default"},
       {},
       {"row 1: line 2 has 10 cells, more than the 9 of its header; read by position"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ParsedStatement s = parse(c.text);
    EXPECT_EQ(row_lines(s), c.rows);
    EXPECT_EQ(holding_lines(s), c.holdings);
    EXPECT_EQ(s.warnings, c.warnings);
  }
}

TEST(StatementFiles, SchwabHistoryRows) {
  const core::ParsedStatement s = parse(read_statement_fixture("schwab-history-two-accounts.csv"));
  EXPECT_EQ(row_lines(s),
            (std::vector<std::string>{"2 Buy SCHB 961 100975.73 234", "3 Transfer CASH 0 -101000.00 234",
                                      "4 Sell VOO -10 -1370.12 678", "5 Interest CASH 0 -0.55 678"}));
  ASSERT_EQ(s.rows.size(), 4u);
  EXPECT_EQ(s.rows[3].trade_date, 2021y / June / 16d);  // "06/16/2021 as of 07/15/2021"
  EXPECT_EQ(s.row_lines, (std::map<uint64_t, uint64_t>{{1, 3}, {2, 4}, {3, 5}, {4, 10}, {5, 11}}));
  ASSERT_TRUE(s.header);
  EXPECT_EQ(s.header->columns.front(), "Date");
  ASSERT_EQ(s.securities.size(), 3u);
  EXPECT_EQ(s.securities[1].symbol, "SCHB");
  EXPECT_EQ(s.securities[1].name, "SCHWAB US BROAD MARKET ETF");
}

TEST(StatementFiles, PositionsGetOneAsOfAndCostBasis) {
  const core::ParsedStatement s = parse(read_statement_fixture("schwab-positions-individual.csv"));
  EXPECT_EQ(holding_lines(s), std::vector<std::string>{"SCHB 500 22951.97 234"});
  // The cash line is the account's cash balance.
  ASSERT_EQ(s.account_details.size(), 1u);
  EXPECT_EQ(s.account_details[0].key, "234");
  EXPECT_EQ(s.account_details[0].cash.value().to_string(), "650.37");
  ASSERT_EQ(s.holdings.size(), 1u);
  EXPECT_EQ(s.holdings[0].price.value().to_string(), "48.08");
  EXPECT_EQ(s.holdings[0].market_value.value().to_string(), "24040.00");
}

// Each broker writes its cash its own way (a "Cash & Cash Investments" line, a money-market
// core position with no quantity, a CASH line), some with a delimiter ending every line:
// the cash is the account's, every position is read and nothing counts as skipped.
TEST(StatementFiles, PositionsCashLinesOfEachBrokerWithAndWithoutTrailingDelimiters) {
  struct Case {
    std::string file;
    std::string account;
    std::string cash;
    std::vector<std::string> holdings;
  };
  const std::vector<Case> cases = {
      {"schwab-positions-individual.csv", "234", "650.37", {"SCHB 500 22951.97 234"}},
      {"fidelity-positions-core.csv",
       "Z12345678",
       "650.37",
       {"AAPL 50 7500.00 Z12345678", "MSFT 15 4500.00 Z12345678"}},
      {"etrade-positions-cash.csv", "default", "650.37", {"AAPL 50 0 default", "MSFT 15 0 default"}},
  };
  // Every line that holds something with a delimiter at its end, or none.
  const auto with_trailing = [](const std::string& text, bool trailing) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const bool cr = !line.empty() && line.back() == '\r';
      if (cr) line.pop_back();
      if (trailing && !line.empty() && !line.ends_with(',')) line += ',';
      if (!trailing && line.ends_with(',')) line.pop_back();
      out += line + (cr ? "\r\n" : "\n");
    }
    return out;
  };
  for (const Case& c : cases) {
    for (const bool trailing : {false, true}) {
      SCOPED_TRACE(c.file + (trailing ? " with" : " without") + " trailing delimiters");
      const core::ParsedStatement s = parse(with_trailing(read_statement_fixture(c.file), trailing));
      EXPECT_EQ(holding_lines(s), c.holdings);
      ASSERT_EQ(s.account_details.size(), 1u);
      EXPECT_EQ(s.account_details[0].key, c.account);
      EXPECT_EQ(s.account_details[0].cash.value_or(Decimal()).to_string(), c.cash);
      EXPECT_EQ(s.skipped, 0u);
      EXPECT_EQ(s.warnings, std::vector<std::string>{});
    }
  }
}

// A positions export says the day its positions hold: in its title ("as of"), or in a line
// of when it was made or downloaded. They are dated at the end of that day, not the day the
// file is read; a file that names no day is dated now.
TEST(StatementFiles, PositionsHoldAsOfTheDayTheExportNames) {
  const std::string table = "Symbol,Quantity,Value\nAAPL,5,950\n";
  const std::string today = core::format_date(core::utc_date(core::now_utc()));
  struct Case {
    std::string name;
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"a title with the time before the day", read_statement_fixture("schwab-positions-individual.csv"),
       "2023-04-23T23:59:59"},
      {"the day it was downloaded", read_statement_fixture("fidelity-positions-core.csv"),
       "2024-06-28T23:59:59"},
      {"the day it was generated, the month in words", read_statement_fixture("etrade-positions-cash.csv"),
       "2024-06-28T23:59:59"},
      {"a title line of one cell", "Positions as of 03/15/2024\n\n" + table, "2024-03-15T23:59:59"},
      {"a day to come", "Positions as of 03/15/2999\n\n" + table, today},
      {"no day named", table, today},
      {"a row's cell is no title", "Symbol,Quantity,Value,Note\nAAPL,5,950,as of 01/02/2020\n", today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ParsedStatement s = parse(c.text);
    ASSERT_FALSE(s.holdings.empty());
    for (const core::StatementHolding& h : s.holdings)
      EXPECT_EQ(core::format_local_datetime(h.as_of).substr(0, c.want.size()), c.want) << h.symbol;
  }
}

// A position line that is neither a position nor cash is said, and a cash value that does
// not read is the account's warning, not a zero.
TEST(StatementFiles, PositionsLinesThatAreNeitherRowNorCash) {
  const core::ParsedStatement s = parse(
      "Account Number,Symbol,Description,Quantity,Current Value\n"
      "Z1,SPAXX**,HELD IN MONEY MARKET,,$6S0.37\n"
      "Z1,XYZ,SOME FUND,,$100.00\n"
      "Z1,ABC,OTHER FUND,n/a5,$100.00\n"
      "Z1,Pending Activity,,,-$10.00\n"
      "Z1,VMFXX,FEDERAL MONEY MARKET,1200,$1200.00\n");
  EXPECT_EQ(holding_lines(s), std::vector<std::string>{"VMFXX 1200 0 Z1"});
  ASSERT_EQ(s.account_details.size(), 1u);
  EXPECT_EQ(s.account_details[0].cash, std::nullopt);
  EXPECT_EQ(s.account_details[0].unreadable_figures,
            std::vector<std::string>{
                "Cash balance unreadable: \"$6S0.37\" \u2014 the account's cash is not changed"});
  EXPECT_EQ(s.warnings,
            (std::vector<std::string>{"holdings row 2: XYZ has no quantity",
                                      "holdings row 3: ABC has an unreadable quantity \"n/a5\""}));
  EXPECT_EQ(s.skipped, 2u);
}

// A file that names no currency is in the base currency, unless it writes its figures with
// a dollar sign and the base currency is no dollar: then its positions and rows are in US
// dollars, not the base currency at the same figures.
TEST(StatementFiles, FiguresWrittenInDollarsAreDollarsWhateverTheBaseCurrency) {
  struct Case {
    const char* label;
    std::string text;
    core::Currency base;
    core::Currency read;
  };
  const std::string trades_in_dollars =
      "Date,Action,Symbol,Quantity,Price,Amount\n"
      "2024-01-02,Buy,AAPL,1,$100.00,-$100.00\n";
  const std::vector<Case> cases = {
      {"a column titled in dollars", read_statement_fixture("etrade-positions-cash.csv"), core::Currency::EUR,
       core::Currency::USD},
      {"figures with a dollar sign", read_statement_fixture("schwab-positions-individual.csv"),
       core::Currency::GBP, core::Currency::USD},
      {"trades with a dollar sign", trades_in_dollars, core::Currency::EUR, core::Currency::USD},
      {"trades with a dollar sign in a dollar base", trades_in_dollars, core::Currency::USD,
       core::Currency::USD},
      {"figures with a dollar sign in a dollar base",
       read_statement_fixture("schwab-positions-individual.csv"), core::Currency::USD, core::Currency::USD},
      {"a dollar base currency keeps its own", trades_in_dollars, core::Currency::CAD, core::Currency::CAD},
      {"no sign at all", "Date,Action,Symbol,Quantity,Price,Amount\n2024-01-02,Buy,AAPL,1,100,-100\n",
       core::Currency::EUR, core::Currency::EUR},
      {"no sign at all in a dollar base",
       "Date,Action,Symbol,Quantity,Price,Amount\n2024-01-02,Buy,AAPL,1,100,-100\n", core::Currency::USD,
       core::Currency::USD},
      {"a sign only in a description",
       "Date,Action,Symbol,Description,Quantity,Amount\n2024-01-02,Buy,USDF,US $ FUND,1,-100\n",
       core::Currency::EUR, core::Currency::EUR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ReaderOptions options;
    options.default_currency = c.base;
    const core::ParsedStatement s = parse(c.text, options);
    ASSERT_FALSE(s.rows.empty() && s.holdings.empty());
    for (const core::StatementRow& r : s.rows) EXPECT_EQ(r.currency, c.read) << r.symbol;
    for (const core::StatementHolding& h : s.holdings) EXPECT_EQ(h.currency, c.read) << h.symbol;
    // The statement names the US dollars it read from the signs, whatever the base currency;
    // a base currency filling in it does not, nor another dollar the signs are read as.
    const bool signs = c.text.find('$') != std::string::npos;
    EXPECT_EQ(s.currency, signs && c.read == core::Currency::USD ? std::optional(c.read) : std::nullopt);
  }
  // A currency the file names stays whatever the signs say.
  ReaderOptions euro;
  euro.default_currency = core::Currency::EUR;
  const core::ParsedStatement named =
      parse("Date,Action,Symbol,Quantity,Amount,Currency\n2024-01-02,Buy,SAP,1,$100.00,EUR\n", euro);
  ASSERT_EQ(named.rows.size(), 1u);
  EXPECT_EQ(named.rows[0].currency, core::Currency::EUR);
}

// Rows of a file that names no account go to one named after the file, and the statement
// says which key that is, so the review can tell the person.
TEST(StatementFiles, AnAccountTheFileDoesNotNameIsNamedAfterTheFile) {
  EXPECT_EQ(unnamed_account_key("positions.csv"), "positions");
  EXPECT_EQ(unnamed_account_key("my.export.csv"), "my.export");
  EXPECT_EQ(unnamed_account_key("NOEXT"), "NOEXT");
  EXPECT_EQ(unnamed_account_key(".csv"), "default");
  ReaderOptions options;
  options.default_account = unnamed_account_key("trades.csv");
  const core::ParsedStatement unnamed =
      parse("Date,Action,Symbol,Quantity,Amount\n2024-01-02,Buy,AAPL,1,-100\n", options);
  EXPECT_EQ(unnamed.accounts, std::vector<std::string>{"trades"});
  EXPECT_EQ(unnamed.unnamed_account, std::optional<std::string>("trades"));
  const core::ParsedStatement named =
      parse("Account,Date,Action,Symbol,Quantity,Amount\nIRA-1,2024-01-02,Buy,AAPL,1,-100\n", options);
  EXPECT_EQ(named.unnamed_account, std::nullopt);
}

TEST(StatementFiles, InteractiveBrokersRowsAndPositions) {
  const core::ParsedStatement s = parse(read_statement_fixture("ibkr-activity.csv"));
  EXPECT_EQ(row_lines(s), (std::vector<std::string>{
                              "1 Buy AAPL 5 501 U1234567",
                              "2 Sell MSFT -10 -1499 U1234567",
                              "4 Buy SAP 3 511.25 U1234567",
                              "5 Dividend AAPL 0 -1.20 U1234567",
                              "6 Fee AAPL 0 0.18 U1234567",
                              "7 Fee CASH 0 3.10 U1234567",
                              "8 Interest CASH 0 -0.42 U1234567",
                              "9 Transfer CASH 0 -10000 U1234567",
                          }));
  ASSERT_EQ(s.rows.size(), 8u);
  EXPECT_EQ(s.rows[0].trade_date, 2024y / January / 10d);
  EXPECT_EQ(s.rows[2].currency, core::Currency::EUR);
  EXPECT_EQ(s.rows[6].currency, core::Currency::EUR);
  EXPECT_EQ(s.row_lines.at(1), 5u);
  EXPECT_EQ(s.row_lines.at(3), 8u);  // the forex trade's warning points at its line
  EXPECT_EQ(s.row_lines.at(4), 9u);
  EXPECT_EQ(s.row_lines.at(11), 25u);  // so does the header-less fees line's
  EXPECT_EQ(holding_lines(s), std::vector<std::string>{"AAPL 5 501 U1234567"});
  // The position stands as the statement's period closes, at the statement's close price.
  ASSERT_EQ(s.holdings.size(), 1u);
  EXPECT_EQ(core::format_local_datetime(s.holdings[0].as_of).substr(0, 19), "2024-03-31T23:59:59");
  EXPECT_EQ(s.holdings[0].price, std::optional(dec("190")));
  EXPECT_EQ(s.holdings[0].market_value, std::optional(dec("950")));
  EXPECT_EQ(s.holdings[0].currency, core::Currency::USD);
  ASSERT_TRUE(s.header);
  EXPECT_EQ(s.header->columns.front(), "datadiscriminator");
  EXPECT_EQ(s.header->fields[4], "date");
  EXPECT_EQ(s.header->fields[6], "price");
}

// Cash in each currency the account holds is kept: the base currency's is the account's
// cash, every other currency's a cash position in that currency, dated as the positions.
TEST(StatementFiles, CashInEveryCurrencyAnAccountHolds) {
  const auto cash_lines = [](const core::ParsedStatement& s) {
    std::vector<std::string> out;
    for (const core::StatementAccount& a : s.account_details)
      if (a.cash)
        out.push_back(a.key + " " + a.cash->to_string() + " " + std::string(core::code(a.cash_currency)));
    for (const core::StatementHolding& h : s.holdings)
      if (h.symbol == "CASH")
        out.push_back(h.account + " CASH " + h.quantity.to_string() + " " + h.cost_basis.to_string() + " " +
                      std::string(core::code(h.currency)) + " " +
                      core::format_local_datetime(h.as_of).substr(0, 10));
    return out;
  };
  ReaderOptions eur;
  eur.default_currency = core::Currency::EUR;
  struct Case {
    std::string name;
    std::string text;
    ReaderOptions options;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"an activity statement's cash report",
       read_statement_fixture("ibkr-activity-two-currencies.csv"),
       {},
       {"U7654321 1234.56 EUR", "U7654321 CASH 8488.91 8488.91 USD 2024-06-28"}},
      {"a positions export with a cash line per currency",
       "Account,Symbol,Quantity,Currency,Value\nA1,SAP,10,EUR,1800\nA1,CASH,,EUR,250.10\n"
       "A1,CASH,,USD,99.95\nA1,CASH,,USD,0.05\nA1,CASH,,JPY,-1200\n",
       eur,
       {"A1 250.10 EUR", "A1 CASH -1200 -1200 JPY", "A1 CASH 100.00 100.00 USD"}},
      {"one currency alone stays the account's, whichever it is",
       "Account,Symbol,Quantity,Currency,Value\nA1,SAP,10,EUR,1800\nA1,CASH,,USD,99.95\n",
       eur,
       {"A1 99.95 USD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ParsedStatement s = parse(c.text, c.options);
    std::vector<std::string> got = cash_lines(s);
    if (got.size() > 1) std::sort(got.begin() + 1, got.end());
    // Dates of a file without rows are the day it is read: checked on the dated case only.
    if (c.name != "an activity statement's cash report")
      for (std::string& line : got)
        if (line.find(" CASH ") != std::string::npos) line.resize(line.rfind(' '));
    EXPECT_EQ(got, c.want);
  }
}

// ------------------------------------------------------------------ blocks and headers

TEST(StatementBlocks, HeadersAccountLinesAndContinuations) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> rows;
    std::vector<std::string> holdings;
  };
  const std::vector<Case> cases = {
      {"one block, header first",
       "Date,Action,Symbol,Quantity,Amount\n2024-01-02,Buy,AAPL,1,-100\n",
       {"1 Buy AAPL 1 100 default"},
       {}},
      {"account line before the table",
       "Title\nMore\nEven more\nPositions for account Brokerage XXXX-1234 as of 01:02 PM ET, 01/02/2024\n\n"
       "Symbol,Quantity\nAAPL,3\n",
       {},
       {"AAPL 3 0 XXXX1234"}},
      {"account line with a name in parentheses",
       "Account: 12345678 (Joint)\nSymbol,Quantity\nAAPL,3\n",
       {},
       {"AAPL 3 0 12345678"}},
      {"account words with too few digits",
       "Account AB12 of ours\nSymbol,Quantity\nAAPL,3\n",
       {},
       {"AAPL 3 0 default"}},
      {"header on the seventh line is not found", "a\nb\nc\nd\ne\nf\nSymbol,Quantity\nAAPL,3\n", {}, {}},
      {"holdings continued after one blank line",
       "Symbol,Quantity,Cost Basis\nAAPL,3,300\n\nMSFT,2,200\n",
       {},
       {"AAPL 3 300 default", "MSFT 2 200 default"}},
      {"continuation with one cell fewer",
       "Symbol,Quantity,Cost Basis\nAAPL,3,300\n\nMSFT,2\n",
       {},
       {"AAPL 3 300 default", "MSFT 2 0 default"}},
      {"a one-word block ends the table",
       "Symbol,Quantity,Cost Basis\nAAPL,3,300\n\nDisclaimer\n\nMSFT,2,200\n",
       {},
       {"AAPL 3 300 default"}},
      {"transactions continue with numbering",
       "Date,Action,Symbol,Quantity,Amount\n2024-01-02,Buy,AAPL,1,-100\n\n2024-01-03,Sell,AAPL,1,110\n",
       {"1 Buy AAPL 1 100 default", "2 Sell AAPL -1 -110 default"},
       {}},
  };
  for (const Case& c : cases) {
    const core::ParsedStatement s = parse(c.text);
    EXPECT_EQ(row_lines(s), c.rows) << c.name;
    EXPECT_EQ(holding_lines(s), c.holdings) << c.name;
  }
}

// An activity statement's positions are dated by the statement itself: the last day of its
// period, else the day it was made, never later than now; and priced as it prices them.
TEST(StatementFiles, InteractiveBrokersPositionsTakeTheStatementsDateAndPrices) {
  const std::string positions =
      "Open Positions,Header,DataDiscriminator,Asset Category,Currency,Symbol,Quantity,Mult,Cost Price,"
      "Cost Basis,Close Price,Value,Unrealized P/L,Code\n"
      "Open Positions,Data,Summary,Stocks,EUR,SAP,3,1,170.4166,511.25,182.5,547.5,36.25,\n"
      "Open Positions,Data,Summary,Equity and Index Options,USD,AAPL 240621C00200000,-1,100,2.1,-210,"
      "1.85,-185,25,\n"
      "Open Positions,Data,Summary,Stocks,USD,MSFT,2,1,300,600,,,,\n";
  const std::string fields = "Statement,Header,Field Name,Field Value\n";
  struct Case {
    std::string name;
    std::string statement;
    std::string as_of;  // empty: now
  };
  const std::vector<Case> cases = {
      {"a period of months ends on its second date",
       "Statement,Data,Period,\"January 1, 2024 - March 31, 2024\"\n"
       "Statement,Data,WhenGenerated,\"2024-04-02, 05:26:16 EDT\"\n",
       "2024-03-31T23:59:59"},
      {"a one-day statement", "Statement,Data,Period,\"June 28, 2024\"\n", "2024-06-28T23:59:59"},
      {"no period: the day it was made", "Statement,Data,WhenGenerated,\"2024-04-02, 05:26:16 EDT\"\n",
       "2024-04-02T23:59:59"},
      {"a period that does not read gives way to the day it was made",
       "Statement,Data,Period,Year to date\nStatement,Data,WhenGenerated,2024-04-02\n",
       "2024-04-02T23:59:59"},
      {"neither", "", ""},
      {"a period ending ahead of the clock", "Statement,Data,Period,\"January 1, 2999 - March 31, 2999\"\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = core::now_utc();
    const core::ParsedStatement s = parse(fields + c.statement + positions);
    const auto after = core::now_utc();
    ASSERT_EQ(s.holdings.size(), 3u);
    for (const core::StatementHolding& h : s.holdings) {
      if (!c.as_of.empty()) {
        EXPECT_EQ(core::format_local_datetime(h.as_of).substr(0, 19), c.as_of) << h.symbol;
        continue;
      }
      const core::Instant at(h.as_of.time_since_epoch());
      EXPECT_TRUE(at >= before && at <= after) << h.symbol;
    }
  }
  const core::ParsedStatement s = parse(fields + positions);
  ASSERT_EQ(s.holdings.size(), 3u);
  struct Want {
    std::string symbol;
    core::Currency currency;
    Decimal quantity, cost;
    std::optional<Decimal> price, value;
  };
  // A contract's price is its value per unit held, so that the units times the price give
  // the value the statement states.
  const std::vector<Want> want = {
      {"SAP", core::Currency::EUR, dec("3"), dec("511.25"), dec("182.5"), dec("547.5")},
      {"AAPL 240621C00200000", core::Currency::USD, dec("-1"), dec("210"), dec("185"), dec("-185")},
      {"MSFT", core::Currency::USD, dec("2"), dec("600"), std::nullopt, std::nullopt},
  };
  for (size_t i = 0; i < want.size(); ++i) {
    const core::StatementHolding& h = s.holdings[i];
    EXPECT_EQ(h.symbol, want[i].symbol);
    EXPECT_EQ(h.currency, want[i].currency) << h.symbol;
    EXPECT_EQ(h.quantity, want[i].quantity) << h.symbol;
    EXPECT_EQ(h.cost_basis, want[i].cost) << h.symbol;
    EXPECT_EQ(h.price, want[i].price) << h.symbol;
    EXPECT_EQ(h.market_value, want[i].value) << h.symbol;
  }
}

TEST(StatementBlocks, InteractiveBrokersOnlyWithinTheFirstFortyLines) {
  const std::string trades =
      "Trades,Header,DataDiscriminator,Symbol,Date/Time,Quantity,Proceeds\n"
      "Trades,Data,Order,AAPL,2024-01-10,1,-100\n";
  EXPECT_EQ(parse(std::string(39, '\n') + trades).layout, "ibkr");
  EXPECT_EQ(parse(std::string(40, '\n') + trades).layout, "generic");
}

TEST(StatementBlocks, AsOfIsTheEndOfTheLatestTradeDayButNeverLater) {
  const std::string table = "Symbol,Quantity\nAAPL,3\n\nDate,Action,Symbol,Quantity,Amount\n";
  const core::ParsedStatement past = parse(table + "2024-01-02,Buy,AAPL,3,-300\n");
  ASSERT_EQ(past.holdings.size(), 1u);
  EXPECT_EQ(core::format_local_datetime(past.holdings[0].as_of).substr(0, 19), "2024-01-02T23:59:59");
  // Positions without cost take it from the buys of the same file.
  EXPECT_EQ(past.holdings[0].cost_basis, dec("300"));

  const auto before = core::now_utc();
  const core::ParsedStatement future = parse(table + "2999-01-02,Buy,AAPL,3,-300\n");
  ASSERT_EQ(future.holdings.size(), 1u);
  EXPECT_GE(future.holdings[0].as_of.time_since_epoch(), before.time_since_epoch());
  EXPECT_LE(future.holdings[0].as_of.time_since_epoch(), core::now_utc().time_since_epoch());
}

// ------------------------------------------------------------------ holdings rows

TEST(HoldingsRows, WhatIsKeptDroppedOrWarned) {
  const std::string text =
      "Symbol,Description,Quantity,Cost Basis,Currency\n"
      "SPAXX**,Fidelity Government Money Market,100,100,USD\n"
      "Pending Activity,,,,\n"
      "XYZW1,MONEY MARKET FUND,5,5,\n"
      "BRK B,Berkshire Hathaway,2,600,\n"
      "ZERO,Nothing,0,1,\n"
      "EMPTY,Nothing,,1,\n"
      "DASH,Nothing,--,1,\n"
      "NEG,Negative basis,1,\"(1,234.00)\",XYZ\n"
      ",,,,\n"
      "\"open,1\n";
  ReaderOptions options;
  options.default_currency = core::Currency::EUR;
  const core::ParsedStatement s = parse(text, options);
  EXPECT_EQ(holding_lines(s), (std::vector<std::string>{"SPAXX 100 100 default", "XYZW1 5 5 default",
                                                        "NEG 1 1234.00 default"}));
  EXPECT_EQ(s.holdings[0].currency, core::Currency::USD);
  EXPECT_EQ(s.holdings[2].currency, core::Currency::EUR);  // XYZ is no currency: no warning
  ASSERT_EQ(s.warnings.size(), 4u) << ::testing::PrintToString(s.warnings);
  EXPECT_EQ(s.warnings[0], "holdings row 4: \"BRK B\" is not a symbol");
  // A position without a readable quantity is named, not dropped in silence.
  EXPECT_EQ(s.warnings[1], "holdings row 6: EMPTY has no quantity");
  EXPECT_EQ(s.warnings[2], "holdings row 7: DASH has no quantity") << "a dash states none";
  EXPECT_TRUE(s.warnings[3].starts_with("holdings row 10: malformed line (")) << s.warnings[3];
}

TEST(HoldingsRows, TwoTablesNumberFromOne) {
  const core::ParsedStatement s =
      parse("Symbol,Quantity\nBAD ONE,1\n\nTitle line\n\nSymbol,Quantity\nBAD TWO,1\n");
  EXPECT_EQ(s.warnings, (std::vector<std::string>{"holdings row 1: \"BAD ONE\" is not a symbol",
                                                  "holdings row 1: \"BAD TWO\" is not a symbol"}));
}

// ------------------------------------------------------------------ transaction rows

TEST(TransactionRows, KindsSymbolsAmountsAndWarnings) {
  const std::string text =
      "Date,Action,Symbol,Description,Quantity,Price,Fees & Comm,Amount\n"
      "01/02/2024,Reinvest Dividend,,TOTAL STOCK MKT IDX (VTI),,,,$12.34\n"
      "01/03/2024,Bank Interest,,,,,,$0.55\n"
      "01/04/2024,Buy,AAPL,,10,150,,\n"
      "01/05/2024,Buy,AAPL,,10,,,\n"
      "01/06/2024,Sell,AAPL,,,150,,1500\n"
      "01/07/2024,Sell,,,5,150,,750\n"
      "Date,Action,Symbol,Description,Quantity,Price,Fees & Comm,Amount\n"
      "01/08/2024,Frobnicate,XYZ,,1,1,,1\n"
      "01/09/2024,,XYZ,Mystery text,1,1,,1\n"
      "not a date,Buy,AAPL,,1,1,,-1\n"
      "01/10/2024,Cash Dividend,MSFT,,,,,\n"
      "01/11/2024,Journal,,,,,,\n"
      "01/12/2024,Sell,,,5,150,,$0.00\n"
      "Transactions Total,,,,,,,$524.82\n";
  const core::ParsedStatement s = parse(text);
  EXPECT_EQ(row_lines(s),
            (std::vector<std::string>{"1 Dividend VTI 0 -12.34 default", "2 Interest CASH 0 -0.55 default",
                                      "3 Buy AAPL 10 1500 default"}));
  EXPECT_EQ(s.warnings,
            (std::vector<std::string>{
                "row 4: buy without an amount (\"\")",
                "row 5: sell of AAPL without a share count (\"\"); its amount 1500 is not imported",
                "row 6: sell without a symbol (\"Sell\"); its amount 750 is not imported",
                "row 7: unrecognized transaction type \"Frobnicate\"; its amount 1 is not imported",
                "row 8: unrecognized transaction type \"Mystery text\"; its amount 1 is not imported",
                "row 9: unparseable date \"not a date\"; its amount -1 is not imported",
                "row 10: dividend without an amount (\"\")", "row 11: transfer without an amount (\"\")",
                "row 12: sell without a symbol (\"Sell\")",  // a zero amount moves no cash
            }));
  ASSERT_GE(s.rows.size(), 1u);
  EXPECT_EQ(s.securities.back().symbol, "VTI");
}

// A number cell that does not read refuses its row, with its line; only an empty or
// placeholder amount is computed from the quantity and price.
TEST(TransactionRows, AnUnreadableNumberRefusesItsRow) {
  const std::string text =
      "Date,Action,Symbol,Quantity,Price,Amount\n"
      "01/02/2024,Buy,MSFT,10,16.00,16x0.O0\n"
      "01/03/2024,Buy,MSFT,1O,16.00,160.00\n"
      "01/04/2024,Buy,MSFT,10,l6.00,160.00\n"
      "01/05/2024,Buy,MSFT,10,16.00,\n"
      "01/06/2024,Buy,MSFT,10,16.00,--\n"
      // A space joins no digits: "1 5" is refused as the window's amount fields refuse it,
      // never read as 15; one that groups thousands reads.
      "01/07/2024,Buy,IBM,1 5,160.00,160.00\n"
      "01/08/2024,Buy,IBM,1,160.00,\"1 600.00\"\n"
      "01/09/2024,Buy,IBM,1,160.0 0,160.00\n"
      "01/10/2024,Buy,IBM,10,16.00,\"1 60.00\"\n";
  const core::ParsedStatement s = parse(text);
  EXPECT_EQ(row_lines(s),
            (std::vector<std::string>{"4 Buy MSFT 10 160.00 default", "5 Buy MSFT 10 160.00 default",
                                      "7 Buy IBM 1 1600.00 default"}));
  const std::string space = ": a space only groups three digits of the whole part (1 500 000)";
  const std::string left_out = "; its amount 160.00 is not imported";
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "row 1: unreadable amount \"16x0.O0\" (line 2)",
                            "row 2: unreadable quantity \"1O\" (line 3)" + left_out,
                            "row 3: unreadable price \"l6.00\" (line 4)" + left_out,
                            "row 6: unreadable quantity \"1 5\" (line 7)" + space + left_out,
                            "row 8: unreadable price \"160.0 0\" (line 9)" + space + left_out,
                            "row 9: unreadable amount \"1 60.00\" (line 10)" + space,
                        }));
  EXPECT_EQ(s.skipped, 6u);
}

// A refusal quotes the cell as the file holds it: a character that does not show is written
// as its code, never left out so that another number seems refused.
TEST(TransactionRows, ARefusalShowsWhatDoesNotShowByItsCode) {
  const std::string text =
      "Date,Action,Symbol,Quantity,Price,Amount\n"
      "01/02/2024,Buy,MSFT,1\a0,16.00,160.00\n"
      "01/03/2024,Buy,MSFT,10,1\u200B6.00,160.00\n"
      "01/04/2024\u202E,Buy,MSFT,10,16.00,160.00\n";
  const core::ParsedStatement s = parse(text);
  ASSERT_EQ(s.warnings.size(), 3u);
  EXPECT_EQ(s.warnings[0],
            "row 1: unreadable quantity \"1<U+0007>0\" (line 2); its amount 160.00 is not imported");
  EXPECT_TRUE(s.warnings[1].starts_with("row 2: unreadable price \"1<U+200B>6.00\" (line 3)"))
      << s.warnings[1];
  EXPECT_EQ(s.warnings[2],
            "row 3: unparseable date \"01/04/2024<U+202E>\"; its amount 160.00 is not imported");
}

// Columns the review leaves at "Ignore" are read for nothing: a memo column names no
// security, and a column the map does not name is not found by its header either.
TEST(TransactionRows, ColumnsAReviewedMapIgnoresAreNotRead) {
  const std::string text =
      "When,What,Ticker,Qty,Cost,Total,Memo,Trade Date\n"
      "2024-01-02,Buy,MSFT,10,16,160,Bought Microsoft,2023-12-29\n";
  ReaderOptions reviewed;
  reviewed.column_map.date = "When";
  reviewed.column_map.kind = "What";
  reviewed.column_map.quantity = "Qty";
  reviewed.column_map.price = "Cost";
  reviewed.column_map.amount = "Total";
  const core::ParsedStatement s = parse(text, reviewed);
  EXPECT_EQ(row_lines(s), (std::vector<std::string>{"1 Buy MSFT 10 160 default"}));
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(core::format_date(s.rows[0].trade_date), "2024-01-02");
  ASSERT_EQ(s.securities.size(), 1u);
  EXPECT_EQ(s.securities[0].name, std::nullopt);  // no name taken from the memo
  EXPECT_EQ(s.rows[0].memo, "");

  // Pointed at the memo, the column reads as it does without a reviewed map.
  reviewed.column_map.memo = "Memo";
  const core::ParsedStatement with_memo = parse(text, reviewed);
  ASSERT_EQ(with_memo.rows.size(), 1u);
  EXPECT_EQ(with_memo.rows[0].memo, "Bought Microsoft");
  ASSERT_EQ(with_memo.securities.size(), 1u);
  EXPECT_EQ(with_memo.securities[0].name, "Bought Microsoft");

  // Without a reviewed map the memo still describes the security.
  const core::ParsedStatement detected = parse(
      "Date,Action,Symbol,Quantity,Price,Amount,Memo\n2024-01-02,Buy,MSFT,10,16,160,Bought Microsoft\n");
  ASSERT_EQ(detected.securities.size(), 1u);
  EXPECT_EQ(detected.securities[0].name, "Bought Microsoft");
}

TEST(TransactionRows, DayFirstIsDecidedOncePerTable) {
  struct Case {
    std::vector<std::string> dates;
    core::CsvColumnMap map;
    std::string format;
  };
  core::CsvColumnMap dotted;
  dotted.date_format = "%d.%m.%Y";
  const std::vector<Case> cases = {
      {{"03/04/2024", "13/04/2024"}, {}, "%d/%m/%Y"},
      {{"03/04/2024", "04/13/2024"}, {}, "%Y-%m-%d"},
      // A year first counts as a first part of 13 or more; such dates still read by the
      // fixed formats once the preferred one fails on them.
      {{"2024/01/31", "04/13/2024"}, {}, "%d/%m/%Y"},
      {{"x", "1/2", "13/1/2024"}, {}, "%d/%m/%Y"},
      {{"31.01.2024"}, dotted, "%d.%m.%Y"},
      {{}, {}, "%Y-%m-%d"},
  };
  for (const Case& c : cases) EXPECT_EQ(preferred_date_format(c.map, c.dates), c.format) << c.dates.size();

  const core::ParsedStatement day_first =
      parse("Date,Action,Symbol,Quantity,Amount\n03/04/2024,Buy,A,1,1\n13/04/2024,Buy,A,1,1\n");
  ASSERT_EQ(day_first.rows.size(), 2u);
  EXPECT_EQ(day_first.rows[0].trade_date, 2024y / April / 3d);
  ReaderOptions options;
  options.column_map = dotted;
  const core::ParsedStatement dots =
      parse("Date,Action,Symbol,Quantity,Amount\n31.01.2024,Buy,A,1,1\n", options);
  ASSERT_EQ(dots.rows.size(), 1u);
  EXPECT_EQ(dots.rows[0].trade_date, 2024y / January / 31d);
}

TEST(TransactionRows, ManyBadRowsKeepTwentyFiveWarnings) {
  std::string text = "Date,Action,Symbol,Quantity,Amount\n";
  for (int i = 0; i < 30; ++i) text += "2024-01-02,Frobnicate,A,1,1\n";
  const core::ParsedStatement s = parse(text);
  EXPECT_EQ(s.skipped, 30u);
  ASSERT_EQ(s.warnings.size(), 25u);
  EXPECT_TRUE(s.warnings.back().starts_with("row 25:")) << s.warnings.back();
}

// ------------------------------------------------------------------ Interactive Brokers

TEST(InteractiveBrokers, HeadersSectionsAndDefaults) {
  ReaderOptions options;
  options.default_currency = core::Currency::GBP;
  const std::string text =
      "Open Positions,Header,DataDiscriminator,Symbol,Quantity,Cost Basis\n"
      "Open Positions,Data,Summary,VOD,100,-80\n"
      "Trades,Header,DataDiscriminator,Symbol,Date/Time,Quantity,Proceeds,Comm/Fee\n"
      "Trades,Data,Order,VOD,2024-01-10,100,-80,0\n"
      "Trades,Data,Order,,2024-01-11,1,-1,0\n"
      "Trades,Data,Order,VOD,someday,1,-1,0\n"
      "Dividends,Data,GBP,2024-02-01,VOD(GB00BH4HKS39) Cash Dividend,4\n"
      "Dividends,Header,Currency,Date,Description,Amount\n"
      "Dividends,Data,GBP,2024-02-01,Odd description,4\n"
      "Trades,Header,DataDiscriminator,Symbol,Quantity\n"
      "Trades,Data,Order,VOD,1\n";
  const core::ParsedStatement s = parse(text, options);
  EXPECT_EQ(row_lines(s),
            (std::vector<std::string>{"1 Buy VOD 100 80 default", "5 Dividend CASH 0 -4 default"}));
  EXPECT_EQ(s.rows[0].currency, core::Currency::GBP);
  EXPECT_EQ(s.currency, std::nullopt);  // no base currency named: the rows' own decide
  // The dividend line before its section's header is not read, and said so.
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "row 2: trade without a symbol; its amount -1 is not imported",
                            "row 3: unparseable trade date; its amount -1 is not imported",
                            "row 4: Dividends line without its section's header line (GBP, 2024-02-01, "
                            "VOD(GB00BH4HKS39) Cash Dividend, 4) is not imported",
                            "row 6: unparseable trade date"}));
  EXPECT_EQ(holding_lines(s), std::vector<std::string>{"VOD 100 80 default"});
  ASSERT_TRUE(s.header);
  EXPECT_EQ(s.header->columns,
            (std::vector<std::string>{"datadiscriminator", "symbol", "quantity", "cost basis"}));
}

}  // namespace
}  // namespace vek::data::import_csv
