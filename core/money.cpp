/*
 * Writes an amount by rounding it to its currency's places, padding and grouping the digits as
 * text, then adding sign and symbol. The sign comes from the unrounded amount, so -0.001 USD reads
 * -$0.00; format_signed relies on this and strips it.
 */
#include "core/money.h"

#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::core {

std::string Money::fmt() const {
  const uint32_t places = decimals(currency);
  std::string text = round_to_minor(amount, currency).abs().to_string();
  // Pad to exactly `places` fractional digits.
  size_t point = text.find('.');
  size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
  // 100 USD arrives as "100" and gains ".00"; 12.5 gains one zero. A currency without decimals
  // gets no point, so the fraction below stays empty.
  if (places > 0 && point == std::string::npos) text.push_back('.');
  text.append(places > have ? places - have : 0, '0');

  point = text.find('.');
  std::string integer = money_fmt::group_digits(text.substr(0, point));
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const std::string sign = amount.is_negative() ? "-" : "";

  if (currency == Currency::GBX) return sign + integer + (fraction.empty() ? "" : "." + fraction) + "p";
  return sign + amount_prefix(currency) + integer + (fraction.empty() ? "" : "." + fraction);
}

std::string amount_prefix(Currency currency) {
  if (currency == Currency::GBX) return "";
  std::string prefix(symbol(currency));
  if (unicode::all_alphabetic(prefix)) prefix.push_back(' ');
  return prefix;
}

Decimal round_to_cents(const Decimal& value) { return value.round_dp(2).normalize(); }

Decimal round_to_minor(const Decimal& amount, Currency currency, RoundingMode mode) {
  return amount.round_dp(decimals(currency), mode);
}

}  // namespace vek::core
