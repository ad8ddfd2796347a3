/*
 * Checks the money type and what surrounds it: reading currency codes, display text, JSON in both
 * directions, rounding, and conversion through dollar rates. Amounts are built from strings with
 * dec(), and many results are compared as text, because the number of decimals kept is part of
 * what is being tested. The rate tests share one small table in a fixture, whose rows are chosen
 * to reach the edge cases: two dates for one currency, a zero rate, and a pence row that must be
 * ignored.
 */
#include <gtest/gtest.h>

#include "core/fx_rates.h"
#include "core/money.h"
#include "core/money_json.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::ymd;
// Case is ignored except in the exact spelling GBp, which means pence. Folding its case as well
// would read pence as pounds, a hundredfold error. Surrounding blanks are trimmed, including the
// no-break and em spaces around "eur".
TEST(Currency, ParseIsLenientExceptForPence) {
  struct Case {
    const char* text;
    std::optional<Currency> expected;
  };
  const Case cases[] = {
      {"GBp", Currency::GBX}, {"GBP", Currency::GBP},     {"gbp", Currency::GBP},
      {"Gbp", Currency::GBP}, {"  GBP\t", Currency::GBP}, {"gbx", Currency::GBX},
      {"GBX", Currency::GBX}, {" usd ", Currency::USD},   {"\u00a0eur\u2003", Currency::EUR},
      {"US", std::nullopt},   {"USDX", std::nullopt},     {"", std::nullopt},
      {"€", std::nullopt},    {"XXX", std::nullopt},      {"isk", Currency::ISK},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_currency(c.text), c.expected) << c.text;
}

TEST(Currency, TableOrderAndCodes) {
  // Fatal on a mismatch, since the lines below index into the table.
  ASSERT_EQ(all_currencies().size(), 36u);
  EXPECT_EQ(all_currencies().front(), Currency::USD);
  EXPECT_EQ(code(all_currencies()[3]), "GBX");
  EXPECT_EQ(code(all_currencies().back()), "ISK");
  // Comparison follows the table's order, not the alphabet, which would put EUR first.
  EXPECT_LT(Currency(Currency::USD), Currency(Currency::EUR));
  // Each code must read back to its own currency, so no two entries may share a code.
  for (size_t i = 0; i < all_currencies().size(); ++i)
    EXPECT_EQ(parse_currency(code(all_currencies()[i])), all_currencies()[i]);
}

// Money::fmt has no four-place form for small amounts: -0.1 euro reads -€0.10 and -0.75 pence
// keeps two places. Halves go to even, so 999.5 yen becomes 1,000 but 1234.5 becomes 1,234. In the
// last row the largest decimal still gets its .00, although two more digits would not fit in the
// number itself.
TEST(Money, DisplayText) {
  struct Case {
    const char* amount;
    Currency currency;
    const char* expected;
  };
  const Case cases[] = {
      {"1234567.891", Currency::USD, "$1,234,567.89"},
      {"-0.005", Currency::USD, "-$0.00"},  // the sign follows the amount before rounding
      {"-0.00", Currency::USD, "$0.00"},
      {"1234.5", Currency::GBX, "1,234.50p"},
      {"-0.75", Currency::GBX, "-0.75p"},
      {"999.5", Currency::JPY, "¥1,000"},
      {"1234.5", Currency::JPY, "¥1,234"},  // halves to even
      {"1000", Currency::CHF, "CHF 1,000.00"},
      {"5", Currency::PLN, "zł 5.00"},
      {"-3", Currency::ISK, "-kr 3"},
      {"10", Currency::PEN, "S/10.00"},
      {"2.345", Currency::USD, "$2.34"},
      {"2.355", Currency::USD, "$2.36"},
      {"-0.1", Currency::EUR, "-€0.10"},
      {"-12", Currency::SEK, "-kr 12.00"},
      {"50000", Currency::KRW, "₩50,000"},
      {"1000", Currency::CLP, "CLP$1,000"},
      {"12345", Currency::ISK, "kr 12,345"},
      {"123", Currency::CZK, "Kč 123.00"},
      {"1234", Currency::AED, "AED 1,234.00"},
      {"0.5", Currency::JPY, "¥0"},
      {"79228162514264337593543950335", Currency::USD, "$79,228,162,514,264,337,593,543,950,335.00"},
  };
  for (const auto& c : cases) EXPECT_EQ((Money{dec(c.amount), c.currency}).fmt(), c.expected) << c.amount;
}

