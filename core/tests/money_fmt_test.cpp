/*
 * Pins the exact text that the money_fmt functions write, and the numbers that two of them read
 * back. Most tests walk a table: dec() builds a Decimal from a string, one function formats it,
 * and the result is compared byte for byte with the expected text. The functions deliberately
 * differ in rounding, in the number of places and in when a sign is shown, so the same input can
 * have different right answers from one test to the next. Column formatting takes two steps: the
 * places are worked out from the whole column first, then passed in with each value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"

namespace vek::core {
namespace {

struct AmountCase {
  const char* amount;
  Currency currency;
  const char* expected;
};

// From one unit up, the amount is rounded to the currency's own places, halves to even: 2.345 lies
// between 2.34 and 2.35 and takes the even 4, while 2.355 goes up to 2.36. A nonzero amount under
// one unit gets four places, cut toward zero, so 0.99999 reads $0.9999 and never climbs to a whole
// dollar. Exact zero keeps the ordinary two places, and yen and krona, written without decimals,
// skip the four-place form.
TEST(MoneyDisplay, FullTextHalvesToEvenAndCutsSmallMagnitudesToFourPlaces) {
  const AmountCase cases[] = {
      {"1234567.891", Currency::USD, "$1,234,567.89"},
      {"1234567.891", Currency::JPY, "¥1,234,568"},
      {"-1234.5", Currency::CHF, "-CHF 1,234.50"},
      {"1234.5", Currency::GBX, "1,234.50p"},
      {"12", Currency::PLN, "zł 12.00"},  // the amount's own text: a Unicode letter takes a space
      {"1", Currency::CZK, "Kč 1.00"},
      {"0.0042", Currency::EUR, "€0.0042"},
      {"-0.5", Currency::USD, "-$0.5000"},
      {"0.123456", Currency::GBP, "£0.1234"},  // cut, not rounded
      {"0.99999", Currency::USD, "$0.9999"},
      {"0.00004", Currency::USD, "$0.0000"},
      {"0.5", Currency::GBX, "0.5000p"},
      {"0.5", Currency::PLN, "zł0.5000"},  // the bare prefix: no space after a non-ASCII letter
      {"0.5", Currency::CHF, "CHF 0.5000"},
      {"0.5", Currency::JPY, "¥0"},  // half to even
      {"1.5", Currency::JPY, "¥2"},
      {"0", Currency::USD, "$0.00"},
      {"-0.00", Currency::USD, "$0.00"},
      {"2.345", Currency::USD, "$2.34"},
      {"2.355", Currency::USD, "$2.36"},
      {"-0.001", Currency::JPY, "-¥0"},  // the sign follows the amount, not the rounded value
      {"0.4", Currency::ISK, "kr 0"},
  };
  // The currency code goes into the failure message because several rows share an amount, such as
  // the 0.5 ones.
  for (const auto& c : cases)
    EXPECT_EQ(money_fmt::format_money(dec(c.amount), c.currency), c.expected)
        << c.amount << " " << code(c.currency);
}

TEST(MoneyDisplay, GroupedAndShortenedFormsRoundHalfAwayFromZeroAWholeCompactAsTheFullText) {
  // The same midpoints that the full text rounds to even.
  EXPECT_EQ(money_fmt::format_grouped(dec("2.345"), 2), "2.35");
  // Half to even would give 2 here.
  EXPECT_EQ(money_fmt::format_grouped(dec("2.5"), 0), "3");
  EXPECT_EQ(money_fmt::format_grouped(dec("1234.5"), 2), "1,234.50");
  // The carry lengthens the number from six whole digits to seven, so the separators have to be
  // placed after rounding, not before.
  EXPECT_EQ(money_fmt::format_grouped(dec("999999.995"), 2), "1,000,000.00");
  // The requested places are filled with zeros, here 27 of them after the 1.
  EXPECT_EQ(money_fmt::format_grouped(dec("0.1"), 28), "0.1000000000000000000000000000");

  // The unit depends on the rounded figure. 999995 is 999.995 thousand, which rounds to 1000.00
  // and so moves up to $1.00M, while 999994 stays at $999.99K. T is the last unit, so larger
  // amounts simply grow in front of it, without separators. An amount below a thousand is not
  // shortened even when rounding carries it there: 999.995 reads $1,000.00. Yen get two places
  // once shortened, but none when written whole.
  const AmountCase cases[] = {
      // Two places at every magnitude, so a row of them reads alike.
      {"1234567.891", Currency::USD, "$1.23M"},
      {"2500000000000", Currency::USD, "$2.50T"},
      {"1500000000", Currency::EUR, "€1.50B"},
      {"1005000000", Currency::EUR, "€1.01B"},  // midpoint away from zero
      {"1020000000", Currency::USD, "$1.02B"},
      {"998500000", Currency::USD, "$998.50M"},
      {"195010000000", Currency::USD, "$195.01B"},
      {"-12345", Currency::USD, "-$12.35K"},
      {"999994", Currency::USD, "$999.99K"},
      {"999995", Currency::USD, "$1.00M"},  // rounding up to a thousand takes the next unit
      {"999995000000000", Currency::USD, "$1000.00T"},
      {"1234000000000000", Currency::USD, "$1234.00T"},
      {"999.995", Currency::USD, "$1,000.00"},
      {"2.345", Currency::USD, "$2.34"},  // whole, it rounds as the full text: halves to even
      {"2.355", Currency::USD, "$2.36"},
      {"1005", Currency::USD, "$1.01K"},  // shortened, the midpoint goes away from zero
      {"1500", Currency::JPY, "¥1.50K"},
      {"950", Currency::JPY, "¥950"},
      {"1500", Currency::GBX, "1.50Kp"},
      {"1500", Currency::CHF, "CHF 1.50K"},
      {"0.0042", Currency::EUR, "€0.00"},
      {"-0.001", Currency::USD, "-$0.00"},
      {"0", Currency::USD, "$0.00"},
      {"-0", Currency::USD, "$0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(money_fmt::format_money_compact(dec(c.amount), c.currency), c.expected)
        << c.amount << " " << code(c.currency);
}

// Only ASCII letters count for the space, so zł and Kč come back bare, although the full text of
// amounts from one unit up does put a space after them. CLP$ and S/ contain a symbol and so take
// none.
TEST(MoneyDisplay, PrefixesTakeASpaceOnlyAfterAllAsciiLetters) {
  EXPECT_EQ(money_fmt::currency_prefix(Currency::USD), "$");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::CHF), "CHF ");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::ZAR), "R ");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::ISK), "kr ");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::CLP), "CLP$");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::PEN), "S/");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::PLN), "zł");
  EXPECT_EQ(money_fmt::currency_prefix(Currency::CZK), "Kč");
  // Pence carry their mark behind the number, as in 1,234.50p, so nothing stands in front.
  EXPECT_EQ(money_fmt::currency_prefix(Currency::GBX), "");
}

// The sign here follows the rounded value, unlike in the full text. -0.001 dollars rounds to zero
// and reads $0.00 with no sign and no four-place form, and -0.4 yen reads ¥0.
TEST(MoneyDisplay, SignedAndFloatingPointForms) {
  EXPECT_EQ(money_fmt::format_signed(dec("0"), Currency::USD), "$0.00");
  EXPECT_EQ(money_fmt::format_signed(dec("1234.5"), Currency::USD), "+$1,234.50");
  EXPECT_EQ(money_fmt::format_signed(dec("-3"), Currency::EUR), "-€3.00");
  EXPECT_EQ(money_fmt::format_signed(dec("-0.001"), Currency::USD), "$0.00");
  EXPECT_EQ(money_fmt::format_signed(dec("0.004"), Currency::EUR), "€0.00");
  EXPECT_EQ(money_fmt::format_signed(dec("-0.4"), Currency::JPY), "¥0");
  // One cent is the smallest dollar step that survives the rounding, so it earns its plus sign.
  EXPECT_EQ(money_fmt::format_signed(dec("0.01"), Currency::USD), "+$0.01");

  const double inf = std::numeric_limits<double>::infinity();
  // These inputs are real doubles, since the cases turn on binary values and on NaN and infinity,
  // which a decimal string cannot express.
  struct F64Case {
    double value;
    const char* expected;
  };
  // A double with no decimal counterpart gives empty text, not a dash or a zero. 0.125 is exact in
  // binary, so it is a true midpoint and goes to the even $0.12.
  const F64Case cases[] = {
      {std::nan(""), ""},
      {-std::nan(""), ""},
      {inf, ""},
      {-inf, ""},
      {1e30, ""},  // beyond the decimal range
      {0.125, "$0.12"},
      {2.675, "$2.67"},  // the binary value lies just below 2.675
      {-0.0, "$0.00"},
      {0.004, "$0.00"},  // no four-decimal form here
      {-1234.5, "-$1,234.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(money_fmt::format_f64(Currency::USD, c.value), c.expected) << c.value;
}

TEST(MoneyDisplay, ChoiceLabelsJoinCodeAndName) {
  EXPECT_EQ(money_fmt::currency_choice_label(Currency::USD), "USD · US dollar");
  // The label shows the code GBX, although amounts in pence are marked only with a trailing p.
  EXPECT_EQ(money_fmt::currency_choice_label(Currency::GBX), "GBX · Pence sterling");
  EXPECT_EQ(money_fmt::currency_choice_label(Currency::ZAR), "ZAR · South African rand");
  EXPECT_EQ(money_fmt::currency_choice_label(Currency::ISK), "ISK · Icelandic krona");
}

// The two readers treat stray text differently. parse_number_text drops it and joins the digits
// that remain, so "12 of 30" becomes 1230, while parse_amount stops after the first number and
// gives 12. Both take brackets or a leading minus as negative, ignore a trailing minus, and read K
// or M without scaling: "1.5K" is 1.5.
TEST(MoneyDisplay, NumbersReadBackFromDisplayText) {
  struct Case {
    const char* text;
    const char* number_text;            // parse_number_text
    // Empty when the text holds no readable amount. parse_number_text answers 0 for the same text,
    // so its callers cannot tell a failure from a real zero.
    std::optional<const char*> amount;  // parse_amount
  };
  const Case cases[] = {
      {"$1,234.56", "1234.56", "1234.56"},
      {"(1,234)", "-1234", "-1234"},
      {"-12%", "-12", "-12"},
      {"12-", "12", "12"},
      {"1.5K", "1.5", "1.5"},
      {"$1.5M", "1.5", "1.5"},
      {"12 of 30", "1230", "12"},
      {"USD 12 and 14", "1214", "12"},
      {"1,,2", "12", "12"},
      {"1, 2", "12", "1"},
      {".5", "0.5", "0.5"},
      {"- 5", "-5", "-5"},
      {"-+5", "-5", "-5"},
      {"+€12.00", "12", "12"},
      {"1,234.50p", "1234.50", "1234.50"},
      {"1.2.3", "0", std::nullopt},
      {"abc", "0", std::nullopt},
      {"", "0", std::nullopt},
      {".", "0", std::nullopt},
      {"99999999999999999999999999999999", "0", std::nullopt},  // past the decimal range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(money_fmt::parse_number_text(c.text), dec(c.number_text)) << c.text;
    const auto amount = money_fmt::parse_amount(c.text);
    if (c.amount) {
      // The fatal form of the check leaves the test here, because the next line dereferences the
      // optional.
      ASSERT_TRUE(amount.has_value()) << c.text;
      EXPECT_EQ(*amount, dec(*c.amount)) << c.text;
    } else {
      EXPECT_FALSE(amount.has_value()) << c.text;
    }
  }
}

TEST(MoneyDisplay, AColumnWritesEveryValueAtThePlacesItsMostPreciseValueNeeds) {
  // The kind picks both the function that counts the places and the one that writes the value; the
  // two must belong together.
  enum Kind { Multiple, Percent, SignedPercent, Plain, PerShare };
  struct Case {
    Kind kind;
    std::vector<const char*> values;  // nullptr for an absent value
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {Multiple, {"12", "32.1", "8.04"}, {"12.0\u00d7", "32.1\u00d7", "8.0\u00d7"}},
      {Multiple, {"12", "14.00", nullptr}, {"12.0\u00d7", "14.0\u00d7", "\u2014"}},  // whole ones too
      // A multiple of zero or below reads n/m.
      {Multiple, {"-3.25", "15", "0.25"}, {"n/m", "15.0\u00d7", "0.2\u00d7"}},
      {Multiple, {"-3.25", "15"}, {"n/m", "15.0\u00d7"}},
      {Multiple, {"12.25", "23.55"}, {"12.2\u00d7", "23.6\u00d7"}},
      {Percent, {"0.013", "0.0135", "0"}, {"1.30%", "1.35%", "0.00%"}},
      {Percent, {"0.5", "0.125", "-0.00001"}, {"50.0%", "12.5%", "0.0%"}},
      {Percent, {"0.5", "0.25"}, {"50%", "25%"}},
      {Percent, {"0.123456", "0.1"}, {"12.35%", "10.00%"}},
      {SignedPercent, {"0.0425", "-0.1", "0"}, {"+4.25%", "-10.00%", "0.00%"}},
      {SignedPercent, {"-0.00001", "0.02"}, {"0%", "+2%"}},
      {Plain, {"2.5", "2.134", "-0.004", nullptr}, {"2.50", "2.13", "0.00", "\u2014"}},
      {Plain, {"3", "-1.25", "0.125"}, {"3.00", "-1.25", "0.12"}},
      {Plain, {"4", "12.0"}, {"4.00", "12.00"}},  // whole EPS keep their places
      // An amount per share names its currency at the column's places, never four cut ones.
      {PerShare, {"2.3", "0.99", "-0.004", nullptr}, {"$2.30", "$0.99", "$0.00", "\u2014"}},
      {PerShare, {"-1.255", "1234.5"}, {"-$1.26", "$1,234.50"}},
  };
  for (const Case& c : cases) {
    std::vector<std::optional<Decimal>> values;
    for (const char* v : c.values) values.push_back(v ? std::optional(dec(v)) : std::nullopt);
    // The places depend on the whole column, so they are settled before any value is written. Both
    // percent kinds share pct_places, because a sign does not change the precision.
    const uint32_t places = c.kind == Multiple                      ? money_fmt::multiple_places(values)
                            : c.kind == Plain || c.kind == PerShare ? money_fmt::plain_places(values)
                                                                    : money_fmt::pct_places(values);
    for (size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE(c.values[i] ? c.values[i] : "absent");
      // The dash for an absent value is supplied by this loop. The text functions take a present
      // Decimal and are not called for an empty entry.
      std::string text = "\u2014";
      if (values[i] && c.kind == Multiple) text = money_fmt::multiple_text(*values[i], places);
      if (values[i] && c.kind == Percent) text = money_fmt::pct_text(*values[i], places);
      if (values[i] && c.kind == SignedPercent) text = money_fmt::signed_pct_text(*values[i], places);
      if (values[i] && c.kind == Plain) text = money_fmt::plain_text(*values[i], places);
      if (values[i] && c.kind == PerShare)
        text = money_fmt::per_share_text(*values[i], core::Currency::USD, places);
      EXPECT_EQ(text, c.expected[i]);
    }
  }
  // Here the places are passed directly as 2. They override the currency's own, which is why yen
  // show a fraction, and pence still take their mark at the end.
  const std::vector<std::tuple<const char*, core::Currency, const char*>> per_share = {
      {"-1.25", core::Currency::EUR, "-\u20ac1.25"},
      {"1234.5", core::Currency::JPY, "\u00a51,234.50"},  // an EPS keeps its fraction in yen too
      {"15.97", core::Currency::GBX, "15.97p"},
      {"2", core::Currency::CHF, "CHF 2.00"},
  };
  for (const auto& [value, currency, expected] : per_share)
    EXPECT_EQ(money_fmt::per_share_text(dec(value), currency, 2), expected);
}

// A held position's weight is never shown as nothing: one that rounds to zero reads as
// under the smallest step written.
TEST(MoneyDisplay, AWeightBelowItsLastPlaceReadsAsUnderIt) {
  // Inputs are already percents, not fractions. 0.05 is a midpoint that goes to the even 0.0, so
  // it reads <0.1%, while 0.06 rounds up to a real 0.1%. Only an exact zero may read 0.0%.
  const std::pair<const char*, const char*> cases[] = {
      {"12.345", "12.3%"}, {"0.06", "0.1%"},    {"0.05", "<0.1%"}, {"0.0001", "<0.1%"}, {"0", "0.0%"},
      {"0.00", "0.0%"},    {"-0.04", ">-0.1%"}, {"-0.3", "-0.3%"}, {"100", "100.0%"},
  };
  for (const auto& [percent, expected] : cases)
    EXPECT_EQ(money_fmt::weight_text(dec(percent)), expected) << percent;
}

TEST(MoneyDisplay, PercentMultipleAndWholeTextsRoundHalfToEven) {
  using Format = std::string (*)(const Decimal&);
  // Holding the function in the row lets formatters with the same signature share one table and
  // one loop.
  struct Case {
    Format format;
    const char* value;
    const char* expected;
  };
  // Takes a fraction, multiplies it by a hundred, rounds to two places and drops trailing zeros:
  // 0.12345 becomes 12.345 and then 12.34%, while 0.5 is just 50%.
  const Format pct = money_fmt::pct_2dp;
  const Format signed_pct = money_fmt::signed_pct_2dp;
  // The pointer type selects the overload that takes only a value; the column test calls the one
  // that also takes the places. The sign is tested before rounding, so -0.04 is n/m while 0.04
  // reads 0.0×.
  const Format multiple = money_fmt::multiple_text;
  // This one cuts the fraction toward zero and keeps the sign: 12345.99 gives 12,345 and -0.5
  // gives -0.
  const Format whole = money_fmt::group_thousands_whole;
  const Format plain = money_fmt::plain_2dp;
  // Strips trailing zeros and adds no thousands separators, so 12500 stays 12500.
  const Format quantity = money_fmt::quantity_text;
  const Case cases[] = {
      {pct, "0.125", "12.5%"},
      {pct, "0.12345", "12.34%"},
      {pct, "0.5", "50%"},
      {pct, "-0.031", "-3.1%"},
      {pct, "0", "0%"},
      {pct, "12.3456", "1234.56%"},
      {pct, "0.0000", "0%"},
      {pct, "-0.00004", "0%"},
      {pct, "0.123450", "12.34%"},
      {pct, "0.123550", "12.36%"},
      {signed_pct, "0.0425", "+4.25%"},
      {signed_pct, "-0.1", "-10%"},
      {signed_pct, "0", "0%"},
      {signed_pct, "-0.00001", "0%"},
      {signed_pct, "0.00004", "0%"},
      {multiple, "15.254", "15.3\u00d7"},
      {multiple, "200.68", "200.7\u00d7"},
      {multiple, "12.25", "12.2\u00d7"},
      {multiple, "23.55", "23.6\u00d7"},
      {multiple, "8.0", "8.0\u00d7"},
      {multiple, "10.00", "10.0\u00d7"},
      {multiple, "22.5", "22.5\u00d7"},
      {multiple, "-3", "n/m"},
      {multiple, "0", "n/m"},
      {multiple, "-0.04", "n/m"},
      {multiple, "0.04", "0.0\u00d7"},
      {multiple, "3", "3.0\u00d7"},
      {whole, "1234567.891", "1,234,567"},
      {whole, "-1234.5", "-1,234"},
      {whole, "999", "999"},
      {whole, "100000", "100,000"},
      {whole, "12345.99", "12,345"},
      {whole, "-0.5", "-0"},
      {whole, "0.999", "0"},
      {whole, "1234", "1,234"},
      {whole, "1000000", "1,000,000"},
      {whole, "999.9", "999"},
      {quantity, "1195.0000", "1195"},
      {quantity, "12.50", "12.5"},
      {quantity, "0.0010", "0.001"},
      {quantity, "-3", "-3"},
      {quantity, "0.0000", "0"},
      {quantity, "-0.00", "0"},
      {quantity, "12500", "12500"},
      {plain, "12.345", "12.34"},
      {plain, "-3.10", "-3.10"},
      {plain, "1", "1.00"},
      {plain, "-0.001", "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.format(dec(c.value)), c.expected) << c.value;

  // A change that rounds to zero at its places reads bare and flat, whichever side of zero
  // it lies; one that does not keeps its sign, in every rounding a page uses.
  struct Change {
    // Already in percent, unlike the fractions that pct_2dp takes, so 1.2345 means 1.2345%.
    const char* percent;
    uint32_t places;
    core::RoundingMode mode;
    const char* text;
    // Direction of the rounded figure: -1, 0 or 1. It has to agree with the text, so a change that
    // reads 0.00% is 0 here too.
    int sign;
  };
  using core::RoundingMode;
  // The mode can decide whether a move shows at all. Toward zero, -0.0099 is cut to a flat 0.00%,
  // whereas half to even already turns -0.006 into -0.01%.
  const Change changes[] = {
      {"0", 2, RoundingMode::HalfEven, "0.00%", 0},
      {"-0.004", 2, RoundingMode::HalfEven, "0.00%", 0},
      {"0.005", 2, RoundingMode::HalfEven, "0.00%", 0},  // a half goes to the even 0
      {"0.015", 2, RoundingMode::HalfEven, "+0.02%", 1},
      {"-0.006", 2, RoundingMode::HalfEven, "-0.01%", -1},
      {"-0.0099", 2, RoundingMode::TowardZero, "0.00%", 0},
      {"-0.01", 2, RoundingMode::TowardZero, "-0.01%", -1},
      {"1.2345", 1, RoundingMode::HalfEven, "+1.2%", 1},
      {"-0.04", 1, RoundingMode::TowardZero, "0.0%", 0},
      {"-0.4", 0, RoundingMode::HalfEven, "0%", 0},
      {"150.5", 0, RoundingMode::HalfEven, "+150%", 1},
  };
  for (const Change& c : changes) {
    EXPECT_EQ(money_fmt::signed_percent(dec(c.percent), c.places, c.mode),
              (money_fmt::SignedPercent{c.text, c.sign}))
        << c.percent;
  }
  // The overload for doubles must lose the sign as well, both for a negative zero and for a value
  // that rounds to zero.
  EXPECT_EQ(money_fmt::signed_percent(-0.0, 2), (money_fmt::SignedPercent{"0.00%", 0}));
  EXPECT_EQ(money_fmt::signed_percent(-0.004, 2), (money_fmt::SignedPercent{"0.00%", 0}));

  // A change rounded once from the exact value, half away from zero.
  struct Rule {
    const char* percent;
    const char* change;
  };
  // Rounding in stages would fail on 0.004999: it would first become 0.005 and then 0.01, where a
  // single step gives 0.00.
  const Rule rules[] = {
      {"11.106", "+11.11%"}, {"-0.967", "-0.97%"},  {"0.194", "+0.19%"},    {"0.125", "+0.13%"},
      {"-0.125", "-0.13%"},  {"0.004999", "0.00%"}, {"99.995", "+100.00%"}, {"7", "+7.00%"},
  };
  for (const Rule& r : rules)
    EXPECT_EQ(money_fmt::signed_percent(dec(r.percent), 2, RoundingMode::HalfAwayFromZero).text, r.change)
        << r.percent;
  // A double that is not finite gets a dash and counts as flat, whereas format_f64 gives empty
  // text.
  EXPECT_EQ(money_fmt::signed_percent(std::nan(""), 2), (money_fmt::SignedPercent{"\u2014", 0}));
  EXPECT_EQ(money_fmt::signed_percent(HUGE_VAL, 2), (money_fmt::SignedPercent{"\u2014", 0}));
  // A price is no amount to the currency's minor units: its stored digits show, at least the
  // currency's places, at most four (a feed's binary fraction ends there); under one unit it
  // reads as money does.
  const std::tuple<const char*, Currency, const char*> prices[] = {
      {"1523.5", Currency::JPY, "\u00a51,523.5"},
      {"1523.50", Currency::JPY, "\u00a51,523.5"},
      {"1523", Currency::JPY, "\u00a51,523"},
      {"12.5", Currency::USD, "$12.50"},
      {"227.125", Currency::USD, "$227.125"},
      {"12.345678", Currency::USD, "$12.3457"},
      {"0.123456", Currency::USD, "$0.1234"},
      {"1234.5", Currency::GBX, "1,234.50p"},
      {"1234.567", Currency::GBX, "1,234.567p"},
      {"-3.2505", Currency::CHF, "-CHF 3.2505"},
      {"50000", Currency::KRW, "\u20a950,000"},
      {"0", Currency::USD, "$0.00"},
      {"0.5", Currency::JPY, "\u00a50.5"},
      {"174.77000427246094", Currency::USD, "$174.77"},
      {"132.6999969482422", Currency::USD, "$132.70"},
      {"1523.4999", Currency::JPY, "\u00a51,523.4999"},
      // The amount's prefix at any places: "zł 131.275" beside "zł 131.28".
      {"131.275", Currency::PLN, "z\u0142 131.275"},
      {"131.28", Currency::PLN, "z\u0142 131.28"},
      {"-7.125", Currency::CZK, "-K\u010d 7.125"},
      {"0.5", Currency::PLN, "z\u01420.5000"}};
  // Rounding to four places comes before trailing zeros are dropped: 132.6999969482422 becomes
  // 132.7000 and then $132.70, stopping at the dollar's two places. Under one unit the digits are
  // cut instead, so 0.123456 ends in 1234 while 12.345678 ends in 3457.
  for (const auto& [price, currency, want] : prices)
    EXPECT_EQ(money_fmt::format_price(dec(price), currency), want) << price;

  // A change beside its amount is never cut to zero: under the last place it says so.
  const std::tuple<const char*, uint32_t, money_fmt::SignedPercent> uncut[] = {
      {"-0.0047", 2, {">-0.01%", -1}}, {"0.004", 2, {"<0.01%", 1}},   {"0", 2, {"0.00%", 0}},
      {"-0.005", 2, {">-0.01%", -1}},  {"-0.006", 2, {"-0.01%", -1}}, {"0.04", 1, {"<0.1%", 1}},
      {"1.255", 2, {"+1.26%", 1}}};
  // The sign field follows the exact value here. -0.005 would round to the even 0.00, so it reads
  // >-0.01% and still counts as a fall; only a true zero is flat.
  for (const auto& [percent, places, want] : uncut)
    EXPECT_EQ(money_fmt::signed_percent_uncut(dec(percent), places), want) << percent;
  // The check works on finished text, whatever currency mark, sign or unit surrounds the digits.
  for (const char* zero : {"0.00%", "$0.00", "0.0%/yr", "-0"})
    EXPECT_TRUE(money_fmt::reads_zero(zero)) << zero;
  // Text without a digit, such as a dash or n/m, does not count as zero.
  for (const char* other : {"0.01%", "\u2014", "", "n/m"})
    EXPECT_FALSE(money_fmt::reads_zero(other)) << other;

  // A hundredfold beyond the decimal range has no percent text.
  EXPECT_EQ(money_fmt::pct_2dp(Decimal::max_value()), "\u2014");
  EXPECT_EQ(money_fmt::signed_pct_2dp(Decimal::min_value()), "\u2014");
  // A multiple is not scaled by a hundred, so the largest decimal still has a text. It lacks the
  // usual .0, which would need one digit more than 96 bits can hold.
  EXPECT_EQ(money_fmt::multiple_text(Decimal::max_value()), Decimal::max_value().to_string() + "\u00d7");
}

}  // namespace
}  // namespace vek::core
