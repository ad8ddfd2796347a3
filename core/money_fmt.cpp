/*
 * Turns decimals and doubles into display text, and reads numbers back out of such text. Signed
 * percents, changes and weights go through shown_percent, which rounds once and clears the sign of
 * a zero; their sign is then taken from the rounded value, so text and colour agree. Doubles bound
 * for those texts or for a money amount first become exact decimals, so rounding happens once, in
 * decimal. Values that cannot be shown give a dash or empty text instead of an error.
 */
#include "core/money_fmt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"

namespace vek::core::money_fmt {

namespace {
namespace money_fmt_detail {

// Names in the order of the currency codes.
constexpr std::array<std::string_view, kCurrencyCount> kCurrencyNames = {
    "US dollar",          "Euro",
    "Pound sterling",     "Pence sterling",
    "Canadian dollar",    "Japanese yen",
    "Australian dollar",  "Swiss franc",
    "Chinese yuan",       "Hong Kong dollar",
    "Singapore dollar",   "Indian rupee",
    "Mexican peso",       "Brazilian real",
    "Swedish krona",      "Norwegian krone",
    "Danish krone",       "New Zealand dollar",
    "South Korean won",   "New Taiwan dollar",
    "South African rand", "Polish zloty",
    "Israeli shekel",     "Turkish lira",
    "Czech koruna",       "Hungarian forint",
    "Thai baht",          "Malaysian ringgit",
    "Indonesian rupiah",  "Philippine peso",
    "UAE dirham",         "Saudi riyal",
    "Chilean peso",       "Colombian peso",
    "Peruvian sol",       "Icelandic krona",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The magnitude with exactly four decimals, cut toward zero.
std::string four_places_cut(const Decimal& magnitude) {
  // Cutting keeps a magnitude below 1 below 1: 0.99996 reads 0.9999, where rounding would show
  // 1.0000.
  const Decimal cut = magnitude.round_dp(4, RoundingMode::TowardZero);
  // A magnitude below 1 always fits four places.
  const auto padded = cut.rescale(4, RoundingMode::TowardZero);
  return (padded ? *padded : cut).to_string();
}

// Half to even to two places, trailing zeros dropped, a zero of any sign plain.
Decimal two_places(const Decimal& value) {
  const Decimal r = value.round_dp(2).normalize();
  // A small negative such as -0.004 rounds to a zero that may keep its sign; a fresh zero drops
  // it.
  return r.is_zero() ? Decimal(0) : r;
}

std::optional<Decimal> percent_of(const Decimal& fraction) {
  // Multiplied before rounding, so the two places are those of the percent: 0.12345 becomes
  // 12.345, then 12.34. Rounding the fraction first would leave only 12.
  const std::optional<Decimal> hundredfold = fraction.checked_mul(Decimal(100));
  if (!hundredfold) return std::nullopt;
  return two_places(*hundredfold);
}

}  // namespace money_fmt_detail
}  // namespace

std::string group_digits(std::string_view digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: with seven digits, before the
    // second and the fifth. Callers split off the sign first, since a "-" would count as a digit
    // and -123 would read "-,123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string group_thousands(const Decimal& value) {
  const std::string text = value.abs().to_string();
  // Without a point, find gives npos; capping it at the length makes the fraction's substr below
  // empty, where npos would throw.
  const size_t point = std::min(text.find('.'), text.size());
  return (value.is_negative() ? "-" : "") + group_digits(std::string_view(text).substr(0, point)) +
         text.substr(point);
}

std::string group_thousands_whole(const Decimal& value) {
  return (value.is_negative() ? "-" : "") + group_digits(value.abs().trunc().to_string());
}

std::string pct_2dp(const Decimal& fraction) {
  const std::optional<Decimal> pct = money_fmt_detail::percent_of(fraction);
  return pct ? pct->to_string() + "%" : "\u2014";
}

std::string signed_pct_2dp(const Decimal& fraction) {
  const std::optional<Decimal> pct = money_fmt_detail::percent_of(fraction);
  // Already rounded and without trailing zeros: kept at its own places.
  return pct ? signed_percent(*pct, pct->scale()).text : "\u2014";
}

std::optional<Decimal> shown_percent(const Decimal& percent, uint32_t places, RoundingMode mode) {
  // round_dp applies the caller's mode; rescale then only pads, so 12.3 at two places becomes
  // 12.30.
  const std::optional<Decimal> shown = percent.round_dp(places, mode).rescale(places);
  // A change that rounds to nothing has no sign: never "-0.00".
  if (shown && shown->is_zero()) return shown->abs();
  return shown;
}

std::string weight_text(const Decimal& percent) { return written_weight_text(percent, percent); }

std::string written_weight_text(const Decimal& written, const Decimal& percent) {
  const std::optional<Decimal> shown = shown_percent(written, kWeightPlaces);
  if (!shown) return "\u2014";
  // A position that is there is not 0.0% of anything: under the last place, said so.
  if (shown->is_zero() && !percent.is_zero()) {
    static_assert(kWeightPlaces == 1, "the step below is the last place's");
    return percent.is_positive() ? "<0.1%" : ">-0.1%";
  }
  return shown->to_string() + "%";
}

namespace {
// Writes the sign itself and the digits from the absolute value, so a minus is not doubled. The
// sign is the rounded value's: -0.04 at one place gives "0.0" and 0.
SignedPercent signed_text(const Decimal& value, uint32_t places, RoundingMode mode, std::string_view unit) {
  const std::optional<Decimal> shown = shown_percent(value, places, mode);
  if (!shown) return {"\u2014", 0};
  const int sign = shown->signum();
  return {(sign > 0 ? "+" : sign < 0 ? "-" : "") + shown->abs().to_string() + std::string(unit), sign};
}
}  // namespace

SignedPercent signed_percent(const Decimal& percent, uint32_t places, RoundingMode mode) {
  return signed_text(percent, places, mode, "%");
}

SignedPercent signed_percent_uncut(const Decimal& percent, uint32_t places) {
  SignedPercent shown = signed_percent(percent, places);
  // The dash also carries sign 0, so it is tested apart; otherwise a value too large to show would
  // read as a tiny rise or fall.
  if (shown.sign != 0 || percent.is_zero() || shown.text == "\u2014") return shown;
  // One unit of the last place: 0.01 at two.
  const std::optional<Decimal> unit = Decimal::from_parts(1, places, false);
  const std::string step = unit ? unit->to_string() : "0";
  return percent.is_positive() ? SignedPercent{"<" + step + "%", 1} : SignedPercent{">-" + step + "%", -1};
}

SignedPercent signed_change(double change, uint32_t places, std::string_view unit) {
  const std::optional<Decimal> exact = Decimal::from_double_exact(change);
  if (!exact) return {"\u2014", 0};
  return signed_text(*exact, places, RoundingMode::HalfEven, unit);
}

bool reads_zero(std::string_view text) {
  // A digit is required, so a dash or empty text does not count as zero.
  return text.find_first_of("0123456789") != std::string_view::npos &&
         text.find_first_of("123456789") == std::string_view::npos;
}

SignedPercent signed_percent(double percent, uint32_t places) {
  const std::optional<Decimal> exact = Decimal::from_double_exact(percent);
  if (!exact) return {"\u2014", 0};
  return signed_percent(*exact, places);
}

std::string multiple_text(const Decimal& multiple) {
  if (multiple.signum() <= 0) return "n/m";
  const Decimal r = multiple.round_dp(1);
  // Rounding leaves 24 as it is and rescale pads it to 24.0; if the padding does not fit, the
  // rounded value is written without it.
  const std::optional<Decimal> padded = r.rescale(1);
  return (padded ? *padded : r).to_string() + "\u00d7";
}

std::string plain_2dp(const Decimal& value) {
  // Two places always: an EPS of 1.00 reads "1.00" beside "1.25", never "1".
  const Decimal r = money_fmt_detail::two_places(value);
  const std::optional<Decimal> padded = r.rescale(2);
  return (padded ? *padded : r).to_string();
}

std::string quantity_text(const Decimal& quantity) {
  return quantity.is_zero() ? std::string("0") : quantity.normalize().to_string();
}

std::string compact_value(const std::optional<Decimal>& value) {
  if (!value) return "\u2014";
  const double x = value->to_double();
  const double a = std::fabs(x);
  struct Step {
    double divisor;
    const char* suffix;
  };
  // Largest first, because the first divisor reached is used: 2.5e9 stops at B. In ascending order
  // every value from 1e3 up would take K.
  static constexpr Step kSteps[] = {{1e12, "T"}, {1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
  for (const Step& s : kSteps) {
    if (a >= s.divisor) {
      char buf[64];
      // The step is chosen by magnitude, but the signed value is divided, so -2.5e9 keeps its
      // minus.
      std::snprintf(buf, sizeof buf, "%.2f%s", x / s.divisor, s.suffix);
      return buf;
    }
  }
  return group_thousands(value->round_dp(0));
}

std::string format_price(const Decimal& price, Currency currency) {
  const uint32_t minor = decimals(currency);
  if (minor > 0 && price.abs() < Decimal(1)) return format_money(price, currency);
  // The places the price has once at most kPricePlaces: a feed's binary fraction
  // (174.77000427246094) reads 174.77, not 174.7700.
  const uint32_t places = price.round_dp(kPricePlaces).normalize().scale();
  // 174.5 USD has one place, within the currency's two, and reads $174.50; 227.125 has three and
  // takes the longer form.
  if (places <= minor) return format_money(price, currency);
  return per_share_text(price, currency, places);
}

std::string format_money(const Decimal& amount, Currency currency) {
  const Decimal magnitude = amount.abs();
  if (amount.is_zero() || magnitude >= Decimal(1) || decimals(currency) == 0)
    return Money{amount, currency}.fmt();
  std::string out = amount.is_negative() ? "-" : "";
  out += currency_prefix(currency);
  out += money_fmt_detail::four_places_cut(magnitude);
  if (currency == Currency::GBX) out.push_back('p');
  return out;
}

std::string format_signed(const Decimal& amount, Currency currency) {
  std::string text = Money{amount, currency}.fmt();
  // A change that reads zero is neither a gain nor a loss: "$0.00", never "+$0.00" or "-$0.00".
  if (reads_zero(text)) {
    // The minus comes before any currency prefix, so removing the first character is enough.
    if (text.starts_with('-')) text.erase(0, 1);
    return text;
  }
  return amount.is_negative() ? text : "+" + text;
}

std::string format_f64(Currency currency, double value) {
  // None covers NaN, the infinities and magnitudes past the decimal range; -0.0 becomes 0.
  const auto amount = Decimal::from_double_exact(value);
  if (!amount) return "";
  return Money{*amount, currency}.fmt();
}

std::string currency_choice_label(Currency currency) {
  std::string out(code(currency));
  out += " \u00b7 ";
  // Indexed by the currency's numeric value, so a new currency needs its name at the same
  // position. A list that is too short still compiles and leaves the last names empty.
  out += money_fmt_detail::kCurrencyNames[static_cast<size_t>(currency)];
  return out;
}

Decimal parse_number_text(std::string_view text) {
  std::string kept;
  bool negative = false;
  for (char c : text) {
    if (money_fmt_detail::is_digit(c) || c == '.') {
      kept.push_back(c);
    } else if (c == '(') {
      // A minus counts only before the first kept character, so "12-5" reads 125, while "(" counts
      // anywhere: "(1,234.50)" reads -1234.50.
      negative = true;
    } else if (c == '-' && kept.empty()) {
      negative = true;
    }
  }
  auto value = Decimal::parse_plain(kept);
  if (kept.empty() || !value) return Decimal();
  return negative ? -*value : *value;
}

std::optional<Decimal> parse_amount(std::string_view text) {
  using money_fmt_detail::is_digit;
  bool negative = false;
  size_t i = 0;
  // Skips byte by byte to the first digit or point, noting signs on the way, so a symbol of
  // several bytes may stand between sign and number: "-€5" reads -5.
  for (; i < text.size() && !is_digit(text[i]) && text[i] != '.'; ++i) {
    if (text[i] == '(' || text[i] == '-') negative = true;
  }
  std::string number;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c) || c == '.') {
      // Looks one character ahead: the comma in "1,234" is skipped, while one before a space or at
      // the end of the text ends the number.
      number.push_back(c);
    } else if (c == ',' && i + 1 < text.size() &&
               (is_digit(text[i + 1]) || text[i + 1] == '.' || text[i + 1] == ',')) {
      continue;
    } else {
      break;
    }
  }
  if (number.empty()) return std::nullopt;
  auto value = Decimal::parse_plain(number);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

}  // namespace vek::core::money_fmt