// The amount is written as a string with the decimals it came with, so 12.50 keeps its zero and 7
// gains none. Pence go out as GBX, since the reader refuses GBp.
TEST(Money, JsonWritesCompactWithScaleKept) {
  EXPECT_EQ(money_to_json({dec("12.50"), Currency::GBP}), R"({"amount":"12.50","currency":"GBP"})");
  EXPECT_EQ(money_to_json({dec("7"), Currency::GBX}), R"({"amount":"7","currency":"GBX"})");
  EXPECT_EQ(money_to_json({dec("-0.05"), Currency::USD}), R"({"amount":"-0.05","currency":"USD"})");
}

// The reader takes an object with its fields in any order or an [amount, currency] pair, and the
// amount as a string or a bare number. Unknown fields are skipped even when nested, as "note" is,
// and an exponent is expanded: 1.5e3 gives 1500.
TEST(Money, JsonReadAcceptsEveryAllowedForm) {
  struct Case {
    const char* text;
    const char* amount;
    Currency currency;
  };
  const Case cases[] = {
      {R"({"currency":"EUR","amount":12.5})", "12.5", Currency::EUR},
      {R"(["3.10","JPY"])", "3.10", Currency::JPY},
      {R"( { "amount" : "1.5e3" , "currency" : "USD" , "note" : {"x":[1,2]} } )", "1500", Currency::USD},
      {R"({"amount":0.1,"currency":"USD"})", "0.1", Currency::USD},
      {R"({"amount":-42,"currency":"USD"})", "-42", Currency::USD},
      {R"({"amount":"-0.05","currency":"CHF"})", "-0.05", Currency::CHF},
      // Integers beyond 64 bits, read exactly up to the decimal's 96 bits.
      {R"({"amount":18446744073709551617,"currency":"USD"})", "18446744073709551617", Currency::USD},
      {R"({"amount":-9223372036854775809,"currency":"USD"})", "-9223372036854775809", Currency::USD},
      {R"({"amount":79228162514264337593543950335,"currency":"USD"})", "79228162514264337593543950335",
       Currency::USD},
  };
  for (const auto& c : cases) {
    auto m = money_from_json(c.text);
    ASSERT_TRUE(m.ok()) << c.text << ": " << m.error().message;
    // Comparing text also checks the decimals kept: 3.10 must not come back as 3.1.
    EXPECT_EQ(m->amount.to_string(), c.amount) << c.text;
    EXPECT_EQ(m->currency, c.currency) << c.text;
  }
}

// Currency codes are strict here: usd and GBp are refused, although parse_currency accepts both.
// Repeated fields, missing fields and anything after the closing bracket are errors too.
TEST(Money, JsonReadRefusals) {
  struct Case {
    const char* text;
    // Only a fragment has to match, so the rest of the message may change without breaking the
    // test.
    const char* message_part;
  };
  const Case cases[] = {
      {R"({"amount":"12.5"})", "missing field `currency`"},
      {R"({"currency":"USD"})", "missing field `amount`"},
      {R"({"amount":"1","currency":"GBp"})", "unknown variant `GBp`, expected one of `USD`, `EUR`"},
      {R"({"amount":"1","currency":"usd"})", "unknown variant `usd`"},
      {R"({"amount":"1","amount":"2","currency":"USD"})", "duplicate field `amount`"},
      {R"(["1"])", "invalid length 1, expected struct Money with 2 elements"},
      {R"(["1","USD","x"])", "trailing characters"},
      {R"({"amount":"abc","currency":"USD"})", "invalid value: string \"abc\""},
      {R"({"amount":true,"currency":"USD"})", "invalid type: boolean `true`"},
      {R"({"amount":"1","currency":"USD"} x)", "trailing characters"},
      {R"({"amount":"1","currency":"USD")", "parse error"},
      {R"("12 USD")", "invalid type: string \"12 USD\", expected struct Money"},
      // Beyond the decimal range: refused, never rounded through a double.
      {R"({"amount":79228162514264337593543950336,"currency":"USD"})",
       "invalid value: floating point `79228162514264337593543950336`"},
  };
  for (const auto& c : cases) {
    auto m = money_from_json(c.text);
    ASSERT_FALSE(m.ok()) << c.text;
    EXPECT_NE(m.error().message.find(c.message_part), std::string::npos)
        << c.text << " gave: " << m.error().message;
  }
}

