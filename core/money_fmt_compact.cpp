#include "core/money_fmt_compact.h"

#include <iterator>

#include "core/money_fmt.h"

namespace vek::core::money_fmt {

namespace compact_detail {
namespace {

bool only_ascii_letters(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// Exactly `places` fractional digits, rounded half away from zero.
std::string fixed_places(const Decimal& magnitude, uint32_t places) {
  const Decimal rounded = magnitude.round_dp(places, RoundingMode::HalfAwayFromZero);
  // Padding can only fail beyond 28 places or near the top of the range; then the
  // rounded text is the best there is.
  const auto padded = rounded.rescale(places, RoundingMode::HalfAwayFromZero);
  return (padded ? *padded : rounded).to_string();
}

}  // namespace
}  // namespace compact_detail

std::string currency_prefix(Currency currency) {
  if (currency == Currency::GBX) return "";
  std::string prefix(symbol(currency));
  if (compact_detail::only_ascii_letters(prefix)) prefix.push_back(' ');
  return prefix;
}

std::string format_grouped(const Decimal& magnitude, uint32_t decimals) {
  const std::string text = compact_detail::fixed_places(magnitude, decimals);
  const size_t point = text.find('.');
  const std::string integer = text.substr(0, point);
  std::string out = group_digits(integer);
  if (point != std::string::npos) out += text.substr(point);
  return out;
}

namespace compact_detail {
namespace {

// The magnitude from 1e3 up in K, M, B or T at two places; empty below 1e3.
std::string unit_body(const Decimal& m) {
  struct Step {
    int64_t divisor;
    const char* suffix;
  };
  constexpr uint32_t kPlaces = 2;
  static constexpr Step kSteps[] = {
      {1'000, "K"}, {1'000'000, "M"}, {1'000'000'000, "B"}, {1'000'000'000'000, "T"}};
  size_t step = 0;
  while (step + 1 < std::size(kSteps) && m >= Decimal(kSteps[step + 1].divisor)) ++step;
  // Two places at every magnitude, so figures read together share one precision ("$1.02B"
  // beside "$998.50M", not "$998.5M"); a value that rounds up to a thousand of its unit is
  // written in the next one ("$1.00M", never "$1000.00K").
  for (; m >= Decimal(kSteps[0].divisor) && step < std::size(kSteps); ++step) {
    // Division by a power of ten is exact or, at the far end of the range, rounded
    // well below the places kept.
    const auto divided = m.checked_div(Decimal(kSteps[step].divisor));
    const Decimal scaled = divided ? *divided : m;
    if (step + 1 < std::size(kSteps) &&
        scaled.round_dp(kPlaces, RoundingMode::HalfAwayFromZero) >= Decimal(1000))
      continue;
    return fixed_places(scaled, kPlaces) + kSteps[step].suffix;
  }
  return {};
}

}  // namespace
}  // namespace compact_detail

std::string format_money_compact(const Decimal& amount, Currency currency) {
  const Decimal m = amount.abs();
  std::string body = compact_detail::unit_body(m);
  // Whole, it is the full amount: rounded as the money text rounds (halves to even), so an
  // amount under 1,000 reads the same in a tile or on an axis as in the table beside it.
  if (body.empty()) body = format_grouped(m.round_dp(decimals(currency)), decimals(currency));
  std::string out = amount.is_negative() ? "-" : "";
  out += currency_prefix(currency);
  out += body;
  if (currency == Currency::GBX) out.push_back('p');
  return out;
}

std::string format_count_compact(uint64_t count) {
  const Decimal n = Decimal::from_u64(count);
  std::string body = compact_detail::unit_body(n);
  return body.empty() ? std::to_string(count) : body;
}

}  // namespace vek::core::money_fmt
