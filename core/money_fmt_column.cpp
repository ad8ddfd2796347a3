/*
 * Formats figures for a table column in two steps: the caller asks once for the places the column
 * needs, then hands that number to the matching text function for each value. Only the percents
 * look at the values to decide; multiples and plain numbers answer with a constant. Where the
 * decimal arithmetic here fails, a dash or a format that takes no `places` stands in.
 */
#include "core/money_fmt_column.h"

#include <algorithm>

#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"

namespace vek::core::money_fmt {

namespace {
namespace money_fmt_column_detail {

constexpr uint32_t kMultiplePlaces = 1;
constexpr uint32_t kPercentPlaces = 2;
constexpr uint32_t kPlainPlaces = 2;

// The places a value needs once rounded to at most `cap`.
uint32_t needed(const Decimal& value, uint32_t cap) { return value.round_dp(cap).normalize().scale(); }

std::optional<Decimal> hundredfold(const Decimal& fraction) { return fraction.checked_mul(Decimal(100)); }

}  // namespace money_fmt_column_detail
}  // namespace

uint32_t multiple_places(std::span<const std::optional<Decimal>> /*multiples*/) {
  return money_fmt_column_detail::kMultiplePlaces;
}

std::string multiple_text(const Decimal& multiple, uint32_t places) {
  if (multiple.signum() <= 0) return "n/m";
  const std::optional<Decimal> shown = multiple.rescale(places);
  // The one-argument call is a separate overload, not recursion.
  return shown ? shown->to_string() + "\u00d7" : multiple_text(multiple);
}

uint32_t pct_places(std::span<const std::optional<Decimal>> fractions) {
  namespace d = money_fmt_column_detail;
  uint32_t out = 0;
  for (const std::optional<Decimal>& f : fractions) {
    if (!f) continue;
    // 0.05 becomes 5 and needs 0 places, 0.0135 becomes 1.35 and needs 2, so the column takes 2.
    // Empty or overflowing values don't count, and a column with no others gets 0.
    if (const std::optional<Decimal> pct = d::hundredfold(*f))
      out = std::max(out, d::needed(*pct, d::kPercentPlaces));
  }
  return out;
}

std::string pct_text(const Decimal& fraction, uint32_t places) {
  const std::optional<Decimal> pct = money_fmt_column_detail::hundredfold(fraction);
  if (!pct) return "\u2014";
  const std::optional<Decimal> shown = pct->rescale(places);
  if (!shown) return "\u2014";
  // Zero is tested after rounding: -0.00002 is -0.002 percent, which is zero at two places, and
  // abs drops its sign.
  return (shown->is_zero() ? shown->abs() : *shown).to_string() + "%";
}

std::string signed_pct_text(const Decimal& fraction, uint32_t places) {
  const std::optional<Decimal> pct = money_fmt_column_detail::hundredfold(fraction);
  return pct ? signed_percent(*pct, places).text : "\u2014";
}

uint32_t plain_places(std::span<const std::optional<Decimal>> /*values*/) {
  return money_fmt_column_detail::kPlainPlaces;
}

std::string plain_text(const Decimal& value, uint32_t places) {
  const std::optional<Decimal> shown = value.rescale(places);
  if (!shown) return plain_2dp(value);
  return (shown->is_zero() ? shown->abs() : *shown).to_string();
}

std::string per_share_text(const Decimal& value, Currency currency, uint32_t places) {
  const std::optional<Decimal> shown = value.rescale(places);
  if (!shown) return format_money(value, currency);
  // The sign comes from the rounded value and goes before the prefix, so the digits below are
  // taken from the magnitude.
  std::string out = shown->is_negative() && !shown->is_zero() ? "-" : "";
  out += amount_prefix(currency) + group_thousands(shown->abs());
  if (currency == Currency::GBX) out.push_back('p');
  return out;
}

}  // namespace vek::core::money_fmt