TEST(Money, RoundToCentsHalvesToEven) {
  EXPECT_EQ(round_to_cents(dec("2.345")).to_string(), "2.34");
  EXPECT_EQ(round_to_cents(dec("2.355")).to_string(), "2.36");
  // The midpoint goes to the even -1.00, and the text shows that the trailing zeros are dropped.
  EXPECT_EQ(round_to_cents(dec("-1.005")).to_string(), "-1");
  EXPECT_EQ(round_to_cents(dec("10")), dec("10"));
  // Prices near the top of the decimal range round without leaving it.
  EXPECT_EQ(round_to_cents(dec("790000000000000000000000000.125")).to_string(),
            "790000000000000000000000000.12");
  // The largest decimal must come back unchanged, so rounding cannot first multiply by a hundred,
  // which would overflow.
  EXPECT_EQ(round_to_cents(Decimal::max_value()), Decimal::max_value());
}

// Places are only ever removed: 100 euros stays 100 and is not padded to 100.00. A rounded result
// keeps its zeros, as in 12.50, and a negative amount that rounds to zero loses its sign.
TEST(Money, RoundToMinorKeepsAtMostTheCurrencysPlaces) {
  struct Case {
    const char* amount;
    Currency currency;
    RoundingMode mode;
    const char* want;
  };
  const Case cases[] = {
      {"9699.587586206896551724137931", Currency::USD, RoundingMode::HalfEven, "9699.59"},
      {"2869.2800000000000000000000000", Currency::USD, RoundingMode::HalfEven, "2869.28"},
      {"100", Currency::EUR, RoundingMode::HalfEven, "100"},
      {"100.5", Currency::EUR, RoundingMode::HalfEven, "100.5"},
      {"-0.001", Currency::USD, RoundingMode::HalfEven, "0.00"},
      {"2.345", Currency::USD, RoundingMode::HalfEven, "2.34"},
      {"2.345", Currency::USD, RoundingMode::HalfAwayFromZero, "2.35"},
      {"-2.345", Currency::USD, RoundingMode::HalfAwayFromZero, "-2.35"},
      {"1234.5", Currency::JPY, RoundingMode::HalfEven, "1234"},
      {"1235.5", Currency::JPY, RoundingMode::HalfEven, "1236"},
      {"30078.422903225806451612903226", Currency::JPY, RoundingMode::HalfEven, "30078"},
      {"12.505", Currency::GBX, RoundingMode::HalfEven, "12.50"},
  };
  for (const auto& c : cases) {
    const Decimal shown = round_to_minor(dec(c.amount), c.currency, c.mode);
    EXPECT_EQ(shown.to_string(), c.want) << c.amount << " " << code(c.currency);
    // fmt() rounds the same figure the same way.
    if (c.mode == RoundingMode::HalfEven && !shown.is_zero()) {
      // Zero results are left out because fmt takes the sign from the amount before rounding:
      // -0.001 dollars prints -$0.00, while its rounded 0.00 prints $0.00. Other modes are left
      // out because fmt rounds halves to even.
      EXPECT_EQ((Money{dec(c.amount), c.currency}.fmt()), (Money{shown, c.currency}.fmt())) << c.amount;
    }
  }
}

class FxRatesTest : public ::testing::Test {
 protected:
  // Each row gives the dollars that one unit was worth from a date on. There is no row for USD or
  // CAD, so the tests can tell a built-in rate from an absent one.
  FxRates rates = FxRates::from_rows(std::vector<FxRateRow>{
      {Currency::EUR, ymd(2024, 1, 5), dec("1.10"), {}},
      {Currency::EUR, ymd(2024, 1, 10), dec("1.20"), {}},
      {Currency::GBP, ymd(2024, 1, 8), dec("1.25"), {}},
      {Currency::JPY, ymd(2024, 1, 9), dec("0"), {}},
      {Currency::GBX, ymd(2024, 1, 9), dec("99"), {}},  // never used: pence follow GBP
  });
};

