/*
 * These tests pin down how an OFX download becomes a statement, from the bottom up: finding
 * elements in the text, reading dates, decimals, currencies and symbols, decoding the bytes, then
 * the whole reader. Most cases build a small document in memory or take a fixture, pass it through
 * parse or read, and compare the result as lines of text, so the order of rows and the number of
 * decimals are checked along with the values. The clock handed to the reader is a constant, which
 * keeps the dates of undated positions repeatable. Cases that expect a refusal call read, and
 * cases that expect a statement call parse, which reports a failure and carries on with an empty
 * statement. The last tests go through real files on disk and feed damaged input that may be
 * refused but must not crash.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "data/error.h"
#include "data/import_ofx/reader.h"
#include "data/import_ofx/scan.h"
#include "data/import_ofx/values.h"
#include "data/tests/statement_lines.h"
#include "data/tests/temp_dir.h"
#include "data/text_decode.h"
#include "log/log.h"
#include "test_data.h"
#include "test_data_dir.h"

namespace vek::data::import_ofx {
namespace {

using namespace std::chrono_literals;
using core::Decimal;
using std::chrono::December;
using std::chrono::hours;
using std::chrono::January;

// The reader takes the current time as an argument, so these tests give it a constant one: 17
// December 2026, 09:00. It shows up in expected holdings that have no usable date of their own,
// and a statement date after it, such as 5 January 2027, counts as still to come. Changing it
// changes those expectations.
const core::LocalDateTime kNow = *core::start_of_day(2026y / December / 17) + hours{9};

std::string fixture(const std::string& name) { return testing::test_data("import/ofx/" + name); }

// Gives back the result untouched, so a test can look at the refusal text. Tests that only want
// the statement go through parse below.
Result<core::ParsedStatement, core::CoreError> read(std::string_view text) {
  return parse_document(text, "test.ofx", kNow);
}

// A document these tests expect to be read whole.
core::ParsedStatement parse(std::string_view text) {
  // The check is an EXPECT because an ASSERT can't be used in a function that returns a value. On
  // a refusal the caller therefore goes on with an empty statement, which is why tests check the
  // size first or use at() before they look into a row or a holding. The error text is only built
  // when the check fails.
  auto s = read(text);
  EXPECT_TRUE(s.ok()) << s.error().fmt();
  return s.ok() ? std::move(*s) : core::ParsedStatement{};
}

using data::testing::row_lines;

// One line for each holding: account, symbol, quantity, cost basis, date-time and currency code.
// The numbers are compared as text, so 0 and 0.00 would differ, and the order of the holdings is
// checked too.
std::vector<std::string> holding_lines(const core::ParsedStatement& s) {
  std::vector<std::string> out;
  for (const core::StatementHolding& h : s.holdings)
    out.push_back(h.account + " " + h.symbol + " " + h.quantity.to_string() + " " + h.cost_basis.to_string() +
                  " " + core::format_local_datetime(h.as_of) + " " + std::string(core::code(h.currency)));
  return out;
}

// "symbol|name|cusip|kind" of each described security, "-" for what it lacks.
std::vector<std::string> security_lines(const core::ParsedStatement& s) {
  std::vector<std::string> out;
  for (const core::StatementSecurity& sec : s.securities)
    out.push_back(sec.symbol + "|" + sec.name.value_or("-") + "|" + sec.cusip.value_or("-") + "|" +
                  (sec.kind ? std::string(core::key(*sec.kind)) : "-"));
  return out;
}

// One investment statement around the given transaction list.
std::string statement(std::string_view transactions, std::string_view positions = "",
                      std::string_view account = "A1") {
  // The leaves are SGML style, without closing tags, while the aggregates are closed. The currency
  // is USD, and there is no security list, so a symbol comes from the UNIQUEID of the row itself
  // unless a test adds a list. An empty account leaves a blank ACCTID, which reads as no account.
  return "<OFX><INVSTMTRS><CURDEF>USD<INVACCTFROM><ACCTID>" + std::string(account) +
         "</INVACCTFROM><INVTRANLIST>" + std::string(transactions) + "</INVTRANLIST><INVPOSLIST>" +
         std::string(positions) + "</INVPOSLIST></INVSTMTRS></OFX>";
}

// ------------------------------------------------------------------ scanning

TEST(OfxScan, LeafValuesReadAlikeInEveryForm) {
  // A leaf has no closing tag in SGML, so its value ends at the line break, the next tag or the
  // end of the text, whichever comes first. TOTALS must not match a search for TOTAL. In the last
  // case the entities are decoded after the end of the value is found, or &lt;A&gt; would cut it
  // off; the unknown &copy; and the bare ampersand in R&D stay as written.
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"<TOTAL>12.50\n<UNITS>3", "12.50"},               // SGML, value ends at the line
      {"<TOTAL>12.50</TOTAL>", "12.50"},                 // XML, value ends at the closing tag
      {"<A><TOTAL>12.50<UNITS>3</A>", "12.50"},          // one-line SGML
      {"<TOTAL> 12.50 <!-- fee included -->", "12.50"},  // comment after the value
      {"<TOTAL>12.50", "12.50"},                         // value runs to the end
      {"<TOTAL>12.50\r\n", "12.50"},
      {"<TOTAL></TOTAL>", std::nullopt},       // empty leaf
      {"<TOTAL>   \n<UNITS>3", std::nullopt},  // blank leaf
      {"<UNITS>3", std::nullopt},              // no such element
      {"<TOTALS>3", std::nullopt},
      {"<TOTAL>AT&amp;T &lt;A&gt; &quot;B&quot; &apos;C&apos; &copy; R&D", "AT&T <A> \"B\" 'C' &copy; R&D"},
  };
  for (const Case& c : cases) EXPECT_EQ(element_value(c.text, "TOTAL"), c.expected) << c.text;
}

// Numeric references are read once, like the five named ones; what refers to no character,
// or lacks its ";", stays as the file wrote it.
TEST(OfxScan, CharacterReferencesAreDecoded) {
  // Decoding is a single pass: in AT&amp;#7;T the ampersand is produced first and must not be
  // joined with the #7; after it into a new reference. The decimal 065 and the hexadecimal 42 give
  // A and B. The very long number must end as U+FFFD like other values past the last code point,
  // not wrap round to some valid character. The NUL case gives its length of 2, since a plain
  // literal would stop at the NUL.
  const struct {
    std::string text;
    std::string value;
  } cases[] = {
      {"Evil&#7;Corp", "Evil\aCorp"},
      {"Evil&#x202E;proC", "Evil\u202EproC"},
      {"Evil&#X202e;proC", "Evil\u202EproC"},
      {"Caf&#233; &#x1F600;", "Caf\u00E9 \U0001F600"},
      {"&#065;&#x42;C", "ABC"},
      {"AT&amp;#7;T", "AT&#7;T"},  // an escaped ampersand starts no reference
      {"&#7", "&#7"},
      {"&#;x", "&#;x"},
      {"&#x;x", "&#x;x"},
      // A reference to no character is read as one the name rule drops and names.
      {"&#0;x", std::string("\0x", 2)},
      {"&#xD800;x", "\uFFFDx"},
      {"&#x110000;x", "\uFFFDx"},
      {"&#99999999999;x", "\uFFFDx"},
      {"&#12a;", "&#12a;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(element_value("<SECNAME>" + c.text + "</SECNAME>", "SECNAME"), c.value) << c.text;
}

// Each result is the text between the tags, with nested markup left as it is for a further search,
// so the second B still holds its C element. The third B has no closing tag: it yields nothing,
// and the two found before it are kept.
TEST(OfxScan, AggregatesEndAtTheirClosingTagAndAnUnclosedOneStopsTheList) {
  const std::string text = "<B>one</B> x <B>two<C>2</C></B><B>three";
  const auto found = elements(text, "B");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "one");
  EXPECT_EQ(found[1], "two<C>2</C>");
  EXPECT_TRUE(elements("<BX>no</BX>", "B").empty());  // names match exactly
}

// ------------------------------------------------------------------ values

TEST(OfxValues, Dates) {
  // The length decides what is read: fewer than eight bytes is no date, eight to thirteen give the
  // date at midnight, and fourteen add the time. Once there is a time it must be valid: hour 24 or
  // minute 60 refuses the whole value instead of dropping back to the date. The years accepted run
  // from 1678 through 2261, tested on both sides of each end.
  struct Case {
    std::string value;
    std::optional<std::string> expected;  // local date-time text
  };
  const std::vector<Case> cases = {
      {"20240115", "2024-01-15T00:00:00"},
      {"20240115120000.000[-5:EST]", "2024-01-15T12:00:00"},  // zone written, never applied
      {"20240115235959[+9:JST]", "2024-01-15T23:59:59"},
      {"2024011", std::nullopt},              // seven bytes
      {"202401151", "2024-01-15T00:00:00"},   // nine: the date alone
      {"2024011512", "2024-01-15T00:00:00"},  // thirteen or fewer: the date alone
      {"20240115240000", std::nullopt},       // hour 24, no fall-back to the date
      {"20240115126000", std::nullopt},       // minute 60
      {"20240230", std::nullopt},             // no such day
      {"2024-01-", std::nullopt},
      {"[-5:EST]", std::nullopt},
      {"2024011\xC3\xA9", std::nullopt},  // the cut falls inside a character
      {"  20240115  ", "2024-01-15T00:00:00"},
      // Years the clock cannot hold read as no date, never as an overflowed time.
      {"99991231", std::nullopt},
      {"00000101", std::nullopt},
      {"0001010100000", std::nullopt},  // thirteen digits: the date alone, year 1
      {"16771231235959", std::nullopt},
      {"22620101", std::nullopt},
      {"16780101", "1678-01-01T00:00:00"},
      {"22611231235959", "2261-12-31T23:59:59"},
  };
  for (const Case& c : cases) {
    // An unset result is compared as unset, so a refused date can't be mistaken for some default
    // day.
    const auto got = parse_ofx_date(c.value);
    EXPECT_EQ(got ? std::optional(core::format_local_datetime(*got)) : std::nullopt, c.expected) << c.value;
  }
}

TEST(OfxValues, DecimalsAcceptOnlyPlainNumbers) {
  struct Case {
    std::string value;
    std::optional<std::string> expected;  // none: unreadable, with a log warning
  };
  // A leading plus and leading zeros go, but the decimals written are kept: +0000000000050.00000
  // reads as 50.00000. Row and holding texts in the reader tests depend on that. A comma is
  // refused wherever it stands, because 12,5 and 1,234.56 use it for different things and a guess
  // would change the amount.
  const std::vector<Case> cases = {
      {"-1234.56", "-1234.56"}, {"+0000000000050.00000", "50.00000"},
      {" 12 ", "12"},           {"1,234.56", std::nullopt},
      {"12,5", std::nullopt},   {"abc", std::nullopt},
      {"1e400", std::nullopt},  {"NaN", std::nullopt},
      {"5-", std::nullopt},     {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // A new capture for each value keeps the counts apart. Every refused value, the empty one
    // included, must log exactly one warning, and a value that reads must log none.
    log::Capture logs;
    const auto got = parse_decimal(c.value);
    EXPECT_EQ(got ? std::optional(got->to_string()) : std::nullopt, c.expected) << c.value;
    EXPECT_EQ(logs.count("failed to parse decimal from OFX"), c.expected ? 0u : 1u) << c.value;
  }
}

TEST(OfxValues, CurrencyOfABlock) {
  struct Case {
    std::string block;
    core::Currency expected;
    size_t warnings;
  };
  // CAD is the statement currency passed in and appears in none of the blocks, so a CAD result can
  // only be the fallback. The fourth case is the subtle one: an unknown code in CURRENCY falls
  // back to CAD with a warning and does not go on to the EUR in ORIGCURRENCY. An ORIGCURRENCY on
  // its own is ignored without a warning.
  const std::vector<Case> cases = {
      {"<UNITS>1", core::Currency::CAD, 0},
      {"<CURRENCY><CURRATE>1.1<CURSYM>EUR</CURRENCY>", core::Currency::EUR, 0},
      // ORIGCURRENCY names what the amounts were converted from: they are the statement's.
      {"<ORIGCURRENCY><CURRATE>1.27<CURSYM>GBP</ORIGCURRENCY>", core::Currency::CAD, 0},
      {"<CURRENCY><CURSYM>XXX</CURRENCY><ORIGCURRENCY><CURSYM>EUR</ORIGCURRENCY>", core::Currency::CAD, 1},
      {"<CURRENCY>GBP\n<UNITS>1", core::Currency::GBP, 0},  // written as a bare leaf
      {"<ORIGCURRENCY>JPY</ORIGCURRENCY>", core::Currency::CAD, 0},
      {"<CURRENCY>ZZZ</CURRENCY>", core::Currency::CAD, 1},
  };
  for (const Case& c : cases) {
    log::Capture logs;
    EXPECT_EQ(resolve_currency(c.block, core::Currency::CAD), c.expected) << c.block;
    EXPECT_EQ(logs.count("falling back"), c.warnings) << c.block;
  }
}

TEST(OfxValues, SymbolsThroughTheSecurityListAndTheRegister) {
  // The map is keyed by the UNIQUEID and each entry holds the id, the ticker and the name. The
  // three entries cover a usable ticker in lower case, an id standing in for a ticker that was not
  // given, and the placeholder N/A, which must not become a symbol.
  SecInfoMap securities;
  securities.emplace("037833100", SecInfo{"037833100", "aapl", "Apple"});
  securities.emplace("abc123", SecInfo{"abc123", "abc123", std::nullopt});  // no TICKER given
  securities.emplace("999999999", SecInfo{"999999999", "N/A", std::string("Placeholder")});
  SymbolRegister symbols;
  EXPECT_EQ(resolve_symbol("<SECID><UNIQUEID>037833100</SECID>", securities, symbols), "AAPL");
  // This id is not in the security list, so it serves as the symbol itself.
  EXPECT_EQ(resolve_symbol("<UNIQUEID>123456789", securities, symbols), "123456789");
  EXPECT_EQ(resolve_symbol("<UNIQUEID>abc123", securities, symbols), "ABC123");
  EXPECT_EQ(resolve_symbol("<UNIQUEID>999999999", securities, symbols), "999999999");
  // Without a UNIQUEID the symbol is empty, and the register below has no entry for it.
  EXPECT_EQ(resolve_symbol("<UNITS>3", securities, symbols), "");
  // The flag tells where the symbol came from: true when the list entry's ticker was used, false
  // when the id had to do. ABC123 is true although it equals its id, while 999999999 is false
  // because its ticker was N/A. Symbols are registered in the upper case in which they are
  // returned.
  EXPECT_EQ(symbols,
            (SymbolRegister{{"AAPL", true}, {"123456789", false}, {"ABC123", true}, {"999999999", false}}));
}

// Bytes from 0x80 to 0x9F are where this code page differs from Latin-1: 0x80 is the euro sign,
// 0x96 an en dash and 0x99 the trade mark sign. Five bytes in that range have no character and
// become U+FFFD, so the text keeps a mark where each one stood.
TEST(TextDecode, Windows1252) {
  EXPECT_EQ(decode_windows_1252("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(decode_windows_1252("\x80"), "\xE2\x82\xAC");
  EXPECT_EQ(decode_windows_1252("\x96\x99"), "\xE2\x80\x93\xE2\x84\xA2");
  for (const char* undefined : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"})
    EXPECT_EQ(decode_windows_1252(undefined), "\xEF\xBF\xBD");
}

// A stray byte among UTF-8 text is that byte's fault: only it becomes U+FFFD. A file with
// no UTF-8 sequence at all was written in the Windows code page.
TEST(TextDecode, Utf8WithStrayBytesOrWindows1252) {
  using core::StatementEncoding;
  // One valid multi-byte sequence anywhere is enough to treat the bytes as UTF-8, and plain ASCII
  // counts as UTF-8 too. That is why E9 turns into U+FFFD after a valid C3 A9, but into é in a
  // text that has no such sequence.
  struct Case {
    std::string bytes;
    std::string text;
    StatementEncoding encoding;
    // Counts bytes, not replacement marks. The cut-off E2 82 leaves one U+FFFD in the text but
    // counts 2, and so does the lone UTF-16 surrogate, which takes two bytes.
    uint64_t not_text;
  };
  // The UTF-16 case gives its length of 8 because it contains NUL bytes, and its literal is split
  // before the b because a hexadecimal escape would otherwise swallow that letter as another
  // digit. After the byte order mark it holds a, the lone surrogate D800 and b.
  const std::vector<Case> cases = {
      {"caf\xC3\xA9", "caf\xC3\xA9", StatementEncoding::Utf8, 0},
      {"plain", "plain", StatementEncoding::Utf8, 0},
      {"Caf\xC3\xA9 Soci\xC3\xA9t\xC3\xA9 | Bad\xFFName", "Caf\xC3\xA9 Soci\xC3\xA9t\xC3\xA9 | Bad\uFFFDName",
       StatementEncoding::Utf8, 1},
      {"\xC3\xA9\xE9", "\xC3\xA9\uFFFD", StatementEncoding::Utf8, 1},
      {"\xC3\xA9 \x81 \xC3", "\xC3\xA9 \uFFFD \uFFFD", StatementEncoding::Utf8, 2},
      // A cut-off sequence is one fault however long the start was.
      {"\xE2\x82 \xC3\xA9", "\uFFFD \xC3\xA9", StatementEncoding::Utf8, 2},
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", StatementEncoding::Windows1252, 0},
      {"caf\xE9 \x81\x9D", "caf\xC3\xA9 \uFFFD\uFFFD", StatementEncoding::Windows1252, 2},
      {std::string("\xFF\xFE"
                   "a\0\x00\xD8"
                   "b\0",
                   8),
       "a\uFFFDb", StatementEncoding::Utf16, 2},
  };
  for (const Case& c : cases) {
    const DecodedText got = decode_statement_text(c.bytes);
    EXPECT_EQ(got.text, c.text) << c.bytes;
    EXPECT_EQ(got.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(got.bytes_not_text, c.not_text) << c.bytes;
  }
}

// ------------------------------------------------------------------ the reader

TEST(OfxReader, TradesIncomeBankAndSplitRows) {
  // One transaction of each kind the reader turns into rows, with the FITIDs numbered in file
  // order so that the expected list shows how the rows are reordered. The second buy has no TOTAL,
  // so its amount has to come from units times price. INCOMETYPE is written once in upper and once
  // in lower case.
  const std::string text = statement(
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>1<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>AAA</SECID>"
      "<UNITS>10<UNITPRICE>5<TOTAL>-50.00</INVBUY></BUYSTOCK>"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>2<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>AAA</SECID>"
      "<UNITS>10<UNITPRICE>5</INVBUY></BUYSTOCK>"
      "<SELLSTOCK><INVSELL><INVTRAN><FITID>3<DTTRADE>20240103</INVTRAN><SECID><UNIQUEID>AAA</SECID>"
      "<UNITS>-10<UNITPRICE>5<TOTAL>49.95</INVSELL></SELLSTOCK>"
      "<INCOME><INVTRAN><FITID>4<DTTRADE>20240104</INVTRAN><INCOMETYPE>DIV<TOTAL>12.34</INCOME>"
      "<INCOME><INVTRAN><FITID>5<DTTRADE>20240104</INVTRAN><INCOMETYPE>interest<TOTAL>1</INCOME>"
      "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240105<TRNAMT>1000<FITID>6</STMTTRN></INVBANKTRAN>"
      "<INVBANKTRAN><STMTTRN><TRNTYPE>SRVCHG<DTPOSTED>20240105<TRNAMT>-5<FITID>7</STMTTRN></INVBANKTRAN>"
      "<INVBANKTRAN><STMTTRN><TRNTYPE>DIV<DTPOSTED>20240105<TRNAMT>2<FITID>8</STMTTRN></INVBANKTRAN>"
      "<MARGININTEREST><INVTRAN><FITID>9<DTTRADE>20240106</INVTRAN><TOTAL>-3</MARGININTEREST>"
      "<RETOFCAP><INVTRAN><FITID>10<DTTRADE>20240106</INVTRAN><SECID><UNIQUEID>AAA</SECID><TOTAL>7</RETOFCAP>"
      "<SPLIT><INVTRAN><FITID>11<DTTRADE>20240107</INVTRAN><SECID><UNIQUEID>AAA</SECID>"
      "<OLDUNITS>100<NEWUNITS>200</SPLIT>"
      "<JRNLFUND><INVTRAN><FITID>12<DTTRADE>20240108</INVTRAN><TOTAL>-40</JRNLFUND>"
      "<BUYOPT><INVBUY><INVTRAN><FITID>13<DTTRADE>20240109</INVTRAN><UNITS>1<UNITPRICE>2</INVBUY></BUYOPT>");
  // Rows come out grouped by kind of transaction, not in file order: buys with the option buy
  // among them, then sells, income, bank rows and the rest. An amount is the TOTAL with its sign
  // turned, so money paid out is positive: -50.00 becomes 50.00 and a sale's 49.95 becomes -49.95.
  // Rows without a security carry the symbol CASH and quantity 0. The split adds new less old
  // units, 200 - 100 = 100, at no amount.
  EXPECT_EQ(row_lines(parse(text)), (std::vector<std::string>{
                                        "1 Buy AAA 10 50.00 A1",
                                        "2 Buy AAA 10 50 A1",
                                        "13 Buy  1 2 A1",  // a trade keeps its empty symbol
                                        "3 Sell AAA -10 -49.95 A1",
                                        "4 Dividend CASH 0 -12.34 A1",
                                        "5 Interest CASH 0 -1 A1",
                                        "6 Transfer CASH 0 -1000 A1",
                                        "7 Fee CASH 0 5 A1",
                                        "8 Dividend CASH 0 -2 A1",
                                        "12 Other CASH 0 40 A1",
                                        "9 Fee CASH 0 3 A1",
                                        "10 Dividend AAA 0 -7 A1",
                                        "11 Other AAA 100 0 A1",
                                    }));
}

// Checks in one file the rules that depend on each other. A reinvested dividend becomes two rows,
// the income at -25.00 and a buy at 25.00, which cancel out in cash. A FITID used by both accounts
// gets the account in front, 111:X1 and 222:X1, while a repeat inside one account gets a number,
// B1#2.
TEST(OfxReader, OwnXmlFileWithEveryRule) {
  const auto s = parse(fixture("xml-v2-investments.ofx"));
  EXPECT_EQ(row_lines(s), (std::vector<std::string>{
                              "B1 Buy AAPL 10 1855.00 111",
                              "B1#2 Buy AAPL 5 500 111",  // a repeat within one statement keeps its row
                              "I1 Interest CASH 0 -4.20 111",
                              "R1 Dividend VTI 0 -25.00 111",
                              "R1-reinvest Buy VTI 0.5 25.00 111",
                              "111:X1 Transfer CASH 0 -1000 111",  // shared with the other statement
                              "T1 Transfer AAPL -20 0 111",
                              "S1 Other AAPL 100 0 111",
                              "222:X1 Fee CASH 0 5 222",
                          }));
  ASSERT_FALSE(s.rows.empty());
  // The indexes follow the order checked above: row 0 is the first buy, row 3 the reinvested
  // dividend and row 4 the buy made with it. The dividend has price 0 because no shares changed
  // hands, and the buy's 50 agrees with 25.00 for 0.5 shares.
  EXPECT_EQ(s.rows[0].settle_date, std::optional(core::Date{2024y / January / 4}));
  EXPECT_EQ(s.rows[0].price.to_string(), "185.50");
  EXPECT_EQ(s.rows[3].price.to_string(), "0");
  EXPECT_EQ(s.rows[4].price.to_string(), "50");
  EXPECT_EQ(holding_lines(s), (std::vector<std::string>{
                                  // The rows' lots moved the bought shares out again: none has a known cost.
                                  "111 AAPL -100 0 2024-01-31T12:00:00 USD",
                                  "111 00206R102 3 0 2024-01-31T00:00:00 USD",
                              }));
  EXPECT_EQ(s.accounts, (std::vector<std::string>{"111", "222"}));
  // Only AAPL and VTI count as tickers here. The third security is known by its CUSIP, so it is
  // missing from this list but still described in the securities below, which come sorted by
  // symbol.
  EXPECT_EQ(s.tickers, (std::vector<std::string>{"AAPL", "VTI"}));
  EXPECT_EQ(security_lines(s), (std::vector<std::string>{
                                   "00206R102|AT&T Inc.|00206R102|stock",
                                   "AAPL|Apple Inc.|037833100|stock",
                                   "VTI|Total Stock Market ETF|922908769|mutual_fund",
                               }));
  EXPECT_TRUE(s.warnings.empty());
  EXPECT_EQ(s.format, "ofx");
  EXPECT_EQ(s.layout, "ofx");
  EXPECT_EQ(s.header, std::nullopt);
  // The same file gives the same references on every read.
  EXPECT_EQ(row_lines(parse(fixture("xml-v2-investments.ofx"))), row_lines(s));
}

// A reference must differ from the others in its statement, so a repeat takes the next free
// number. In the second case the fourth entry, an X, would be X#3, but the file has already
// written that one, so it becomes X#4 and the next X#5. The written X#2 at the end finds its name
// taken by the first repeat and becomes X#2#2.
TEST(OfxReader, ReferencesStayUniqueWhenARepeatCollidesWithAWrittenSuffix) {
  // The rest of the buy is the same for each row, so nothing but the FITID can tell the rows
  // apart. The FITID is placed in front of INVBUY, outside the aggregate where the other tests put
  // it.
  const std::string buy = "<INVBUY><UNITS>1<UNITPRICE>1<TOTAL>1<DTTRADE>20240102</INVBUY>";
  struct Case {
    std::vector<std::string> fitids;
    std::vector<std::string> references;
  };
  const std::vector<Case> cases = {
      {{"X", "X#2", "X"}, {"X", "X#2", "X#3"}},
      // Repeats go on past suffixes the file wrote itself, and a written suffix that is
      // taken gets one of its own.
      {{"X", "X", "X#3", "X", "X", "X#2"}, {"X", "X#2", "X#3", "X#4", "X#5", "X#2#2"}},
      {{"X#2", "X", "X", "X"}, {"X#2", "X", "X#3", "X#4"}},
      {{"X", "Y", "X", "Y", "X"}, {"X", "Y", "X#2", "Y#2", "X#3"}},
  };
  for (const Case& c : cases) {
    std::string transactions;
    for (const std::string& fitid : c.fitids)
      transactions += "<BUYSTOCK><FITID>" + fitid + buy + "</BUYSTOCK>";
    std::vector<std::string> refs;
    for (const auto& r : parse(statement(transactions)).rows) refs.push_back(r.reference);
    EXPECT_EQ(refs, c.references);
  }
}

// A small SGML statement, damaged the way real files come: dates the clock cannot hold in
// each date field, amounts that do not read, and downloads cut off at three depths.
TEST(OfxReader, DamagedStatementsAreSkippedRowsOrRefusals) {
  const std::string whole = fixture("sgml-one-account.ofx");
  // With an empty fixture the edits below would have nothing to work on, so the test stops here.
  ASSERT_FALSE(whole.empty());
  const std::vector<std::string> all_rows = {
      "B1 Buy AAPL 10 1855.00 55501234",
      "D1 Dividend AAPL 0 -2.40 55501234",
      "C1 Transfer CASH 0 -500.00 55501234",
  };
  // Each case makes one edit to the intact file and states the complete outcome: either a refusal,
  // with warnings and rows left unused, or the exact warnings and the rows that remain. An empty
  // `from` leaves the file alone.
  struct Case {
    std::string name;
    std::string from, to;  // the first `from` becomes `to`; an empty `to` cuts the file there
    std::optional<std::string> refusal;
    std::vector<std::string> warnings;
    std::vector<std::string> rows;
  };
  const std::string buy_skipped = "B1 Buy AAPL 10 1855.00 55501234";
  // Drops a row by its whole text, so the argument must match its line in all_rows exactly. A
  // mistyped line would drop nothing and the case would then fail on its rows.
  auto without = [&](const std::string& row) {
    std::vector<std::string> kept;
    for (const std::string& r : all_rows)
      if (r != row) kept.push_back(r);
    return kept;
  };
  auto no_date_b1 = [](const char* value) {
    // The refused buy says the cash it would have moved.
    return "ofx: skipping FITID B1 (BUYSTOCK) with an unreadable DTTRADE \"" + std::string(value) +
           "\"; its amount -1855.00 is not imported";
  };
  // A warning adds the amount that was lost when the amount itself could be read, as with a bad
  // date or bad UNITS; when the TOTAL or TRNAMT is the unreadable field, there is none to add. The
  // empty total case replaces the value with a bare tag, so its `to` is not empty and the file is
  // not cut. A cut file is refused as a whole, even when the statement itself was complete, so
  // that a partial download can't pass for a full one.
  const std::vector<Case> cases = {
      {"intact", "", "", std::nullopt, {}, all_rows},
      {"far trade date",
       "<DTTRADE>20240105",
       "<DTTRADE>99991231",
       std::nullopt,
       {no_date_b1("99991231")},
       without(buy_skipped)},
      {"year zero",
       "<DTTRADE>20240105",
       "<DTTRADE>00000101",
       std::nullopt,
       {no_date_b1("00000101")},
       without(buy_skipped)},
      {"thirteen digits of year one",
       "<DTTRADE>20240105",
       "<DTTRADE>0001010100000",
       std::nullopt,
       {no_date_b1("0001010100000")},
       without(buy_skipped)},
      {"far posted date",
       "<DTPOSTED>20240120",
       "<DTPOSTED>99991231",
       std::nullopt,
       {"ofx: skipping FITID C1 (INVBANKTRAN) with an unreadable DTPOSTED \"99991231\"; its amount 500.00 is "
        "not imported"},
       without("C1 Transfer CASH 0 -500.00 55501234")},
      // A settle or price date the clock cannot hold is only missing.
      {"far settle date", "<DTSETTLE>20240109", "<DTSETTLE>99991231235959", std::nullopt, {}, all_rows},
      {"far price date", "<DTPRICEASOF>20240131160000", "<DTPRICEASOF>00000101", std::nullopt, {}, all_rows},
      {"total past the decimal",
       "<TOTAL>-1855.00",
       "<TOTAL>1e400",
       std::nullopt,
       {"ofx: skipping FITID B1 (BUYSTOCK) with an unreadable TOTAL \"1e400\""},
       without(buy_skipped)},
      {"total not a number",
       "<TOTAL>-1855.00",
       "<TOTAL>NaN",
       std::nullopt,
       {"ofx: skipping FITID B1 (BUYSTOCK) with an unreadable TOTAL \"NaN\""},
       without(buy_skipped)},
      {"trailing minus",
       "<TOTAL>2.40",
       "<TOTAL>5-",
       std::nullopt,
       {"ofx: skipping FITID D1 (INCOME) with an unreadable TOTAL \"5-\""},
       without("D1 Dividend AAPL 0 -2.40 55501234")},
      {"empty total",
       "<TOTAL>2.40",
       "<TOTAL>",
       std::nullopt,
       {"ofx: skipping FITID D1 (INCOME) with an unreadable TOTAL \"\""},
       without("D1 Dividend AAPL 0 -2.40 55501234")},
      {"units past the decimal",
       "<UNITS>10\n<UNITPRICE>185.50",
       "<UNITS>1e400\n<UNITPRICE>185.50",
       std::nullopt,
       {"ofx: skipping FITID B1 (BUYSTOCK) with an unreadable UNITS \"1e400\"; its amount -1855.00 is not "
        "imported"},
       without(buy_skipped)},
      {"bank amount",
       "<TRNAMT>500.00",
       "<TRNAMT>NaN",
       std::nullopt,
       {"ofx: skipping FITID C1 (INVBANKTRAN) with an unreadable TRNAMT \"NaN\""},
       without("C1 Transfer CASH 0 -500.00 55501234")},
      {"cut in the sign-on", "<LANGUAGE>", "", "the file ends before its statement does", {}, {}},
      {"cut between transactions", "<INCOME>", "", "the file ends before its statement does", {}, {}},
      {"cut inside a transaction",
       "<UNITPRICE>185.50",
       "",
       "the file ends before its statement does",
       {},
       {}},
      {"cut after the statement", "</INVSTMTTRNRS>", "", "the file ends before its statement does", {}, {}},
      {"no statement", "<OFX>", "", "no statement found in this file", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = whole;
    if (!c.from.empty()) {
      const size_t at = text.find(c.from);
      // Without this check a pattern that no longer occurs in the fixture would leave the file
      // unedited, or make the replacement throw.
      ASSERT_NE(at, std::string::npos);
      text = c.to.empty() ? text.substr(0, at) : text.replace(at, c.from.size(), c.to);
    }
    const auto s = read(text);
    // A refused file has no statement to look at, so the case ends here once its message matches.
    if (c.refusal) {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().fmt(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.error().fmt();
    EXPECT_EQ(s->warnings, c.warnings);
    // The two numbers agree because these cases have at most one warning each, far below the 25
    // that are kept.
    EXPECT_EQ(s->skipped, c.warnings.size());
    EXPECT_EQ(row_lines(*s), c.rows);
    // The position must survive each of these edits: skipping the buy that explains it does not
    // remove what the statement says is held.
    ASSERT_EQ(s->holdings.size(), 1u);
  }
  // The dates that could not be read leave what the reader falls back to.
  std::string far_settle = whole;
  // The 18 is the length of the text found, ten characters of tag and eight digits. The 27 further
  // down is thirteen characters of tag and fourteen digits. Both must change with the pattern, or
  // the replacement would eat into what follows or leave old digits behind.
  far_settle.replace(far_settle.find("<DTSETTLE>20240109"), 18, "<DTSETTLE>99991231");
  EXPECT_EQ(parse(far_settle).rows.at(0).settle_date, std::nullopt);
  std::string far_price = whole;
  far_price.replace(far_price.find("<DTPRICEASOF>20240131160000"), 27, "<DTPRICEASOF>99991231");
  // A price date that does not read leaves the statement's own date.
  EXPECT_EQ(holding_lines(parse(far_price)),
            (std::vector<std::string>{"55501234 AAPL 10 1855.00 2024-01-31T00:00:00 USD"}));
  EXPECT_EQ(holding_lines(parse(whole)),
            (std::vector<std::string>{"55501234 AAPL 10 1855.00 2024-01-31T16:00:00 USD"}));
}

// The little-endian copy must give the same rows as the UTF-8 fixture. The size and account checks
// after the comparison make sure the two do not agree merely by both being empty.
TEST(OfxReader, Utf16WithItsMarkReadsLikeTheSameFileInUtf8) {
  const std::string utf16 = fixture("sgml-one-account-utf16le.ofx");
  ASSERT_TRUE(utf16.starts_with("\xFF\xFE"));
  const auto s = parse(utf16);
  EXPECT_EQ(row_lines(s), row_lines(parse(fixture("sgml-one-account.ofx"))));
  EXPECT_EQ(s.rows.size(), 3u);
  EXPECT_EQ(s.accounts, (std::vector<std::string>{"55501234"}));
  // Big-endian, and text that is not even UTF-16 under its mark, say why.
  std::string big = "\xFE\xFF";
  // Builds big-endian UTF-16 by putting a zero byte in front of each character. That works only
  // because the statement is plain ASCII; other characters would need real conversion.
  for (char c : statement("<INCOME><FITID>1<DTTRADE>20240102<TOTAL>3</INCOME>")) {
    big.push_back('\0');
    big.push_back(c);
  }
  EXPECT_EQ(row_lines(parse(big)), (std::vector<std::string>{"1 Dividend CASH 0 -3 A1"}));
  // After the mark these single bytes are read in pairs: "<O" becomes the one unit 4F3C, so no tag
  // is left to find. The text decodes without a statement in it, and the refusal says just that.
  const auto garbled = read("\xFF\xFE<OFX><INVSTMTRS></INVSTMTRS></OFX>");
  ASSERT_FALSE(garbled.ok());
  EXPECT_EQ(garbled.error().fmt(), "no statement found in this file");
}

TEST(OfxReader, StatementsAccountsAndCurrencies) {
  // No INVSTMTRS: the whole document is one statement.
  const auto bare = parse(
      "<OFX><ACCTID>9</ACCTID><CURDEF>EUR<BUYSTOCK><FITID>1<DTTRADE>20240102<UNITS>1"
      "<UNITPRICE>2</BUYSTOCK></OFX>");
  EXPECT_EQ(row_lines(bare), (std::vector<std::string>{"1 Buy  1 2 9"}));
  EXPECT_EQ(bare.rows.at(0).currency, core::Currency::EUR);

  // A bank statement (no investment statement) reads as a statement without rows.
  const auto bank = parse(
      "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><ACCTID>77</BANKACCTFROM>"
      "<BANKTRANLIST><STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-5<FITID>1</STMTTRN></BANKTRANLIST>"
      "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>");
  EXPECT_TRUE(bank.rows.empty());
  EXPECT_EQ(bank.accounts, (std::vector<std::string>{"77"}));
  EXPECT_EQ(bank.warnings,
            (std::vector<std::string>{
                "ofx: a bank statement (STMTRS) holds no investments; its 1 transaction is not imported"}));
  EXPECT_EQ(bank.skipped, 1u);

  // No account: rows carry "", the list leaves it out.
  const auto anonymous = parse(statement("<INCOME><FITID>1<DTTRADE>20240102<TOTAL>3</INCOME>", "", ""));
  // The line ends in a space because the account after it is empty.
  EXPECT_EQ(row_lines(anonymous), (std::vector<std::string>{"1 Dividend CASH 0 -3 "}));
  EXPECT_TRUE(anonymous.accounts.empty());

  // An unknown statement currency falls back to USD with a log warning.
  log::Capture logs;
  const auto unknown = parse(
      "<INVSTMTRS><CURDEF>QQQ<ACCTID>1<INCOME><FITID>1<DTTRADE>20240102<TOTAL>3</INCOME>"
      "</INVSTMTRS>");
  EXPECT_EQ(unknown.rows.at(0).currency, core::Currency::USD);
  EXPECT_EQ(logs.count("unrecognized ofx currency code; falling back"), 1u);
}

// A trade in another currency is written one of two ways: CURRENCY keeps its amounts in
// that currency (CURRATE converts them), ORIGCURRENCY has converted them already.
TEST(OfxReader, OriginalCurrencyAmountsAreInTheStatementsCurrency) {
  // The figures show which currency each amount is in. For the first buy 100 × 7.1175 = 711.75 is
  // already in dollars, and applying 1.2705 again would convert it twice. For the second 5 × 120 =
  // 600 is in euros and is kept so, with CURRATE not applied. The position follows the same rule
  // as the trades.
  const auto s = parse(statement(
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>1<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>BAE</SECID>"
      "<UNITS>100<UNITPRICE>7.1175<TOTAL>-711.75<ORIGCURRENCY><CURRATE>1.2705<CURSYM>GBP</ORIGCURRENCY>"
      "</INVBUY></BUYSTOCK>"
      "<BUYSTOCK><INVBUY><INVTRAN><FITID>2<DTTRADE>20240102</INVTRAN><SECID><UNIQUEID>SAP</SECID>"
      "<UNITS>5<UNITPRICE>120<TOTAL>-600.00<CURRENCY><CURRATE>1.09<CURSYM>EUR</CURRENCY>"
      "</INVBUY></BUYSTOCK>",
      "<POSSTOCK><INVPOS><SECID><UNIQUEID>BAE</SECID><UNITS>100<UNITPRICE>7.20"
      "<ORIGCURRENCY><CURRATE>1.2705<CURSYM>GBP</ORIGCURRENCY></INVPOS></POSSTOCK>"));
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].symbol, "BAE");
  EXPECT_EQ(s.rows[0].amount, Decimal::parse_plain("711.75").value());
  EXPECT_EQ(s.rows[0].currency, core::Currency::USD) << "already converted to the statement's dollars";
  EXPECT_EQ(s.rows[1].amount, Decimal::parse_plain("600.00").value());
  EXPECT_EQ(s.rows[1].currency, core::Currency::EUR) << "still in euros";
  ASSERT_EQ(s.holdings.size(), 1u);
  EXPECT_EQ(s.holdings[0].currency, core::Currency::USD);
}

// Each loop produces ten skipped entries, and three more positions follow: 10 + 10 + 10 + 3 = 33
// skipped, of which 25 warnings are kept. Trades are warned about before positions, so warnings 0
// to 9 are missing FITIDs, 10 to 19 unreadable dates, and the last five are positions with zero
// units.
TEST(OfxReader, WarningsAreCountedAndTheFirst25Kept) {
  std::string transactions;
  for (int i = 0; i < 10; ++i) transactions += "<BUYSTOCK><UNITS>1</BUYSTOCK>";  // no FITID
  for (int i = 0; i < 10; ++i)
    transactions += "<BUYSTOCK><FITID>d" + std::to_string(i) + "<DTTRADE>2024</BUYSTOCK>";
  std::string positions;
  for (int i = 0; i < 10; ++i) positions += "<INVPOS><UNIQUEID>Z<UNITS>0</INVPOS>";
  positions += "<INVPOS><UNITS>1</INVPOS><INVPOS><UNIQUEID>Y</INVPOS><INVPOS><UNIQUEID>Y<UNITS>1,5</INVPOS>";
  const auto s = parse(statement(transactions, positions));
  EXPECT_EQ(s.skipped, 33u);
  ASSERT_EQ(s.warnings.size(), 25u);
  EXPECT_EQ(s.warnings[0], "ofx: skipping BUYSTOCK row with no FITID");
  EXPECT_EQ(s.warnings[10], "ofx: skipping FITID d0 (BUYSTOCK) with an unreadable DTTRADE \"2024\"");
  EXPECT_EQ(s.warnings[20], "ofx: skipping position for Z with zero units");

  // The last three positions above fall beyond the 25 kept warnings, so their texts are checked
  // here in a statement of their own.
  const auto few = parse(statement("",
                                   "<INVPOS><UNITS>1</INVPOS><INVPOS><UNIQUEID>Y</INVPOS>"
                                   "<INVPOS><UNIQUEID>Y<UNITS>1,5</INVPOS>"));
  EXPECT_EQ(few.warnings, (std::vector<std::string>{"ofx: skipping position with no <SECID>",
                                                    "ofx: skipping position for Y with no UNITS",
                                                    "ofx: skipping position for Y with unparseable UNITS"}));
}

// What a statement says beyond its rows: the cash balance, the positions' own prices and
// values as of their price date, the securities' names and kinds, the broker, and one
// security listed once per sub-account.
TEST(OfxReader, CashPricesNamesKindsAndBrokerOfAStatement) {
  const auto s = parse(fixture("sgml-cash-prices-names.ofx"));
  EXPECT_EQ(row_lines(s), (std::vector<std::string>{
                              "B1 Buy INTC 100 3000.00 77001234",
                              "K1 Interest CASH 0 -12.34 77001234",
                              "K2 Fee CASH 0 25.00 77001234",
                              "K3 Fee CASH 0 2.50 77001234",
                              "K4 Transfer CASH 0 -20000.00 77001234",
                              "K5 Transfer CASH 0 500.00 77001234",
                              "K6 Transfer CASH 0 100.00 77001234",
                          }));
  // One memo for each row, in the order of the rows above, with an empty string where the file
  // gives none.
  std::vector<std::string> memos;
  for (const core::StatementRow& r : s.rows) memos.push_back(r.memo);
  // MEMO, else NAME, else nothing.
  EXPECT_EQ(memos, (std::vector<std::string>{"", "INTEREST EARNED", "LATE SETTLEMENT FEE", "SERVICE CHARGE",
                                             "Opening deposit", "Transfer to bank", ""}));
  std::vector<std::string> priced;
  // Price times quantity should agree with the value in each line: 100 × 31.25 = 3125.00 and 25 ×
  // 450.00 = 11250.00. For the bond the price is worked back from the value, 544.81 / 5 = 108.962.
  for (const core::StatementHolding& h : s.holdings)
    priced.push_back(h.symbol + " " + h.quantity.to_string() + " " + (h.price ? h.price->to_string() : "-") +
                     " " + (h.market_value ? h.market_value->to_string() : "-") + " " +
                     core::format_local_datetime(h.as_of));
  EXPECT_EQ(priced, (std::vector<std::string>{
                        "INTC 100 31.25 3125.00 2024-06-28T16:00:00",
                        "EXFAX 25 450.00 11250.00 2024-06-28T16:00:00",    // two sub-accounts added
                        "912828ZQ6 5 108.962 544.81 2024-06-27T00:00:00",  // priced by its value
                    }));
  EXPECT_EQ(s.tickers, (std::vector<std::string>{"912828ZQ6", "EXFAX", "INTC"}));
  EXPECT_EQ(security_lines(s), (std::vector<std::string>{
                                   "912828ZQ6|US TREASURY NOTE 0.625% 05/15/2030|912828ZQ6|bond",
                                   "EXFAX|EXAMPLE 500 INDEX FUND ADMIRAL|922908710|mutual_fund",
                                   "INTC|INTEL CORP|458140100|stock",
                               }));
  ASSERT_EQ(s.account_details.size(), 1u);
  const core::StatementAccount& account = s.account_details[0];
  EXPECT_EQ(account.key, "77001234");
  EXPECT_EQ(account.broker_id, "first-broker.example");
  // This is the balance the statement gives, not a sum of its rows: the rows above add up to
  // 16384.84 in cash, because the account may hold money from before the period.
  EXPECT_EQ(account.cash, std::optional(Decimal::parse("18073.98").value()));
  EXPECT_EQ(account.account_type, std::nullopt);
  EXPECT_TRUE(s.warnings.empty());
}

// An option's units are contracts and its unit price a share's: its quantity is kept in shares
// (the contract's SHPERCTRCT, else 100), so the statement's 3.10 a share is its price and the
// quantity times the price is the 310.00 a contract is worth, in its position and its trades.
TEST(OfxReader, AnOptionKeepsItsPriceAShareAndItsValueAContract) {
  // The buy states its contract size in the transaction, but the sell does not, so the sell
  // depends on the security list added below. The stock position is there for contrast: it has no
  // contract size, and its quantity must stay 100.
  std::string text = statement(
      "<BUYOPT><INVBUY><INVTRAN><FITID>o1<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>AAPL240621C00200000"
      "</SECID><UNITS>2<UNITPRICE>3.10<TOTAL>-620.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY>"
      "<OPTBUYTYPE>BUYTOOPEN<SHPERCTRCT>100</BUYOPT>"
      "<SELLOPT><INVSELL><INVTRAN><FITID>o2<DTTRADE>20240111</INVTRAN><SECID><UNIQUEID>MINI"
      "</SECID><UNITS>-3<UNITPRICE>1.50<TOTAL>15.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVSELL>"
      "<OPTSELLTYPE>SELLTOCLOSE</SELLOPT>",
      "<POSOPT><INVPOS><SECID><UNIQUEID>AAPL240621C00200000</SECID><UNITS>1<UNITPRICE>3.10"
      "<MKTVAL>310.00<DTPRICEASOF>20240603</INVPOS></POSOPT>"
      "<POSSTOCK><INVPOS><SECID><UNIQUEID>INTC</SECID><UNITS>100<UNITPRICE>25.37"
      "<MKTVAL>2537.49<DTPRICEASOF>20240603</INVPOS></POSSTOCK>");
  // The helper has no place for a security list, so it is inserted in front of the statement. MINI
  // has a contract size of 10, unlike the usual 100, so its row shows whether the file's own size
  // was used.
  text.insert(text.find("<INVSTMTRS>"),
              "<SECLIST><OPTINFO><SECINFO><SECID><UNIQUEID>AAPL240621C00200000</SECID>"
              "<SECNAME>AAPL Jun 21 2024 200 Call<TICKER>AAPL240621C00200000</SECINFO><OPTTYPE>CALL"
              "<STRIKEPRICE>200<SHPERCTRCT>100</OPTINFO>"
              "<OPTINFO><SECINFO><SECID><UNIQUEID>MINI</SECID><SECNAME>Mini put<TICKER>MINI</SECINFO>"
              "<OPTTYPE>PUT<STRIKEPRICE>50<SHPERCTRCT>10</OPTINFO>"
              "<STOCKINFO><SECINFO><SECID><UNIQUEID>INTC</SECID>"
              "<SECNAME>INTEL<TICKER>INTC</SECINFO></STOCKINFO></SECLIST>");
  const auto s = parse(text);
  std::vector<std::string> held;
  for (const core::StatementHolding& h : s.holdings)
    held.push_back(h.symbol + " " + h.quantity.to_string() + " @ " + (h.price ? h.price->to_string() : "-") +
                   " = " + (h.market_value ? h.market_value->to_string() : "-"));
  // One contract becomes 100 shares, and 100 × 3.10 = 310.00 matches the stated value. The stock's
  // price is 25.3749 rather than the 25.37 in the file, because the market value wins and 2537.49
  // / 100 gives the finer figure.
  EXPECT_EQ(held, (std::vector<std::string>{"AAPL240621C00200000 100 @ 3.10 = 310.00",
                                            "INTC 100 @ 25.3749 = 2537.49"}));
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].quantity.to_string(), "200") << "two contracts of 100 shares";
  EXPECT_EQ(s.rows[0].price.to_string(), "3.10");
  EXPECT_EQ(s.rows[0].amount.to_string(), "620.00");
  // Three contracts of 10 make 30 shares, and the minus of the sale is kept. With the default size
  // it would be -300. The amount comes from TOTAL and is not scaled by the contract size.
  EXPECT_EQ(s.rows[1].quantity.to_string(), "-30") << "the file's own contract size";
  EXPECT_EQ(s.rows[1].amount.to_string(), "-15.00");
}

// Shares moved in carry the cost the statement gives: their average cost, else their unit
// price, else none; shares moved out carry none.
TEST(OfxReader, SharesMovedInCarryTheirAverageCostElseTheirPrice) {
  // The units are written as 20 for both directions, so the minus of shares moved out has to come
  // from TFERACTION. The last argument holds the cost fields, which are the only other thing that
  // varies.
  const auto transfer = [](const char* fitid, const char* action, const char* fields) {
    return std::string("<TRANSFER><INVTRAN><FITID>") + fitid +
           "<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>VTI</SECID><SUBACCTSEC>CASH<UNITS>20<TFERACTION>" +
           action + "<POSTYPE>LONG" + fields + "</TRANSFER>";
  };
  const auto s = parse(statement(transfer("A", "IN", "<AVGCOSTBASIS>180<UNITPRICE>201.50") +
                                 transfer("P", "IN", "<UNITPRICE>90.08") + transfer("N", "IN", "") +
                                 transfer("O", "OUT", "<AVGCOSTBASIS>180")));
  std::vector<std::string> moved;
  for (const core::StatementRow& r : s.rows)
    moved.push_back(r.reference + " " + r.quantity.to_string() + " " + r.price.to_string() + " " +
                    r.amount.to_string());
  // The last number is the cost carried in, with a minus: 20 × 180 = 3600 from the average cost,
  // and 20 × 90.08 = 1801.60 where there is only a unit price. Row A keeps 201.50 as its price
  // although its cost comes from the average, so the two must not be derived from each other.
  EXPECT_EQ(moved,
            (std::vector<std::string>{"A 20 201.50 -3600", "P 20 90.08 -1801.60", "N 20 0 0", "O -20 0 0"}));
}

// The statement has no transactions and no positions, and still has to give an account with its
// type set, so the type can't depend on rows being read.
TEST(OfxReader, RetirementPlansAreNamed) {
  const std::string plan =
      "<OFX><INVSTMTRS><CURDEF>USD<INVACCTFROM><BROKERID>b<ACCTID>401</INVACCTFROM>"
      "<INV401KBAL><TOTAL>100</INV401KBAL></INVSTMTRS></OFX>";
  const auto s = parse(plan);
  ASSERT_EQ(s.account_details.size(), 1u);
  EXPECT_EQ(s.account_details[0].account_type, std::optional(core::AccountType(core::AccountType::Plan401k)));
}

// A statement figure that does not read is no zero: the cash stays unset, the position is
// valued by what did read, and the account carries the warning the review and the commit
// show. A stated market value is what the position is worth, not units times a rounded price.
TEST(OfxReader, StatementFiguresReadOrSaidUnreadable) {
  // Each case varies three figures and states what is kept and what the account says about it. The
  // units stay at 100.911, chosen so that the two ways of valuing differ by a cent: 100.911 ×
  // 24.19 = 2441.03709, which is 2441.04 to the cent, against a stated 2441.03. The result
  // therefore shows which figure was used.
  struct Case {
    std::string cash, unit_price, market_value;  // "" leaves the field out
    std::optional<std::string> stored_cash;
    std::optional<std::string> value;  // units times the stored price, to the cent
    std::vector<std::string> figures;
  };
  const std::string kept = " \u2014 the account's cash is not changed";
  // A market value that reads comes first, then units times price, then no price at all. Some bad
  // figures look right at first sight: 18O73.98 holds the letter O and 24.l9 the letter l. They
  // are quoted as written so that the user can see the cause. When price and market value both
  // fail, one message names the two together.
  const std::vector<Case> cases = {
      {"18073.98", "24.19", "2441.03", "18073.98", "2441.03", {}},
      {"18073.98", "24.19", "", "18073.98", "2441.04", {}},
      {"18073.98", "", "2441.03", "18073.98", "2441.03", {}},
      {"abc", "24.19", "2441.03", std::nullopt, "2441.03", {"Cash balance unreadable: \"abc\"" + kept}},
      {"18O73.98",
       "24.19",
       "2441.03",
       std::nullopt,
       "2441.03",
       {"Cash balance unreadable: \"18O73.98\"" + kept}},
      {"18,073.98",
       "24.19",
       "2441.03",
       std::nullopt,
       "2441.03",
       {"Cash balance unreadable: \"18,073.98\"" + kept}},
      {"18,O73.98",
       "24.19",
       "2441.03",
       std::nullopt,
       "2441.03",
       {"Cash balance unreadable: \"18,O73.98\"" + kept}},
      {"18073.98",
       "24.l9",
       "2441.03",
       "18073.98",
       "2441.03",
       {"Unit price of INTC unreadable: \"24.l9\" \u2014 its value is the stated market value"}},
      {"18073.98",
       "24.19",
       "2,441.03",
       "18073.98",
       "2441.04",
       {"Market value of INTC unreadable: \"2,441.03\" \u2014 its value is units \u00d7 unit price"}},
      {"18073.98",
       "24.l9",
       "",
       "18073.98",
       std::nullopt,
       {"Unit price of INTC unreadable: \"24.l9\" \u2014 its price is not changed"}},
      {"x",
       "24.l9",
       "2,441.03",
       std::nullopt,
       std::nullopt,
       {"Cash balance unreadable: \"x\"" + kept,
        "Unit price \"24.l9\" and market value \"2,441.03\" of INTC unreadable \u2014 its price is not "
        "changed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash + " / " + c.unit_price + " / " + c.market_value);
    // Leaves out the whole element for an empty value, since an element that is missing and one
    // that is unreadable are different cases: only the second adds a message to the account.
    const auto field = [](std::string_view name, const std::string& v) {
      return v.empty() ? std::string() : "<" + std::string(name) + ">" + v;
    };
    const std::string position = "<INVPOS><SECID><UNIQUEID>458140100</SECID><UNITS>100.911" +
                                 field("UNITPRICE", c.unit_price) + field("MKTVAL", c.market_value) +
                                 "<DTPRICEASOF>20240628</INVPOS>";
    const auto s = parse(
        "<OFX><SECLIST><STOCKINFO><SECINFO><SECID><UNIQUEID>458140100</SECID><TICKER>INTC</SECINFO>"
        "</STOCKINFO></SECLIST><INVSTMTRS><CURDEF>USD<INVACCTFROM><ACCTID>77001234</INVACCTFROM>"
        "<INVPOSLIST>" +
        position + "</INVPOSLIST><INVBAL><AVAILCASH>" + c.cash + "</INVBAL></INVSTMTRS></OFX>");
    ASSERT_EQ(s.account_details.size(), 1u);
    const core::StatementAccount& account = s.account_details[0];
    EXPECT_EQ(account.cash ? std::optional(account.cash->to_string()) : std::nullopt, c.stored_cash);
    EXPECT_EQ(account.unreadable_figures, c.figures);
    ASSERT_EQ(s.holdings.size(), 1u);
    const core::StatementHolding& h = s.holdings[0];
    std::optional<std::string> value;
    // The stored price may be worked back from the market value, so it must carry enough decimals
    // for this product to round to the stated 2441.03 again. With no price there is no value to
    // compare.
    if (h.price) value = h.price->checked_mul(h.quantity)->rescale(2)->to_string();
    EXPECT_EQ(value, c.value);
    // Kept figures skip no row, and are no reader warning.
    EXPECT_EQ(s.skipped, 0u);
    EXPECT_TRUE(s.warnings.empty());
  }
}

// A position without its own price date holds as the statement it is listed in: dated at
// the statement's DTASOF, now only where the statement names no day or a day to come.
TEST(OfxReader, PositionsWithoutPriceDateAreDatedAsTheirStatement) {
  // The lower-case id shows as Q, and the short position keeps its -4. It has no DTPRICEASOF of
  // its own; the lambda below adds one where a case needs it.
  const std::string position = "<INVPOS><UNIQUEID>q<POSTYPE>short<UNITS>-4</INVPOS>";
  const auto dated = [&](std::string_view as_of, std::string_view priced = "") {
    std::string text = statement("", position);
    // Each insert looks up its own place, so the first does not upset the second: the price date
    // goes inside the position, the statement date in front of CURDEF. Empty arguments leave the
    // text unchanged.
    text.insert(text.find("</INVPOS>"), priced);
    text.insert(text.find("<CURDEF>"), as_of);
    return text;
  };
  struct Case {
    std::string name;
    std::string text;
    std::string want;
  };
  // The order tried is the position's own date, then the statement's, then the clock. The zone in
  // the third case is not applied, so 16:00 stays 16:00. The unreadable date has dashes in it,
  // which the date reader refuses, and it then counts as no date.
  const std::vector<Case> cases = {
      {"no statement date", statement("", position), "A1 Q -4 0 2026-12-17T09:00:00 USD"},
      {"the statement's date", dated("<DTASOF>20240628"), "A1 Q -4 0 2024-06-28T00:00:00 USD"},
      {"the statement's date and time", dated("<DTASOF>20240628160000.000[-4:EDT]"),
       "A1 Q -4 0 2024-06-28T16:00:00 USD"},
      {"a day to come", dated("<DTASOF>20270105"), "A1 Q -4 0 2026-12-17T09:00:00 USD"},
      {"an unreadable date", dated("<DTASOF>2024-06-28"), "A1 Q -4 0 2026-12-17T09:00:00 USD"},
      {"its own price date first", dated("<DTASOF>20240628", "<DTPRICEASOF>20240627"),
       "A1 Q -4 0 2024-06-27T00:00:00 USD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holding_lines(parse(c.text)), std::vector<std::string>{c.want});
  }
}

TEST(OfxReader, AnAmountOutOfRangeSkipsTheRowWithAWarning) {
  // The buy has no TOTAL, so its amount would be this number times itself. The split would add new
  // less old units, which with a negative old figure is twice the number. Neither result fits, and
  // both rows must be skipped and counted instead of wrapping or throwing.
  const std::string huge = "79228162514264337593543950335";
  const auto s = parse(statement("<BUYSTOCK><FITID>1<DTTRADE>20240102<UNITS>" + huge + "<UNITPRICE>" + huge +
                                 "</BUYSTOCK><SPLIT><FITID>2<DTTRADE>20240102<NEWUNITS>" + huge +
                                 "<OLDUNITS>-" + huge + "</SPLIT>"));
  EXPECT_TRUE(s.rows.empty());
  EXPECT_EQ(s.skipped, 2u);
}

// These files come with forms the built cases do not cover: references containing dots and
// brackets, account ids with spaces in them, and long runs of decimals. The expected text keeps
// the decimals as the file has them, so a change in how numbers are scaled shows up here.
TEST(OfxReader, RealStatements) {
  const auto vanguard = parse(fixture("vanguard.ofx"));
  EXPECT_EQ(vanguard.accounts, (std::vector<std::string>{"01234567890"}));
  EXPECT_EQ(row_lines(vanguard),
            (std::vector<std::string>{"01234567890.0123.07152011.0 Sell VFIAX -42.123 -4212.3 01234567890"}));
  // One fund listed twice (two lines of one sub-account here) is held once, their sum.
  EXPECT_EQ(holding_lines(vanguard),
            (std::vector<std::string>{"01234567890 VFIAX 244.2 0 2011-07-26T16:00:00 USD"}));
  EXPECT_EQ(vanguard.holdings.at(0).market_value.value().to_string(), "24479.72");
  EXPECT_EQ(vanguard.tickers, (std::vector<std::string>{"VFIAX"}));
  // The file describes the fund twice under one CUSIP; the later description holds.
  EXPECT_EQ(security_lines(vanguard),
            (std::vector<std::string>{"VFIAX|Name of share|012345678|mutual_fund"}));

  const auto fidelity = parse(fixture("fidelity-brokerage.ofx"));
  EXPECT_EQ(row_lines(fidelity), (std::vector<std::string>{
                                     "FIT_ID_1 Buy FCASH 50.00000 50.0000 SomeAccountId",
                                     "FIT_ID_2 Sell FCASH -50.01000 -50.0100 SomeAccountId",
                                     "FIT_ID_3 Transfer CASH 0 -50.0000 SomeAccountId",
                                     "FIT_ID_4 Transfer CASH 0 50.0100 SomeAccountId",
                                 }));
  // The price keeps its nine decimals, as reading a value does not shorten it.
  EXPECT_EQ(fidelity.rows.at(0).price.to_string(), "1.000000000");

  const auto medium = parse(fixture("investment_medium.ofx"));
  EXPECT_EQ(row_lines(medium), (std::vector<std::string>{
                                   "20091215.U489357.e.USD.1510480481 Transfer CASH 0 3.65 ABC123",
                                   "20091215.U489357.e.USD.1510982018 Transfer CASH 0 -3.35 ABC123",
                                   "20091215.U489357.e.USD.1511863617 Transfer CASH 0 3.65 ABC123",
                               }));
  for (const auto& r : medium.rows)
    EXPECT_EQ(r.currency, core::Currency::USD);  // the CURRENCY aggregate wins

  const auto tiaa = parse(fixture("tiaacref.ofx"));
  // The account id holds spaces and is one account, not three.
  EXPECT_EQ(tiaa.accounts, (std::vector<std::string>{"111A1111 22B222 33C333"}));
  EXPECT_EQ(
      row_lines(tiaa),
      (std::vector<std::string>{
          "TIAA#20170307160000.000[-4:EDT]160000.000[-4:EDT] Transfer TIAATRAD 0 0 111A1111 22B222 33C333"}));
  // There are six holdings but three tickers: the other three securities have only their ids,
  // which serve as symbols below with "-" for the name, the CUSIP and the kind.
  EXPECT_EQ(tiaa.holdings.size(), 6u);
  EXPECT_EQ(tiaa.tickers, (std::vector<std::string>{"QCBMIX", "QREARX", "TIAATRAD"}));
  EXPECT_EQ(security_lines(tiaa), (std::vector<std::string>{
                                      "222222126|-|-|-",
                                      "222222217|-|-|-",
                                      "222222258|-|-|-",
                                      "QCBMIX|CREF Bond Market R3|222222233|other",
                                      "QREARX|TIAA Real Estate|333333200|other",
                                      "TIAATRAD|TIAA Traditional|111111111|other",
                                  }));
}

TEST(OfxReader, NotUtf8ReadsAsWindows1252AndTheFingerprintCoversTheBytes) {
  // Neither 0x80 nor 0xE9 is part of a valid UTF-8 sequence here, so the whole file is read in the
  // Windows code page. The security description stands before the statement and its ticker is N/A,
  // so X1 is what links it to the position.
  const std::string bytes = "<SECINFO><UNIQUEID>X1<TICKER>N/A<SECNAME>Fonds \x80 caf\xE9</SECINFO>" +
                            statement("", "<INVPOS><UNIQUEID>X1<UNITS>2</INVPOS>");
  const auto s = parse(bytes);
  ASSERT_EQ(s.securities.size(), 1u);
  EXPECT_EQ(s.securities[0].name, std::optional<std::string>("Fonds \xE2\x82\xAC caf\xC3\xA9"));
  EXPECT_EQ(s.encoding, core::StatementEncoding::Windows1252);
  // A SHA-256 digest is 32 bytes, which makes 64 hexadecimal digits. The added space below changes
  // nothing in what is read, so a different fingerprint shows that it is taken over the bytes and
  // not over the parsed statement.
  EXPECT_EQ(s.file_sha256.size(), 64u);
  EXPECT_EQ(parse(bytes).file_sha256, s.file_sha256);
  EXPECT_NE(parse(bytes + " ").file_sha256, s.file_sha256);
}

// There is no expected statement here, only rules that must hold for whatever comes out: no crash,
// at most 25 warnings kept, and a skipped count no lower than the number of warnings.
TEST(OfxReader, MutilatedInputsNeverCrash) {
  std::vector<std::string> inputs = {
      "",
      "<",
      "<<<>>>",
      "<OFX><INVSTMTRS><BUYSTOCK>",
      "<FITID>",
      "</INVSTMTRS>",
      "<INVSTMTRS><BUYSTOCK><FITID><DTTRADE><UNITS><TOTAL></BUYSTOCK></INVSTMTRS>",
      "<INVPOS><UNIQUEID><UNITS></INVPOS>",
      "<SECINFO></SECINFO><SECINFO>"};
  for (const char* name : {"vanguard.ofx", "fidelity-brokerage.ofx", "xml-v2-investments.ofx"}) {
    const std::string whole = fixture(name);
    // Cuts each file at every 97th byte, starting with an empty text, so the breaks fall inside
    // tags, values and aggregates without trying every length.
    for (size_t cut = 0; cut < whole.size(); cut += 97) inputs.push_back(whole.substr(0, cut));
  }
  // A constant seed makes the noise repeat from run to run, so a failing input can be produced
  // again. The distribution is over int because the standard does not allow char there, and each
  // value is then narrowed to a byte.
  std::mt19937 random(17);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int n = 0; n < 20; ++n) {
    std::string noise(512, '\0');
    for (char& c : noise) c = static_cast<char>(byte(random));
    inputs.push_back(noise);
    // Bare noise is likely to be refused early. Wrapped in a statement, the same bytes reach the
    // code that looks for transactions.
    inputs.push_back(statement(noise));
  }
  for (const std::string& input : inputs) {
    const auto s = read(input);
    if (!s.ok()) continue;  // a refusal is an answer too
    EXPECT_EQ(s->format, "ofx");
    EXPECT_LE(s->warnings.size(), 25u);
    EXPECT_GE(s->skipped, s->warnings.size());
  }
}

TEST(OfxReader, UnreadableFileIsAnError) {
  const auto missing = read_statement("/nonexistent/folder/statement.ofx");
  ASSERT_FALSE(missing.ok());
  // The end of the message is the system's own text for a missing file, so it depends on the
  // platform's wording.
  EXPECT_EQ(missing.error().fmt(),
            "failed to read /nonexistent/folder/statement.ofx: No such file or directory");
  const auto real = read_statement(std::string(VEK_TEST_DATA_DIR) + "/import/ofx/vanguard.ofx");
  ASSERT_TRUE(real.ok());
  // The name kept is the file name alone, without the folders of the path it was read from.
  EXPECT_EQ(real->source_name, "vanguard.ofx");
}

// Opening a pipe for reading would wait for a writer; it is refused before it is opened.
TEST(OfxReader, ANamedPipeIsRefusedWithoutWaiting) {
  testing::TempDir dir;
  const std::filesystem::path fifo = dir / "statement.ofx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // If the pipe were opened, this call would block for want of a writer, so a mistake in the order
  // of check and open shows as a test that hangs, not as a failed comparison.
  const auto refused = read_statement(fifo);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().fmt(), "failed to read " + fifo.string() + ": not a regular file");
}

// An error that began as a core error must come back equal to the original, without being wrapped
// a second time. An error of the data layer's own has no counterpart, so it turns into invalid
// input carrying its formatted text, and its kind survives only in that text.
TEST(DataErrorToCore, CoreErrorsPassThroughOthersBecomeTheirText) {
  const auto core = core::CoreError::invalid_input("bad");
  EXPECT_EQ(DataError::from_core(core).to_string(), core);
  EXPECT_EQ(DataError::io("disk gone").to_string(),
            core::CoreError::invalid_input(DataError::io("disk gone").fmt()));
}

}  // namespace
}  // namespace vek::data::import_ofx
