/*
 * Checks Decimal against several references: a table of cases worked out beforehand, literal
 * expectations, one reading path against another, and schoolbook arithmetic on digit strings.
 * Table rows go from load_oracle through parse and one operation to text, with show turning an
 * empty result into the word "overflow". The differential test draws operands, gets the exact
 * result from the digit helpers, renders it with exact_text and leaves the single rounding to
 * parse. Where scale matters the comparison is on text, because Decimal's equality ignores scale
 * and would miss a lost trailing zero. The random inputs come from fixed seeds, so a failure can
 * be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/decimal.h"
#include "test_data_dir.h"

namespace vek::core {
namespace {

// One case of the table, kept as raw text so that each operation can read its operands its own
// way; line is the place in the file that a failure points to.
struct OracleRow {
  std::string op, a, b, expected;
  int line;
};

// A file that can't be opened gives no lines and so an empty result, not an error; the row count
// asserted by the caller is what catches it.
std::vector<OracleRow> load_oracle() {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/decimal_cases.tsv");
  std::vector<OracleRow> rows;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      // Empty fields are kept: "parse<tab>1<tab><tab>1" splits into four, the third empty. The
      // last field has no tab after it and runs to the end of the line.
      f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // A malformed row is recorded as a failure and loading goes on. ADD_FAILURE is used because
    // the ASSERT macros return without a value and can't stand in a function that returns rows.
    if (f.size() != 4)
      ADD_FAILURE() << "bad oracle line " << n;
    else
      rows.push_back({f[0], f[1], f[2], f[3], n});
  }
  return rows;
}

std::string show(const std::optional<Decimal>& d) { return d ? d->to_string() : "overflow"; }

// Every row was computed in exact rational arithmetic by tools/gen_decimal_cases.py.
TEST(Decimal, AgreesWithExactRationalOracle) {
  auto rows = load_oracle();
  // Without this floor a missing or truncated table would make the loop below pass while checking
  // little or nothing.
  ASSERT_GT(rows.size(), 500u);
  for (const auto& r : rows) {
    SCOPED_TRACE("line " + std::to_string(r.line) + ": " + r.op + " " + r.a + " " + r.b);
    std::string got;
    if (r.op == "parse") {
      auto d = Decimal::parse(r.a);
      got = d ? d->to_string() : "error";
    } else if (r.op == "from_double") {
      // strtod picks the nearest double first, so the expected text is that of the binary value,
      // which can differ from the digits in the row.
      got = show(Decimal::from_double_exact(std::strtod(r.a.c_str(), nullptr)));
    } else {
      auto a = Decimal::parse(r.a);
      // Stops the whole test, since the value is dereferenced right after; an operand that can't
      // be read means a bad row and not a wrong result.
      ASSERT_TRUE(a.ok());
      if (r.op == "round_even" || r.op == "round_away") {
        auto mode = r.op == "round_even" ? RoundingMode::HalfEven : RoundingMode::HalfAwayFromZero;
        // For the rounding operations the second operand is a count of decimal places, so it is
        // read as an integer and never goes through Decimal::parse.
        got = a->round_dp(static_cast<uint32_t>(std::stoi(r.b)), mode).to_string();
      } else {
        auto b = Decimal::parse(r.b);
        ASSERT_TRUE(b.ok());
        if (r.op == "add")
          got = show(a->checked_add(*b));
        else if (r.op == "sub")
          got = show(a->checked_sub(*b));
        else if (r.op == "mul")
          got = show(a->checked_mul(*b));
        else if (r.op == "div")
          got = b->is_zero() ? "divzero" : show(a->checked_div(*b));
        else if (r.op == "cmp") {
          auto c = *a <=> *b;
          got = c < 0 ? "-1" : c > 0 ? "1" : "0";
        } else
          FAIL() << "unknown op " << r.op;
      }
    }
    // Compared as text, so a right value with the wrong scale, such as 5.0 for 5.00, still fails.
    EXPECT_EQ(got, r.expected);
  }
}

TEST(Decimal, ValueEqualityIgnoresScaleButTextKeepsIt) {
  EXPECT_EQ(dec("5"), dec("5.00"));
  EXPECT_EQ(dec("5.00").to_string(), "5.00");
  // The sum takes the larger scale of the two: 1.10 becomes 1.100, and 1.100 + 2.205 = 3.305.
  EXPECT_EQ((dec("1.10") + dec("2.205")).to_string(), "3.305");
  EXPECT_EQ(dec("-0.00"), Decimal(0));
  EXPECT_FALSE(dec("-0.00").is_negative());
  EXPECT_EQ(dec("1.500").normalize().to_string(), "1.5");
  EXPECT_EQ(dec("0.000").normalize().to_string(), "0");
  EXPECT_LT(dec("-2"), dec("-1.5"));
  EXPECT_GT(dec("0.0000000000000000000000000001"), Decimal(0));
  // Equal scales compare without rescaling: the sign and every digit still count.
  EXPECT_EQ(dec("-0.00"), dec("0.00"));
  EXPECT_NE(dec("-1.50"), dec("1.50"));
  EXPECT_NE(dec("1.25"), dec("1.26"));
  EXPECT_EQ(dec("-1.25"), dec("-1.25"));
}

TEST(Decimal, RescaleFloorCeilAndIntegerConversions) {
  EXPECT_EQ(dec("5").rescale(2)->to_string(), "5.00");
  // A tie, since 2.675 lies midway between 2.67 and 2.68. Half-even and half-away-from-zero both
  // give 2.68 here, so this line doesn't tell the modes apart.
  EXPECT_EQ(dec("2.675").rescale(2)->to_string(), "2.68");
  // One more decimal place would need a coefficient ten times the largest one, so the result is
  // empty instead of losing digits.
  EXPECT_FALSE(Decimal::max_value().rescale(1).has_value());
  EXPECT_EQ(dec("-2.5").floor().to_string(), "-3");
  EXPECT_EQ(dec("-2.5").ceil().to_string(), "-2");
  EXPECT_EQ(dec("2.5").trunc().to_string(), "2");
  EXPECT_EQ(dec("-9.99").to_i64(), -9);
  EXPECT_EQ(Decimal(INT64_MIN).to_i64(), INT64_MIN);
  // This is 2^63, one past INT64_MAX.
  EXPECT_FALSE(dec("9223372036854775808").to_i64().has_value());
  EXPECT_EQ(dec("18446744073709551615").to_u64(), UINT64_MAX);
  EXPECT_FALSE(dec("-1").to_u64().has_value());
  // The fraction is dropped toward zero before the range matters, so -0.5 becomes 0 and is
  // accepted while -1 is refused.
  EXPECT_EQ(dec("-0.5").to_u64(), 0u);
}

TEST(Decimal, DoubleConversions) {
  // The exact binary value is kept, not the digits a double guarantees.
  EXPECT_EQ(Decimal::from_double_exact(0.1)->to_string(), "0.1000000000000000055511151231");
  // The double nearest to 2.675 lies slightly below it, and the exact conversion must keep that
  // difference.
  EXPECT_LT(*Decimal::from_double_exact(2.675), dec("2.675"));
  EXPECT_FALSE(Decimal::from_double_exact(1e29).has_value());
  EXPECT_FALSE(Decimal::from_double_exact(std::nan("")).has_value());
  EXPECT_FALSE(Decimal::from_double_exact(-HUGE_VAL).has_value());
  // The shortest text that reads back as the same double.
  EXPECT_EQ(Decimal::from_double_shortest(0.1)->to_string(), "0.1");
  EXPECT_EQ(Decimal::from_double_shortest(0.0052)->to_string(), "0.0052");
  EXPECT_EQ(Decimal::from_double_shortest(1e-7)->to_string(), "0.0000001");
  EXPECT_EQ(Decimal::from_double_shortest(750.0)->to_string(), "750");

  struct Case {
    const char* text;
    double expected;
  };
  for (const auto& c : std::vector<Case>{{"0.1", 0.1},
                                         {"1.5", 1.5},
                                         {"-123.456", -123.456},
                                         {"0.3333333333333333333333333333", 1.0 / 3},
                                         {"79228162514264337593543950335", 7.922816251426434e28},
                                         {"0.00", 0.0},
                                         {"1e-28", 1e-28}}) {
    EXPECT_DOUBLE_EQ(dec(c.text).to_double(), c.expected) << c.text;
  }
}

TEST(Decimal, ParseErrorsAreReasonsNotCrashes) {
  // The last text has an exponent too long for a 64-bit integer, so reading the exponent itself
  // must fail cleanly rather than wrap around.
  for (const char* bad : {"", "abc", "1.2.3", "1e", "NaN", "inf", "1e99999999999999999999"}) {
    auto r = Decimal::parse(bad);
    EXPECT_FALSE(r.ok()) << bad;
    if (!r.ok()) {
      EXPECT_FALSE(r.error().message.empty());
    }
  }
  // Exponents far below the range round to zero instead of failing.
  EXPECT_EQ(Decimal::parse("1e-99999")->to_string(), "0.0000000000000000000000000000");
}

// Plain texts take a short way in; each must read with the digits, scale and sign the
// general path (the same text with a zero exponent) gives, or fail as it fails.
TEST(Decimal, PlainTextsReadAsTheGeneralPathReadsThem) {
  const char* const texts[] = {
      "0", "-0", "+0", "-0.00", "7", "-7", "+7", "12.50", "-12.50", ".5", "-.5", "5.", "0.0000001",
      "000123.4500", "9999999999999999999", "18446744073709551615", "18446744073709551616",
      "123456789012345678901234.5678",
      // The widest coefficient, at every end of the scale.
      "79228162514264337593543950335", "-79228162514264337593543950335", "7.9228162514264337593543950335",
      "0.0000000000000000000000000001", "-0.0000000000000000000000000001",
      // Past the coefficient or the scale: the general path rounds or refuses.
      "79228162514264337593543950336", "99999999999999999999999999999999999999",
      "999999999999999999999999999999999999999", "0.12345678901234567890123456789",
      "1.00000000000000000000000000005", "0.00000000000000000000000000005",
      "00000000000000000000000000000000000001.5"};
  for (const char* text : texts) {
    const auto plain = Decimal::parse_plain(text);
    // The added "e0" multiplies by one, so it changes the path taken but not the value, digits or
    // scale expected.
    const auto general = Decimal::parse_scientific(std::string(text) + "e0");
    ASSERT_EQ(plain.ok(), general.ok()) << text;
    if (!plain.ok()) continue;
    EXPECT_EQ(plain->to_string(), general->to_string()) << text;
    EXPECT_EQ(plain->is_negative(), general->is_negative()) << text;
    EXPECT_EQ(Decimal::parse(text)->to_string(), plain->to_string()) << text;
  }
  struct Case {
    const char* text;
    const char* value;
  };
  // Fixed answers, because the loop above would pass if both paths were wrong in the same way.
  // 0.12345678901234567890123456789 has 29 decimals, so the final 9 is rounded away and lifts the
  // 8 before it to 9.
  const Case read[] = {
      {"-0.00", "0.00"},
      {"000123.4500", "123.4500"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},
      {"0.12345678901234567890123456789", "0.1234567890123456789012345679"},
      {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
      {"1.5e3", "1500"},
      {"-2E-4", "-0.0002"},
      {"1.25e+2", "125"},
      {"7.9228162514264337593543950335E28", "79228162514264337593543950335"},
  };
  for (const auto& c : read) EXPECT_EQ(Decimal::parse(c.text)->to_string(), c.value) << c.text;
  // The first two are 2^96 and its negative, one step past the largest coefficient; 8e28 passes
  // the same limit by way of an exponent.
  for (const char* bad : {"79228162514264337593543950336", "-79228162514264337593543950336", "1-2", "+", ".",
                          "--1", "1 ", "1,5", "8e28"})
    EXPECT_FALSE(Decimal::parse(bad).ok()) << bad;
}

// The stored form's short way reads every text as parse reads it, digit for digit, with
// the same scale and sign, and fails where parse fails; the texts either side of its
// bounds (19 digits, a sign, a point) and forms it leaves to parse among them.
TEST(Decimal, StoredTextsReadAsParseReadsThem) {
  // The last entry states its length, 2, so that the NUL stays in the text; built from the bare
  // literal it would end at the NUL and just be "1".
  std::vector<std::string> texts = {
      "0", "-0", "0.00", "-0.00", "7", "-7", "12.50", "-12.50", "0.0000001", "-0.0000001", "000123.4500",
      "9999999999999999999", "-9999999999999999999", "999999999.9999999999", "0.000000000000000001",
      "18446744073709551615", "18446744073709551616", "-99999999999999999999", "12345678901234567890.5",
      "0.1234567890123456789", "0.12345678901234567890", "79228162514264337593543950335",
      "-7.9228162514264337593543950335", "0.0000000000000000000000000001", "0.12345678901234567890123456789",
      "79228162514264337593543950336",
      // Not the stored form: parse decides.
      "+7", ".5", "-.5", "5.", "-5.", "1.5e3", "-2E-4", "1e", "", "-", "+", ".", "--1", "1-2", "1.2.3", "1 ",
      " 1", "1,5", "0x10", "NaN", "inf", "-inf", "１２", std::string("1\0", 2)};
  std::mt19937_64 rng(20270103);
  for (int k = 0; k < 4000; ++k) {
    // The shift, 0 to 63 bits, spreads the coefficients over all lengths; unshifted, nearly all
    // would have 19 or 20 digits. A shift of 60, say, leaves a value from 0 to 15.
    const auto coef = std::uniform_int_distribution<uint64_t>()(rng) >> (rng() % 64);
    const auto scale = static_cast<uint32_t>(rng() % 29);
    // Dereferenced unchecked: a coefficient of at most 64 bits with a scale of at most 28 is
    // within the range.
    texts.push_back(Decimal::from_parts(coef, scale, rng() % 2 == 0)->to_string());
  }
  for (const std::string& text : texts) {
    const std::optional<Decimal> stored = Decimal::parse_stored(text);
    const auto parsed = Decimal::parse(text);
    ASSERT_EQ(stored.has_value(), parsed.ok()) << text;
    if (!stored) continue;
    // Coefficient and scale are compared one by one because 5 and 5.00 are equal as Decimals.
    EXPECT_EQ(stored->coefficient(), parsed->coefficient()) << text;
    EXPECT_EQ(stored->scale(), parsed->scale()) << text;
    EXPECT_EQ(stored->is_negative(), parsed->is_negative()) << text;
    EXPECT_EQ(stored->to_string(), parsed->to_string()) << text;
  }
}

// Exact arithmetic on unsigned digit strings, for the differential test below.
std::string strip_zeros(std::string d) {
  // A string of zeros, or an empty one, becomes "0", which is the only form of zero that
  // exact_text recognizes.
  const size_t first = d.find_first_not_of('0');
  return first == std::string::npos ? "0" : d.substr(first);
}

// Both strings must be free of leading zeros, because the longer one is taken as larger: "99" is
// below "100" by length alone, but "007" would wrongly rank above "10". At equal lengths text
// order is numeric order.
int compare_digits(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string add_digits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // The loop runs once more while a carry is left: 95 + 7 writes 2, then 0, then the carried 1,
  // giving 102.
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    out.insert(out.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  return strip_zeros(out);
}

// a - b for a >= b.
std::string sub_digits(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Ranges from -10 (0 - 9 - 1) to 9, so adding 10 before the remainder always gives a digit.
    // For 100 - 1 the digits are 9, 9, 0 from the right, and strip_zeros turns "099" into "99". If
    // b were larger, the last borrow would be lost.
    int d = a[a.size() - 1 - i] - '0' - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0;
    out.insert(out.begin(), static_cast<char>('0' + (d + 10) % 10));
  }
  return strip_zeros(out);
}

std::string mul_digits(const std::string& a, const std::string& b) {
  // A product has at most as many digits as both factors together. Column sums are gathered first
  // and carried afterwards: 12 × 34 gathers 0, 3, 10, 8, which carries to 0, 4, 0, 8 and reads
  // "408".
  std::vector<int> acc(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
  for (size_t k = acc.size() - 1; k > 0; --k) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  std::string out;
  for (int d : acc) out.push_back(static_cast<char>('0' + d));
  return strip_zeros(out);
}

// The exact value as plain text; parsing it rounds half-even to the range as the
// operations must.
std::string exact_text(bool neg, const std::string& digits, uint32_t scale) {
  // Pads until one digit stands before the point: "5" at scale 3 becomes "0005" and then "0.005".
  std::string d = digits;
  if (d.size() <= scale) d.insert(0, scale + 1 - d.size(), '0');
  if (scale > 0) d.insert(d.size() - scale, 1, '.');
  // Zero gets no sign, matching Decimal's own text. The test is against "0" exactly, so the digits
  // must come without leading zeros.
  return (neg && digits != "0" ? "-" : "") + d;
}

// Products and sums whose exact value leaves the range round like the text of that
// value, over many operands: long coefficients, the largest one, ties and every scale.
TEST(Decimal, ProductsAndSumsRoundLikeTheirExactText) {
  std::mt19937_64 rng(96);
  auto operand = [&]() {
    const std::string max = Decimal::max_value().to_string();
    std::string digits;
    // One draw in six is the largest coefficient and one in six a 5 followed by zeros, which makes
    // ties: 5 at scale 28 times 5 at scale 1 is 2.5e-28, and half-even gives 2e-28.
    switch (rng() % 6) {
      case 0: digits = max; break;
      case 1: digits = "5" + std::string(rng() % 28, '0'); break;
      default:
        // Draws again when a 29-digit number exceeds the largest coefficient, so that operands are
        // held exactly and the parse below can't fail or round.
        do {
          digits.clear();
          const size_t n = 1 + rng() % 29;
          for (size_t i = 0; i < n; ++i) digits.push_back(static_cast<char>('0' + rng() % 10));
          digits = strip_zeros(digits);
        } while (compare_digits(digits, max) > 0);
    }
    const uint32_t scale = static_cast<uint32_t>(rng() % 29);
    const bool neg = rng() % 2 == 0;
    return std::tuple{neg, digits, scale, *Decimal::parse(exact_text(neg, digits, scale))};
  };
  auto expected = [](bool neg, const std::string& digits, uint32_t scale) {
    auto d = Decimal::parse(exact_text(neg, digits, scale));
    return d ? d->to_string() : "overflow";
  };
  int rounded = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto [an, ad, as, a] = operand();
    const auto [bn, bd, bs, b] = operand();
    SCOPED_TRACE(a.to_string() + " and " + b.to_string());
    // Scales add under multiplication, up to 56 here, well past the 28 a Decimal holds.
    const std::string product = expected(an != bn, mul_digits(ad, bd), as + bs);
    EXPECT_EQ(show(a.checked_mul(b)), product);

    const uint32_t s = std::max(as, bs);
    // Brings both to the larger scale by appending zeros: 1.5 and 2.25 become 150 and 225 at scale
    // 2.
    const std::string wa = ad + std::string(s - as, '0'), wb = bd + std::string(s - bs, '0');
    std::string sum;
    // Equal signs add magnitudes. Otherwise the smaller is taken from the larger, as sub_digits
    // requires, and the larger gives the sign. Widened zeros such as "000" are stripped first
    // because compare_digits goes by length.
    if (an == bn)
      sum = expected(an, add_digits(wa, wb), s);
    else if (compare_digits(strip_zeros(wa), strip_zeros(wb)) >= 0)
      sum = expected(an, sub_digits(strip_zeros(wa), strip_zeros(wb)), s);
    else
      sum = expected(bn, sub_digits(strip_zeros(wb), strip_zeros(wa)), s);
    EXPECT_EQ(show(a.checked_add(b)), sum);
    rounded += product != exact_text(an != bn, mul_digits(ad, bd), as + bs);
  }
  EXPECT_GT(rounded, 5000);  // most products left the range and were rounded or refused
}

TEST(Decimal, CheckedOperationsReportOverflowAndDivisionByZero) {
  EXPECT_FALSE(Decimal::max_value().checked_add(Decimal(1)).has_value());
  EXPECT_FALSE(Decimal::min_value().checked_sub(Decimal(1)).has_value());
  EXPECT_FALSE(Decimal::max_value().checked_mul(Decimal(2)).has_value());
  EXPECT_FALSE(Decimal(1).checked_div(Decimal(0)).has_value());
  // The operator has no empty result to return, so it ends the process; EXPECT_DEATH runs it in a
  // child process and looks for the message in its error output.
  EXPECT_DEATH((void)(Decimal(1) / Decimal(0)), "division by zero");
}

}  // namespace
}  // namespace vek::core
