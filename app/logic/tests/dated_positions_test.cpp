/*
 * Feeds text as a person would type it into the position form's readers and checks the exact value
 * or refusal that comes back. The first tests take single fields: numbers through
 * parse_decimal_input and read_amount, tickers through resolve_security_id. The later ones build a
 * whole SnapshotInput, mostly with positions(), and pass it with a list of known ids to
 * snapshot_rows, which gives either rows ready to store or one error with a message, a field and a
 * row. Refusal texts are compared word for word, so a change of wording in the form has to be made
 * here too.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/accounts/dated_positions.h"
#include "core/datetime.h"

namespace vek::app::accounts {
namespace {
namespace dated_positions_test {

// Compares by text rather than by number so that the scale is checked as well: "1234.50" must keep
// its last zero, which a numeric comparison would let slip.
std::optional<std::string> read(std::string_view text) {
  const auto d = parse_decimal_input(text);
  return d ? std::optional(d->to_string()) : std::nullopt;
}

// This reader takes no decimal mark: spaces, dollar signs and commas simply go, wherever they
// stand. " $ , " therefore leaves nothing to read and gives no value, just as the empty text does.
TEST(DatedPositionsInput, AmountsDropSpacesDollarsAndCommas) {
  EXPECT_EQ(read("$1,234.50"), "1234.50");
  EXPECT_EQ(read("$ 1 234.5"), "1234.5");
  EXPECT_EQ(read("1\u00a0234"), "1234");
  EXPECT_EQ(read(" -5 "), "-5");
  EXPECT_EQ(read("0"), "0");
  EXPECT_EQ(read("12abc"), std::nullopt);
  EXPECT_EQ(read(""), std::nullopt);
  EXPECT_EQ(read(" $ , "), std::nullopt);
}

// What the form takes from a typed number, by the locale's decimal mark: a value only when
// the text reads one way; otherwise why not.
TEST(DatedPositionsInput, NumbersReadExactlyOrAreRefusedWithTheReason) {
  constexpr auto P = DecimalMark::Point;
  constexpr auto C = DecimalMark::Comma;
  // Each row sets exactly one of value and refusal. The loop dereferences refusal whenever value
  // is empty, so a row with neither would be undefined behaviour.
  struct Case {
    const char* text;
    DecimalMark mark;
    std::optional<std::string> value;
    std::optional<AmountRefusal> refusal;
  };
  // 27 zeros and a 1 make 28 decimal places, which must come back digit for digit; one more zero
  // makes 29, which is refused instead of rounded. Both strings have to outlive the table, because
  // Case keeps just the pointer from c_str().
  const std::string places28 = "0." + std::string(27, '0') + "1";
  const std::string places29 = "0." + std::string(28, '0') + "1";
  // Under Point, "1,500" has three digits after its comma and reads as 1500, while "1,5" has one
  // and is refused instead of being guessed as 1.5 or 15. "12,34,567" fails on its middle group of
  // two, ",500" for having no digit before the mark, and "1500.2,5" for grouping after the decimal
  // mark. An exponent is refused whatever its size: 1E3 would fit easily and is still turned down.
  const std::vector<Case> cases = {
      {"1,5", P, std::nullopt, AmountRefusal::Grouping},
      {"1,5", C, "1.5", std::nullopt},
      {"1.5", P, "1.5", std::nullopt},
      {"1.5", C, std::nullopt, AmountRefusal::Grouping},
      {"1,500", P, "1500", std::nullopt},
      {"1.500,25", C, "1500.25", std::nullopt},
      {"12,345,678.9", P, "12345678.9", std::nullopt},
      {"12,34,567", P, std::nullopt, AmountRefusal::Grouping},
      {",500", P, std::nullopt, AmountRefusal::Grouping},
      {"1500.2,5", P, std::nullopt, AmountRefusal::Grouping},
      {"1e-400", P, std::nullopt, AmountRefusal::Exponent},
      {"1E3", P, std::nullopt, AmountRefusal::Exponent},
      {"1e309", P, std::nullopt, AmountRefusal::Exponent},
      {"NaN", P, std::nullopt, AmountRefusal::NotANumber},
      {"inf", P, std::nullopt, AmountRefusal::NotANumber},
      {"1\a", P, std::nullopt, AmountRefusal::ControlCharacter},
      {"\x1b[31m5", P, std::nullopt, AmountRefusal::ControlCharacter},
      {"2,5e3", C, std::nullopt, AmountRefusal::Exponent},
      {places28.c_str(), P, places28, std::nullopt},
      {places29.c_str(), P, std::nullopt, AmountRefusal::TooPrecise},
      {"1234567890123456789012345.123456", P, std::nullopt, AmountRefusal::TooPrecise},
      {"79228162514264337593543950336", P, std::nullopt, AmountRefusal::TooLarge},
      {"1.2.3", P, std::nullopt, AmountRefusal::NotANumber},
      {"--5", P, std::nullopt, AmountRefusal::NotANumber},
      {"0x10", P, std::nullopt, AmountRefusal::NotANumber},
      {" - ", P, std::nullopt, AmountRefusal::NotANumber},
      {"  ", P, std::nullopt, AmountRefusal::Empty},
      // A space groups three digits of the whole part, as the other mark does; it never joins
      // two numbers.
      {"1 5", P, std::nullopt, AmountRefusal::SpaceGrouping},
      {"1\u00a05", C, std::nullopt, AmountRefusal::SpaceGrouping},
      {"12 34", P, std::nullopt, AmountRefusal::SpaceGrouping},
      {"1234 567", P, std::nullopt, AmountRefusal::SpaceGrouping},
      {"1.5 5", P, std::nullopt, AmountRefusal::SpaceGrouping},
      {"1,500 000", P, std::nullopt, AmountRefusal::Grouping},
      {"1 500 000", P, "1500000", std::nullopt},
      {"1\u00a0500,25", C, "1500.25", std::nullopt},
      {"- 1 500", P, "-1500", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = read_amount(c.text, c.mark);
    // The same text can stand in the table under both marks, as "1,5" and "1.5" do, so the failure
    // text has to name the mark too.
    const std::string where = std::string(c.text) + (c.mark == C ? " (comma)" : " (point)");
    if (c.value) {
      // The ASSERT leaves the test on failure, which keeps the next line from reading a value that
      // is not there.
      ASSERT_TRUE(got) << where;
      EXPECT_EQ(got->to_string(), *c.value) << where;
    } else {
      ASSERT_FALSE(got) << where;
      EXPECT_EQ(got.error(), *c.refusal) << where;
    }
  }
}

TEST(DatedPositionsInput, TickersResolveExactlyThenByAsciiCaseThenUpperCased) {
  // A std::map walks its keys in byte order, capitals before small letters: AAPL, BRK.b, VTI, Vti,
  // aapl. That order decides between keys that differ by case alone, so "vti" finds VTI before
  // Vti, although Vti is written first here.
  const std::map<std::string, int> known = {{"AAPL", 0}, {"BRK.b", 0}, {"aapl", 0}, {"Vti", 0}, {"VTI", 0}};
  EXPECT_EQ(resolve_security_id("aapl", known), "aapl") << "an exact key first";
  EXPECT_EQ(resolve_security_id(" Aapl ", known), "AAPL") << "then byte order of the keys";
  // A match returns the stored key, not the typed text upper-cased; "BRK.B" would be a second id
  // for the same holding.
  EXPECT_EQ(resolve_security_id("brk.B", known), "BRK.b") << "kept as stored";
  EXPECT_EQ(resolve_security_id("vti", known), "VTI");
  EXPECT_EQ(resolve_security_id("msft", known), "MSFT");
  // Full upper-casing can change the length: ß becomes SS, so six letters turn into seven.
  EXPECT_EQ(resolve_security_id("straße", known), "STRASSE") << "full upper case without a match";
  EXPECT_EQ(resolve_security_id("é", std::map<std::string, int>{{"É", 0}}), "É")
      << "only ASCII folds in the match; the fallback still upper-cases";
}

// Builds a form that passes unless its rows are at fault, so each test changes just the part it is
// about. The spaces around the date are deliberate input: the date has to be trimmed before it is
// read. The decimal mark and today keep their defaults; with that default mark "$1,500.25" reads
// as 1500.25.
SnapshotInput positions(std::vector<PositionInput> rows) {
  SnapshotInput in;
  in.account_id = "acct-1";
  in.date_text = " 2025-03-31 ";
  in.rows = std::move(rows);
  in.currency = core::Currency::EUR;
  return in;
}

TEST(DatedPositionsSave, TheFirstFailureInOrderStopsTheSave) {
  const std::vector<std::string> known = {"AAPL", "BRK.b"};
  struct Case {
    SnapshotInput input;
    std::string message;
  };
  // The row is valid, which leaves the date as the sole reason to refuse.
  SnapshotInput bad_date = positions({{"aapl", "1", "1"}});
  bad_date.date_text = "2025-02-30";
  SnapshotInput total = positions({});
  total.total_value_only = true;
  // Copies total on each call, so one case's text never reaches another. The flag for total-value
  // mode comes along with the copy.
  const auto with_total = [&](std::string text) {
    SnapshotInput t = total;
    t.account_value_text = std::move(text);
    return t;
  };
  // Rows are checked from the top, and the first bad one ends the save: in the last case msft's
  // negative basis is reported, not the missing ticker below it. A row with nothing but blanks is
  // skipped, so two of them count as no position at all, while a row with a quantity and no ticker
  // is an error. Messages show the ticker trimmed but in the case it was typed, "msft" and not
  // "MSFT".
  const std::vector<Case> cases = {
      {bad_date, "There is no date 2025-02-30 on the calendar; enter the date as YYYY-MM-DD."},
      {with_total("-1"), "The account value cannot be negative; enter what the account holds."},
      {with_total("ten"), "The account value \u201cten\u201d does not read exactly: it is not a number."},
      {with_total(""), "Enter the account value as a number."},
      {positions({{"", "10", ""}, {"aapl", "1", "1"}}), "Every position needs a ticker."},
      {positions({{" ", " ", " "}, {"", "", ""}}), "Add at least one position before saving."},
      {positions({{" msft ", "x", "1"}}),
       "The quantity for msft \u201cx\u201d does not read exactly: it is not a number."},
      // Nothing typed is asked for; anything else says what is wrong with it.
      {positions({{"XAAA", "", "1"}}), "Enter a quantity for XAAA."},
      {positions({{"XAAA", "1e309", "1"}}),
       "The quantity for XAAA \u201c1e309\u201d does not read exactly: write it out in full, without an "
       "exponent."},
      {positions({{"XAAA", "NaN", "1"}}),
       "The quantity for XAAA \u201cNaN\u201d does not read exactly: it is not a number."},
      {positions({{"XAAA", "1\a", "1"}}),
       "The quantity for XAAA \u201c1\a\u201d does not read exactly: it holds a control character."},
      {positions({{"msft", "1", ""}}), "Enter a cost basis for msft."},
      {positions({{"msft", "-1", "1"}}), "msft cannot have a negative quantity or basis."},
      {positions({{"aapl", "1", "1"}, {"msft", "1", "-2"}, {"", "3", ""}}),
       "msft cannot have a negative quantity or basis."},
  };
  for (const Case& c : cases) {
    const auto rows = snapshot_rows(c.input, known);
    // Stops before error() is asked of a result that holds rows.
    ASSERT_FALSE(rows) << c.message;
    EXPECT_EQ(rows.error().fmt(), c.message);
  }
}

// The form says why it refuses what the store cannot hold, instead of saving something else.
TEST(DatedPositionsSave, DatesAndNumbersTheStoreCannotHoldAreRefusedWithTheReason) {
  const std::vector<std::string> known = {"AAPL"};
  const auto dated = [](const char* date) {
    SnapshotInput in = positions({{"aapl", "1", "1"}});
    in.date_text = date;
    return in;
  };
  // The cost is read with the same mark as the quantity, so a Comma case must write both fields
  // that way.
  const auto typed = [](const char* quantity, const char* cost, DecimalMark mark = DecimalMark::Point) {
    SnapshotInput in = positions({{"aapl", quantity, cost}});
    in.decimal_mark = mark;
    return in;
  };
  struct Case {
    SnapshotInput input;
    std::string message;
  };
  // The limit itself is allowed: 1000000000000000.01 is refused for its last hundredth, and the
  // plain 1000000000000000 is taken further down. The limit in the message is grouped with the
  // form's own mark, so under Comma it reads 1.000.000.000.000.000. A number that reads well but
  // is too big gets this message, not the one about reading exactly.
  const std::vector<Case> cases = {
      {dated("0000-01-01"), "Enter a date from 1678 through 2261; Vek cannot store 0000-01-01."},
      {dated("1677-12-31"), "Enter a date from 1678 through 2261; Vek cannot store 1677-12-31."},
      {dated("2263-01-01"), "Enter a date from 1678 through 2261; Vek cannot store 2263-01-01."},
      {typed("1,5", "1"),
       "The quantity for aapl \u201c1,5\u201d does not read exactly: the decimal mark is \u201c.\u201d and "
       "\u201c,\u201d only groups thousands (1,500.25)."},
      {typed("1", "1.5", DecimalMark::Comma),
       "The cost basis for aapl \u201c1.5\u201d does not read exactly: the decimal mark is \u201c,\u201d and "
       "\u201c.\u201d only groups thousands (1.500,25)."},
      {typed("1e-400", "1"),
       "The quantity for aapl \u201c1e-400\u201d does not read exactly: write it out in full, without an "
       "exponent."},
      {typed("1", "ten"),
       "The cost basis for aapl \u201cten\u201d does not read exactly: it is not a number."},
      {typed("1", ""), "Enter a cost basis for aapl."},
      // A figure over the largest the totals can carry would drop its holding from them.
      {typed("99999999999999999999", "1"),
       "The quantity for aapl is more than Vek can value; enter at most 1,000,000,000,000,000."},
      {typed("1", "1000000000000000.01"),
       "The cost basis for aapl is more than Vek can value; enter at most 1,000,000,000,000,000."},
      {typed("79228162514264337593543950335", "1", DecimalMark::Comma),
       "The quantity for aapl is more than Vek can value; enter at most 1.000.000.000.000.000."},
      {typed("1 5", "1"),
       "The quantity for aapl \u201c1 5\u201d does not read exactly: a space only groups three digits of the "
       "whole part (1 500 000)."},
  };
  for (const Case& c : cases) {
    const auto rows = snapshot_rows(c.input, known);
    ASSERT_FALSE(rows) << c.message;
    EXPECT_EQ(rows.error().fmt(), c.message);
  }
  // Both end years count in full, from the first day of 1678 to the last day of 2261.
  for (const char* date : {"1678-01-01", "2261-12-31"})
    EXPECT_TRUE(snapshot_rows(dated(date), known)) << date;
  EXPECT_TRUE(snapshot_rows(typed("1000000000000000", "1,000,000,000,000,000"), known))
      << "the largest is taken";
  // Runs the comma mark through to the stored numbers: "1.234,50" loses its grouping point, its
  // comma becomes the decimal point, and the last zero stays.
  const auto comma = snapshot_rows(typed("1,5", "1.234,50", DecimalMark::Comma), known);
  ASSERT_TRUE(comma);
  EXPECT_EQ(comma.value()[0].quantity.to_string(), "1.5");
  EXPECT_EQ(comma.value()[0].cost_basis.to_string(), "1234.50");
}

// A cost or an account value is in the form's currency and takes no finer part than it
// has; trailing zeros are no finer part, and a quantity may be a fraction whatever the currency.
TEST(DatedPositionsSave, AMoneyAmountFinerThanItsCurrencyIsRefusedAtItsField) {
  const std::vector<std::string> known = {"AAPL"};
  // The blank row in front is skipped when saving but still counted, so a refusal for aapl must
  // report row 1. An index into the rows that are kept would give 0 and mark the wrong line of the
  // form.
  const auto typed = [](core::Currency currency, const char* quantity, const char* cost) {
    SnapshotInput in = positions({{"", "", ""}, {"aapl", quantity, cost}});
    in.currency = currency;
    return in;
  };
  const auto total = [](core::Currency currency, const char* value) {
    SnapshotInput in = positions({});
    in.currency = currency;
    in.total_value_only = true;
    in.account_value_text = value;
    return in;
  };
  struct Case {
    SnapshotInput input;
    std::string message;  // empty: taken
    SnapshotField field = SnapshotField::None;
  };
  // The last nonzero decimal is what counts. 1500.250 is typed with three places but needs two, so
  // USD takes it, while 1,500.255 needs three. JPY takes 150,000.00 for the same reason and
  // refuses 150000.5.
  const std::vector<Case> cases = {
      {typed(core::Currency::JPY, "10", "150000.5"),
       "The cost basis for aapl \u201c150000.5\u201d has too many decimals: JPY has no decimal places.",
       SnapshotField::CostBasis},
      {typed(core::Currency::USD, "10", "1,500.255"),
       "The cost basis for aapl \u201c1,500.255\u201d has too many decimals: USD has 2 decimal places.",
       SnapshotField::CostBasis},
      {total(core::Currency::JPY, "12.5"),
       "The account value \u201c12.5\u201d has too many decimals: JPY has no decimal places.",
       SnapshotField::AccountValue},
      {typed(core::Currency::JPY, "10", "150,000.00"), ""},
      {typed(core::Currency::USD, "10", "1500.250"), ""},
      {typed(core::Currency::JPY, "0.125", "150000"), ""},
      {total(core::Currency::JPY, "1,250"), ""},
  };
  for (const Case& c : cases) {
    const auto rows = snapshot_rows(c.input, known);
    // An accepted case has no error to look at, so it must leave the loop body before the checks
    // on error().
    if (c.message.empty()) {
      // The text after << is evaluated just when the expectation fails, so error() is not called
      // on a result that holds rows.
      EXPECT_TRUE(rows) << rows.error().fmt();
      continue;
    }
    ASSERT_FALSE(rows) << c.message;
    EXPECT_EQ(rows.error().fmt(), c.message);
    EXPECT_EQ(rows.error().field, c.field) << c.message;
    // The row is checked for a cost alone, since an account value belongs to no row.
    if (c.field == SnapshotField::CostBasis) {
      EXPECT_EQ(rows.error().row, 1u) << "the row it was typed on";
    }
  }
  // The heading names the form's currency, and the placeholder shows as many decimals as that
  // currency takes.
  EXPECT_EQ(cost_column_title(core::Currency::JPY), "Cost (JPY)");
  EXPECT_EQ(amount_placeholder(core::Currency::JPY), "0");
  EXPECT_EQ(amount_placeholder(core::Currency::USD), "0.00");
}

// A ticker Vek does not know becomes a security, so it must read as a ticker; a known id
// is taken as stored, whatever its length.
TEST(DatedPositionsSave, ANewTickerIsPrintableAndShortOrRefusedWithTheReason) {
  // At 37 characters this is over the limit of 32 for new tickers. It passes because it matches a
  // known id, so the length rule must come after the lookup or leave known ids out.
  const std::string long_known = "ACCOUNT-1-MONEY-MARKET-SWEEP-FUND-USD";
  const std::vector<std::string> known = {"AAPL", long_known};
  const std::string chars =
      "A ticker holds only letters, digits and printable signs such as . - ^ = (no control "
      "characters or emoji).";
  struct Case {
    std::string ticker;
    std::optional<std::string> message;  // none: saved
  };
  const std::vector<Case> cases = {
      {"brk.b", std::nullopt},
      {"^GSPC", std::nullopt},
      {"EURUSD=X", std::nullopt},
      {"Nestlé", std::nullopt},
      {std::string(32, 'A'), std::nullopt},
      {long_known, std::nullopt},
      {std::string(33, 'A'), "A ticker is at most 32 characters; this one has 33."},
      {std::string(10000, '9'), "A ticker is at most 32 characters; this one has 10000."},
      {"AA\x01PL", chars},
      {"AAPL\x7f", chars},
      {"\xF0\x9F\x93\x88", chars},
      {"MOON\xF0\x9F\x9A\x80", chars},
      {"AA\u200bPL", chars},
      {"\u202eLPAA", chars},
  };
  for (const Case& c : cases) {
    const auto rows = snapshot_rows(positions({{c.ticker, "1", "1"}}), known);
    // Cuts the trace to 40 bytes, because one of the tickers is 10000 characters long.
    SCOPED_TRACE(c.ticker.substr(0, 40));
    if (!c.message) {
      EXPECT_TRUE(rows) << rows.error().fmt();
      continue;
    }
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().fmt(), *c.message);
  }
}

// A refusal names the field it is about, so the form can draw that field refused; a date
// in the right shape that names no day, or one still to come, says so rather than asking
// for the shape it already has.
TEST(DatedPositionsSave, ARefusalNamesItsFieldAndADateThatIsNoDaySaysSo) {
  const std::vector<std::string> known = {"AAPL"};
  // The check against days to come needs today to be set; with none given, a late date such as
  // 2261-12-31 is taken, as an earlier test shows.
  const auto dated = [](const char* date, std::optional<core::Date> today = std::nullopt) {
    SnapshotInput in = positions({{"aapl", "1", "1"}});
    in.date_text = date;
    in.today = today;
    return in;
  };
  SnapshotInput total = positions({});
  total.total_value_only = true;
  total.account_value_text = "12k";
  SnapshotInput huge_total = total;
  huge_total.account_value_text = "2,000,000,000,000,000";
  // A fixed day keeps the results the same whenever the tests run.
  const core::Date today = core::parse_date("2027-01-03").value();
  // The row is an index into the rows as typed, blank ones included, and is 0 where the refusal
  // concerns no row, as for the date or the account value.
  struct Case {
    SnapshotInput input;
    SnapshotField field;
    size_t row;
    std::optional<std::string> message;  // none: only the field is checked
  };
  // Shape is judged before the calendar: 2026-2-3 lacks its zeros and is asked for the format,
  // whereas 2026-02-30 has the format and is told there is no such day. A negative quantity and a
  // negative cost share one message, so the field is what tells them apart. Repeats are found by
  // resolved id, which is why "aapl" clashes with " AAPL " and "new1" with "NEW1"; the later row
  // is the one marked.
  const std::vector<Case> cases = {
      {dated("2026-02-30"), SnapshotField::Date, 0,
       "There is no date 2026-02-30 on the calendar; enter the date as YYYY-MM-DD."},
      {dated("2026-13-01"), SnapshotField::Date, 0,
       "There is no date 2026-13-01 on the calendar; enter the date as YYYY-MM-DD."},
      {dated("2026/02/03"), SnapshotField::Date, 0, "Enter the date as YYYY-MM-DD."},
      {dated("2026-2-3"), SnapshotField::Date, 0, "Enter the date as YYYY-MM-DD."},
      {dated(" "), SnapshotField::Date, 0, "Enter the date as YYYY-MM-DD."},
      {dated("2027-01-04", today), SnapshotField::Date, 0,
       "2027-01-04 has not come yet; enter a date no later than today, 2027-01-03."},
      {dated("2099-01-01", today), SnapshotField::Date, 0,
       "2099-01-01 has not come yet; enter a date no later than today, 2027-01-03."},
      {total, SnapshotField::AccountValue, 0, std::nullopt},
      {huge_total, SnapshotField::AccountValue, 0,
       "The account value is more than Vek can value; enter at most 1,000,000,000,000,000."},
      {positions({{"aapl", "1", "1"}, {"", "2", ""}}), SnapshotField::Ticker, 1, std::nullopt},
      {positions({{"aapl", "1", "1"}, {std::string(33, 'A'), "1", "1"}}), SnapshotField::Ticker, 1,
       std::nullopt},
      {positions({{"aapl", "1", "1"}, {"aapl", "1,5", "1"}}), SnapshotField::Quantity, 1, std::nullopt},
      {positions({{"aapl", "-1", "1"}}), SnapshotField::Quantity, 0, std::nullopt},
      {positions({{"", "", ""}, {"aapl", "1", "abc"}}), SnapshotField::CostBasis, 1, std::nullopt},
      {positions({{"aapl", "1", "-0.01"}}), SnapshotField::CostBasis, 0, std::nullopt},
      {positions({{"", "", ""}}), SnapshotField::None, 0, "Add at least one position before saving."},
      // One row per security and day is stored, so a second row would replace the first.
      {positions({{"aapl", "10", "1"}, {"xaaa", "1", "1"}, {" AAPL ", "5", "1"}}), SnapshotField::Ticker, 2,
       "AAPL is on two rows; put its whole position on one."},
      {positions({{"new1", "1", "1"}, {"NEW1", "1", "1"}}), SnapshotField::Ticker, 1,
       "NEW1 is on two rows; put its whole position on one."},
  };
  for (const Case& c : cases) {
    // The total-value cases have no rows, and back() on an empty vector is undefined, hence the
    // test for empty first.
    SCOPED_TRACE(c.input.date_text + " " + (c.input.rows.empty() ? "" : c.input.rows.back().quantity));
    const auto rows = snapshot_rows(c.input, known);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().field, c.field);
    EXPECT_EQ(rows.error().row, c.row);
    if (c.message) {
      EXPECT_EQ(rows.error().message, *c.message);
    }
  }
  // Today itself, and any day before it, is taken.
  for (const char* date : {"2027-01-03", "2026-06-30"})
    EXPECT_TRUE(snapshot_rows(dated(date, today), known)) << date;
}

TEST(DatedPositionsSave, RowsCarryTheResolvedIdsTheDateAndTheCurrency) {
  const std::vector<std::string> known = {"AAPL", "BRK.b"};
  const auto rows =
      snapshot_rows(positions({{"aapl", "10", "$1,500.25"}, {"", "", ""}, {"brk.b", "0", "0"}}), known);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value().size(), 2u);
  const auto& first = rows.value()[0];
  EXPECT_EQ(first.account_id.str(), "acct-1");
  EXPECT_EQ(first.security_id.str(), "AAPL");
  EXPECT_EQ(core::format_date(first.as_of), "2025-03-31");
  EXPECT_EQ(first.quantity.to_string(), "10");
  EXPECT_EQ(first.cost_basis.to_string(), "1500.25");
  EXPECT_EQ(first.currency, core::Currency::EUR);
  // A position carries no value of its own; that is set for the single row of total-value mode
  // below.
  EXPECT_EQ(first.value, std::nullopt);
  EXPECT_EQ(first.source, "manual");
  EXPECT_EQ(rows.value()[1].security_id.str(), "BRK.b") << "zeros are accepted";

  // This row has a quantity but no ticker and would be refused in the normal mode, so a successful
  // save proves the rows were left alone.
  SnapshotInput total = positions({{"", "10", ""}});
  total.total_value_only = true;
  total.account_value_text = "$12,500.00";
  const auto value = snapshot_rows(total, known);
  ASSERT_TRUE(value) << "the rows are not read in total-value mode";
  ASSERT_EQ(value.value().size(), 1u);
  // A total is stored as one made-up holding: the account id with ":VALUE" after it, a quantity of
  // 1, and the typed amount as both cost and value.
  const auto& only = value.value()[0];
  EXPECT_EQ(only.security_id.str(), "acct-1:VALUE");
  EXPECT_EQ(only.quantity.to_string(), "1");
  EXPECT_EQ(only.cost_basis.to_string(), "12500.00");
  ASSERT_TRUE(only.value);
  EXPECT_EQ(only.value->to_string(), "12500.00");
}

}  // namespace dated_positions_test
}  // namespace
}  // namespace vek::app::accounts
