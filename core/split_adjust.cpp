/*
 * Restates daily bars in the shares of the newest bar's day by dividing out the splits that the
 * closes themselves reveal. `shown_splits` picks those splits, `divisors` turns them into one
 * divisor per bar, and `adjust` and `adjust_bars` apply it to closes or to whole candles. The
 * return functions then work on the prices from `adjust`. Bars must be in ascending time order,
 * since the searches by day and the backward walk depend on it. A close whose division yields no
 * result stays as stored.
 */
#include "core/split_adjust.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vek::core::split_adjust {

namespace {

// Whether the closes on both sides of a split's day are the split apart: their ratio is
// nearer the split's than 1, on a log scale (above √3 for 3:1, below √0.1 for 1:10).
bool bars_show(const Decimal& before, const Decimal& after, const Decimal& ratio) {
  const double b = before.to_double(), a = after.to_double(), r = ratio.to_double();
  // The logarithms need positive inputs, and the negated tests reject NaN as well. A ratio of 1
  // moves no price, so there is nothing to show.
  if (!(b > 0) || !(a > 0) || !(r > 0) || r == 1) return false;
  // For a 3:1 split, closes of 300 and 100 give 1.10 for both logs: distance 0 against 1.10, so it
  // shows. Closes of 102 and 100 give 0.02: distance 1.08 against 0.02, so it does not.
  const double moved = std::log(b / a), split = std::log(r);
  return std::abs(moved - split) < std::abs(moved);
}

// `prices` runs parallel to `bars` and must hold a price for each; its elements are moved out.
std::vector<returns::PricePoint> points_of(std::span<const PriceBar> bars, std::vector<Decimal> prices) {
  std::vector<returns::PricePoint> out;
  out.reserve(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) out.emplace_back(utc_date(bars[i].ts), std::move(prices[i]));
  return out;
}

}  // namespace

std::vector<std::pair<Date, Decimal>> shown_splits(std::span<const PriceBar> bars, const Splits& splits) {
  std::vector<std::pair<Date, Decimal>> out;
  const auto before_day = [](const PriceBar& b, Date day) { return utc_date(b.ts) < day; };
  for (const auto& [day, ratio] : splits) {
    // Finds the first bar on or after the split's day, so a bar of that very day counts as being
    // in the new shares. Without a bar on each side there is nothing to compare, and the split is
    // skipped.
    const auto first = std::lower_bound(bars.begin(), bars.end(), day, before_day);
    if (first == bars.begin() || first == bars.end()) continue;
    const PriceBar& before = *std::prev(first);
    if (!before.adjclose && bars_show(before.close, first->close, ratio)) out.emplace_back(day, ratio);
  }
  return out;
}

namespace {
// What `adjust` divides each bar's close by: the ratios of the splits the bars show after
// its day, multiplied; 1 for a bar with an adjusted close.
std::vector<Decimal> divisors(std::span<const PriceBar> bars, const Splits& splits) {
  const std::vector<std::pair<Date, Decimal>> shown = shown_splits(bars, splits);
  // From the newest bar back, each split multiplies the divisor of the bars before its day.
  std::vector<Decimal> divisor(bars.size(), Decimal(1));
  // With a 2:1 split on day 10 and a 3:1 on day 20, bars from day 20 on get 1, days 10 to 19 get
  // 3, and earlier ones 6.
  Decimal running(1);
  auto next = shown.rbegin();
  for (size_t i = bars.size(); i-- > 0;) {
    const Date day = utc_date(bars[i].ts);
    // `shown` is in day order, so the reverse walk meets the newest split first and takes each one
    // once. A product that cannot be formed leaves the divisor as it was.
    for (; next != shown.rend() && next->first > day; ++next)
      running = running.checked_mul(next->second).value_or(running);
    // A bar with an adjusted close keeps 1, but `running` still carries on to the older bars.
    if (!bars[i].adjclose) divisor[i] = running;
  }
  return divisor;
}
}  // namespace

Prices adjust(std::span<const PriceBar> bars, const Splits& splits) {
  Prices out;
  out.close.reserve(bars.size());
  out.price.reserve(bars.size());
  out.divided.assign(bars.size(), false);
  const std::vector<Decimal> divisor = divisors(bars, splits);
  for (size_t i = 0; i < bars.size(); ++i) {
    const PriceBar& b = bars[i];
    Decimal close = b.close;
    // Testing for 1 first keeps an untouched close exactly as stored and its `divided` flag false.
    if (divisor[i] != Decimal(1))
      if (const std::optional<Decimal> q = b.close.checked_div(divisor[i])) {
        close = *q;
        out.divided[i] = true;
        out.adjusted = true;
      }
    // Has to come before the next line, which moves `close` away.
    out.price.push_back(b.adjclose ? *b.adjclose : close);
    out.close.push_back(std::move(close));
  }
  return out;
}