TEST_F(FxRatesTest, RateInForceOnADate) {
  struct Case {
    Date date;
    const char* expected;
  };
  const Case cases[] = {{ymd(2024, 1, 1), "1.10"},
                        {ymd(2024, 1, 7), "1.10"},
                        {ymd(2024, 1, 5), "1.10"},
                        {ymd(2024, 1, 10), "1.20"},
                        {ymd(2025, 6, 1), "1.20"}};
  for (const auto& c : cases)
    EXPECT_EQ(rates.usd_per_unit_on(Currency::EUR, c.date), dec(c.expected)) << format_date(c.date);
  EXPECT_EQ(rates.usd_per_unit(Currency::EUR), dec("1.20"));
  EXPECT_EQ(rates.usd_per_unit(Currency::USD), Decimal(1));
  // Derived from the pound: 1.25 / 100 = 0.0125. The 99 in the pence row plays no part.
  EXPECT_EQ(rates.usd_per_unit(Currency::GBX), dec("0.0125"));
  EXPECT_EQ(rates.usd_per_unit_on(Currency::GBX, ymd(2020, 1, 1)), dec("0.0125"));
  // A currency without rows has no rate, which differs from a stored zero.
  EXPECT_EQ(rates.usd_per_unit(Currency::CAD), std::nullopt);
}

TEST_F(FxRatesTest, CrossRates) {
  // A currency against itself is 1 even with an empty table, as no lookup is needed.
  EXPECT_EQ(FxRates{}.cross_rate(Currency::EUR, Currency::EUR), Decimal(1));
  EXPECT_EQ(rates.cross_rate(Currency::GBX, Currency::GBP), dec("0.01"));
  EXPECT_EQ(rates.cross_rate(Currency::GBX, Currency::USD), dec("0.0125"));
  EXPECT_EQ(rates.cross_rate(Currency::USD, Currency::CAD), std::nullopt);
  EXPECT_EQ(rates.cross_rate(Currency::CAD, Currency::USD), std::nullopt);
  EXPECT_EQ(rates.cross_rate(Currency::USD, Currency::JPY), std::nullopt);  // zero target rate
  EXPECT_EQ(rates.cross_rate(Currency::JPY, Currency::USD), Decimal(0));
  EXPECT_EQ(rates.cross_rate(Currency::USD, Currency::EUR)->to_string(), "0.8333333333333333333333333333");
  // 1.10 / 1.25 = 0.88. The pound's only row is dated two days later, so its earliest rate stands
  // in.
  EXPECT_EQ(rates.cross_rate_on(Currency::EUR, Currency::GBP, ymd(2024, 1, 6)), dec("0.88"));
  // The target currency comes first and the source last: 100 euros at 1.20 make 120 dollars.
  EXPECT_EQ(rates.convert(Currency::USD, dec("100"), Currency::EUR), dec("120"));
  // Converting to the same currency needs no rate and leaves the amount's decimals as they were.
  EXPECT_EQ(rates.convert(Currency::CAD, dec("5.50"), Currency::CAD)->to_string(), "5.50");
  EXPECT_EQ(rates.convert(Currency::CAD, dec("5"), Currency::USD), std::nullopt);
}

TEST_F(FxRatesTest, Coverage) {
  const Currency gbx_eur[] = {Currency::GBX, Currency::EUR};
  auto only_eur = FxRates::from_rows(std::vector<FxRateRow>{
      {Currency::EUR, ymd(2024, 1, 5), dec("1.1"), {}}, {Currency::EUR, ymd(2024, 2, 1), dec("1.1"), {}}});
  // Pence are reported as missing under GBP, the currency whose rate they need. The date is the
  // euro's latest row, not its first.
  EXPECT_EQ(only_eur.coverage(gbx_eur, Currency::USD), (FxCoverage{{Currency::GBP}, ymd(2024, 2, 1)}));
  const Currency usd[] = {Currency::USD};
  // Dollars need no rate, so nothing is missing and there is no date to report.
  EXPECT_EQ(FxRates{}.coverage(usd, Currency::USD), (FxCoverage{{}, std::nullopt}));
  // The base counts as required; the earliest latest date wins.
  const Currency eur[] = {Currency::EUR};
  // The euro's latest row is 10 January and the pound's is 8 January, so the set is only current
  // up to the 8th.
  EXPECT_EQ(rates.coverage(eur, Currency::GBP), (FxCoverage{{}, ymd(2024, 1, 8)}));
  const Currency many[] = {Currency::CAD, Currency::GBX, Currency::GBP, Currency::AUD, Currency::USD};
  // The dollar drops out because it needs no rate, and pence merge with the pound into a single
  // entry. The result does not follow the order of the request, which begins with CAD.
  EXPECT_EQ(fx::required_currencies(many, Currency::EUR),
            (std::vector<Currency>{Currency::EUR, Currency::GBP, Currency::CAD, Currency::AUD}));
}

}  // namespace
}  // namespace vek::core
