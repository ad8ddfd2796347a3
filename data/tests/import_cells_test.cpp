/*
 * Pins down the readers that turn one CSV cell into a clean text, currency, header key, symbol or
 * number, mostly by tables of a cell and its expected result. An empty optional stands for a cell
 * that cannot be read, and many cases exist to show that doubtful text gives this rather than a
 * wrong value. Two tests work on a whole row instead: they look cells up by normalised header and
 * assign columns to fields through a shared list of taken columns.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "data/import_csv/cells.h"

namespace vek::data::import_csv {
namespace {

using core::dec;
using core::Decimal;

TEST(ImportCells, CleanAndPlaceholders) {
  // Quotes and white space are stripped in any mixture, including the no-break space, and spaces
  // just inside the quotes go as well.
  EXPECT_EQ(clean_cell("  \"\"N/A\"  \u00a0"), "N/A");
  EXPECT_EQ(clean_cell(" \" a \" "), "a");
  struct Case {
    const char* cell;
    bool placeholder;
  };
  // Only these exact spellings count: "na" and "NA" are placeholders but "Na" is not. Four hyphens
  // are not one either, and "0" is a real value.
  const Case cases[] = {
      {"", true},    {"-", true},     {"--", true},    {"---", true},   {"na", true},    {"NA", true},
      {"n/a", true}, {"N/A", true},   {"null", true},  {"NULL", true},  {"none", true},  {"None", true},
      {"Na", false}, {"Null", false}, {"NONE", false}, {"n.a.", false}, {"----", false}, {"0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_placeholder(c.cell), c.placeholder) << c.cell;
  // The placeholder test is meant for a cleaned cell, so the two calls go together in this order.
  EXPECT_TRUE(is_placeholder(clean_cell("  \"N/A\"  ")));
}

TEST(ImportCells, Currency) {
  EXPECT_EQ(parse_currency(" \"usd\" "), core::Currency::USD);
  // The one spelling here where case changes the answer: "GBp" is pence and "gbp" is pounds, a
  // hundredfold difference in the amount.
  EXPECT_EQ(parse_currency("GBp"), core::Currency::GBX);
  EXPECT_EQ(parse_currency("gbp"), core::Currency::GBP);
  EXPECT_EQ(parse_currency("N/A"), std::nullopt);
  EXPECT_EQ(parse_currency("XYZ"), std::nullopt);
  EXPECT_EQ(parse_currency(""), std::nullopt);
}

TEST(ImportCells, HeaderKeys) {
  struct Case {
    const char* cell;
    const char* key;
  };
  // Slashes and ampersands survive, while other punctuation vanishes without leaving a space:
  // "Settle_Date" turns into "settledate", not "settle date". Letters outside ASCII are dropped
  // too, so synonyms have to be compared in this reduced form.
  const Case cases[] = {
      {"Trade Date", "trade date"},
      {"Amount ($)", "amount"},
      {"amount", "amount"},
      {"Amount (USD)", "amount usd"},
      {"Acct. No.", "acct no"},
      {"Comm/Fee", "comm/fee"},
      {"Fees & Comm", "fees & comm"},
      {"Symbol/CUSIP", "symbol/cusip"},
      {"Qty #", "qty"},
      {"Date/Time", "date/time"},
      {"C\u00f4t\u00e9", "ct"},
      {"  \"Run  Date\" ", "run date"},
      {"Settle_Date", "settledate"},
      {"Price:", "price"},
      {"", ""},
      {"($)", ""},
      {"Today's Gain/Loss Dollar", "todays gain/loss dollar"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_header(c.cell), c.key) << c.cell;

  std::vector<std::string> record = {"Date", "Amount ($)"};
  EXPECT_EQ(normalize_headers(record), (std::vector<std::string>{"date", "amount"}));
}

TEST(ImportCells, CellByHeaderTakesTheFirstMatchingColumn) {
  std::vector<std::string> keys = {"date", "amount", "amount"};
  std::vector<std::string> row = {"2024-01-02", "5", "6"};
  EXPECT_EQ(cell_by_header(keys, row, "amount"), "5");
  // An unknown header and a row too short for its column both give an empty cell, so a caller
  // needs no length check of its own.
  EXPECT_EQ(cell_by_header(keys, row, "price"), "");
  std::vector<std::string> short_row = {"2024-01-02"};
  EXPECT_EQ(cell_by_header(keys, short_row, "amount"), "");
}

TEST(ImportCells, AssignColumnGivesEachColumnOneField) {
  std::vector<std::string> keys = {"date", "amount", "amount", "price"};
  // Runs parallel to the keys and is passed to each call, because that is how one field learns
  // which columns earlier fields have claimed.
  std::vector<bool> taken(keys.size(), false);
  std::optional<size_t> amount, fees, price;

  assign_column(keys, amount, "Amount ($)", taken);
  EXPECT_EQ(amount, 1u);
  // A second synonym for a filled field changes nothing.
  assign_column(keys, amount, "amount", taken);
  EXPECT_EQ(amount, 1u);
  // The second column of the same key stays free for a later field.
  assign_column(keys, fees, "AMOUNT", taken);
  EXPECT_EQ(fees, 2u);
  // A heading that matches no column leaves the field empty and claims nothing, so the later
  // synonym "Price" can still fill it.
  assign_column(keys, price, "Quantity", taken);
  EXPECT_EQ(price, std::nullopt);
  assign_column(keys, price, "Price", taken);
  EXPECT_EQ(price, 3u);
  EXPECT_EQ(taken, (std::vector<bool>{false, true, true, true}));
}

TEST(ImportCells, Symbols) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* cell;
    Opt before_paren;
    Opt holding;
  };
  // The two readers differ on purpose. symbol_before_paren takes the text ahead of a parenthesis
  // and keeps asterisks, while holding_symbol wants the whole cell to be a symbol, drops trailing
  // asterisks and stops at 24 bytes. Both raise letters to upper case and refuse cash.
  const Case cases[] = {
      {"AAPL (Apple Inc)", "AAPL", std::nullopt},
      {"BRK B (Berkshire)", std::nullopt, std::nullopt},
      {"BRK.B**", "BRK.B**", "BRK.B"},
      {" brk.b ", "BRK.B", "BRK.B"},
      {"CASH", std::nullopt, std::nullopt},
      {"(CASH)", std::nullopt, std::nullopt},
      {"(Cash only)", std::nullopt, std::nullopt},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", std::nullopt},  // 25 bytes
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      // Only asterisks at the very end go; one before a trailing space stays.
      {"XYZ* ", "XYZ*", "XYZ*"},
      {"***", "***", std::nullopt},
      {"N/A", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(symbol_before_paren(c.cell), c.before_paren) << c.cell;
    EXPECT_EQ(holding_symbol(c.cell), c.holding) << c.cell;
  }
}

TEST(ImportCells, TickerInParens) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* description;
    Opt ticker;
  };
  // The last group that can be a ticker wins: "(BRK.B) (BRK-A)" gives BRK-A, while "(IVV) (LT)"
  // gives IVV because account-type marks such as LT, Cash or MARGIN are passed over. A group that
  // is never closed does not count, so "(VTI) (ABC" still gives VTI.
  const Case cases[] = {
      {"ISHARES CORE (IVV) (LT)", "IVV"},
      {"VANGUARD LARGE-CAP INDEX FUND (VV) (Cash)", "VV"},
      {"(cash)", std::nullopt},
      {"FUND (ABC", std::nullopt},
      {"FUND (Abc)", "ABC"},
      {"FUND (BRK.B) (BRK-A)", "BRK-A"},
      {"A (B (C) D)", std::nullopt},
      {"FUND (ABCDEFGHIJK)", std::nullopt},  // 11 bytes
      {"FUND ( VTI )", "VTI"},
      {"FUND (SHORT) (MARGIN) (ST)", std::nullopt},
      {"FUND (123)", "123"},
      {"FUND ()", std::nullopt},
      {"FUND (VTI) (ABC", "VTI"},
  };
  for (const auto& c : cases) EXPECT_EQ(ticker_in_parens(c.description), c.ticker) << c.description;
}

TEST(ImportCells, Numbers) {
  using Opt = std::optional<Decimal>;
  struct Case {
    const char* cell;
    Opt value;
  };
  // When both separators occur, the later one marks the decimals, so "1,234.56" and "1.234,56" are
  // the same number. Repeated commas group whatever their spacing, as in "1,23,45". A minus may
  // stand in front, behind or as parentheses, and may be a typographic dash.
  const Case cases[] = {
      {"$1,234.56", dec("1234.56")},
      {"(1,234.56)", dec("-1234.56")},
      {"1.234,56 \u20ac", dec("1234.56")},
      {"12,50", dec("12.50")},
      // A lone comma before one or two digits marks decimals; before three it groups.
      {"1,5", dec("1.5")},
      {"12,5", dec("12.5")},
      {"1,234", dec("1234")},
      {"1,234,567", dec("1234567")},
      {"1,23,45", dec("12345")},
      {"100-", dec("-100")},
      {"\u22123", dec("-3")},
      {"\u20134.5", dec("-4.5")},
      {"(-5)", dec("-5")},  // marked negative once, not toggled back
      {"-$100.00", dec("-100.00")},
      {"\"$101000.00\"", dec("101000.00")},
      {"5%", std::nullopt},
      {"-", std::nullopt},
      {"N/A", std::nullopt},
      {"", std::nullopt},
      {"USD 100", dec("100")},
      {"100.00 CAD", dec("100.00")},
      {"-USD 5", dec("-5")},
      {"$1,234.50", dec("1234.50")},
      {"(12.50)", dec("-12.50")},
      // Letters other than a currency code before or after the number make no number,
      // never a different one.
      {"1e5", std::nullopt},
      {"1e400", std::nullopt},
      {"0x10", std::nullopt},
      {"NaN", std::nullopt},
      {"Infinity", std::nullopt},
      {"12 USD 5", std::nullopt},
      {"USD 5 EUR", std::nullopt},
      {"12 shares", std::nullopt},
      {"1.2.3", std::nullopt},
      {"()", std::nullopt},
      {"( )", std::nullopt},
      {"\u00a31\u00a0000", dec("1000")},
      {"\u00a5500", dec("500")},
      {"1'000.5", dec("1000.5")},
      {"+7", dec("7")},
      {".5", dec("0.5")},
      {".", std::nullopt},
      // A space groups three digits of the whole part and joins no others, as in the
      // window's amount fields.
      {"1 2", std::nullopt},
      {"1 5", std::nullopt},
      {"12 345", dec("12345")},
      {"1 234,56", dec("1234.56")},
      {"1.5 5", std::nullopt},
      {"12\t3", std::nullopt},
      {"\u00b15", std::nullopt},
      {"0.1234567890123456789012345678", dec("0.1234567890123456789012345678")},
      {"79228162514264337593543950335", dec("79228162514264337593543950335")},
      // More digits than the decimal holds: unreadable, never an abort.
      {"79228162514264337593543950336", std::nullopt},
      {"999999999999999999999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = parse_number(c.cell);
    EXPECT_EQ(got, c.value) << c.cell;
    // The scale as written survives (12,50 stays 12.50).
    if (got && c.value) {
      // Comparing the printed text as well catches a lost trailing zero, which an equal value
      // might hide.
      EXPECT_EQ(got->to_string(), c.value->to_string()) << c.cell;
    }
  }
}

}  // namespace
}  // namespace vek::data::import_csv