AdjustedBars adjust_bars(std::span<const PriceBar> bars, const Splits& splits) {
  AdjustedBars out{std::vector<PriceBar>(bars.begin(), bars.end()), std::vector<bool>(bars.size(), false)};
  const std::vector<Decimal> divisor = divisors(bars, splits);
  for (size_t i = 0; i < bars.size(); ++i) {
    if (divisor[i] == Decimal(1)) continue;
    PriceBar& b = out.bars[i];
    // The close decides: if it cannot be divided, the whole bar stays as stored and unflagged.
    const std::optional<Decimal> close = b.close.checked_div(divisor[i]);
    if (!close) continue;
    out.divided[i] = true;
    // Divided together or not at all, so a candle never mixes two share counts.
    const std::optional<Decimal> open = b.open.checked_div(divisor[i]);
    const std::optional<Decimal> high = b.high.checked_div(divisor[i]);
    const std::optional<Decimal> low = b.low.checked_div(divisor[i]);
    b.close = *close;
    if (open && high && low) {
      b.open = *open;
      b.high = *high;
      b.low = *low;
    } else {
      // The close was divided but another price could not be, so the candle becomes flat at the
      // new close.
      b.open = b.high = b.low = *close;
    }
    // Volume scales the other way: 1,000 shares under a divisor of 3 become 3,000. The bound lies
    // below the 64-bit limit of about 9.22e18, so the rounding cannot overflow; a larger product
    // leaves the stored volume.
    const double volume = static_cast<double>(b.volume) * divisor[i].to_double();
    if (std::isfinite(volume) && std::abs(volume) < 9.0e18) b.volume = std::llround(volume);
  }
  return out;
}

std::vector<PriceBar> series_bars(const SecurityId& id, const valuation::PriceSeries& series, size_t from) {
  std::vector<PriceBar> bars;
  // The `min` keeps a `from` beyond the end from wrapping the unsigned subtraction; the result is
  // then empty.
  bars.reserve(series.size() - std::min(from, series.size()));
  for (size_t i = from; i < series.size(); ++i) {
    PriceBar& b = bars.emplace_back();
    b.security_id = id;
    b.ts = series.ts[i];
    b.close = series.close_at(i);
    // Equal values leave `adjclose` unset, which marks the bar as one that a split may still
    // divide.
    if (series.price[i] != b.close) b.adjclose = series.price[i];
  }
  return bars;
}

std::vector<returns::PricePoint> return_points(std::span<const PriceBar> bars, const Splits& splits) {
  return points_of(bars, adjust(bars, splits).price);
}

std::optional<PriceReturns> price_returns(std::span<const PriceBar> bars, const Splits& splits, Date today) {
  if (bars.empty()) return std::nullopt;
  Prices prices = adjust(bars, splits);
  // Stays parallel to `points`, both being indexed by bar; `divided_start` relies on that.
  const std::vector<bool> divided = std::move(prices.divided);
  const std::vector<returns::PricePoint> points = points_of(bars, std::move(prices.price));
  PriceReturns out;
  // The point just before the first one later than `today` is the last on or before it. If every
  // bar is later, `to` falls back to the first bar's day.
  const auto last = std::upper_bound(points.begin(), points.end(), today,
                                     [](Date d, const returns::PricePoint& p) { return d < p.first; });
  out.to = last == points.begin() ? points.front().first : std::prev(last)->first;
  out.returns = returns::period_returns(points, today);
  // Only a figure's own start can have been divided: the newest bar never is, and a split
  // older than every start moves none of them.
  const returns::PeriodStarts starts = returns::period_starts(today);
  const auto divided_start = [&](const std::optional<Decimal>& figure, const std::optional<Date>& start) {
    if (!figure || !start) return false;
    // Finds the bar a figure starts from, the last on or before its start: with bars on days 5 and
    // 8, a start of day 7 reads the flag of day 5. No bar that early means no divided start.
    const auto after = std::upper_bound(points.begin(), points.end(), *start,
                                        [](Date d, const returns::PricePoint& p) { return d < p.first; });
    return after != points.begin() && divided[static_cast<size_t>(std::prev(after) - points.begin())];
  };
  out.split_adjusted = divided_start(out.returns.ytd, starts.ytd) ||
                       divided_start(out.returns.one_year, starts.one_year) ||
                       divided_start(out.returns.three_year, starts.three_year) ||
                       divided_start(out.returns.five_year, starts.five_year);
  return out;
}

}  // namespace vek::core::split_adjust
