/*
 * Computes the two momentum indicators from closes. rsi averages gains and losses separately and
 * lets rsi_value turn each pair into a point; macd subtracts two ema lines, smooths the difference
 * with a third ema and subtracts again for the histogram.
 */
#include <algorithm>

#include "core/chart/indicator_families.h"

namespace vek::core::indicator {

// A period needs period + 1 closes, hence the >= test, and the first value lands at index
// `period`. For closes 10, 12, 11, 13 and period 2, the averages start at gain 1 and loss 0.5,
// giving about 66.7; the last move of +2 makes them 1.5 and 0.25, giving about 85.7.
IndicatorLine rsi(std::span<const Decimal> closes, size_t period) {
  const size_t n = closes.size();
  if (period < 1 || period >= n) return empty_line(n);
  IndicatorLine out;
  out.reserve(n);
  const Decimal p = Decimal::from_u64(period);
  const Decimal p1 = Decimal::from_u64(period - 1);
  // Gain and loss of the move into bar i (i >= 1).
  auto move = [&](size_t i) -> std::optional<std::pair<Decimal, Decimal>> {
    auto d = closes[i].checked_sub(closes[i - 1]);
    if (!d) return std::nullopt;
    if (d->signum() <= 0) return std::pair{Decimal(0), d->abs()};
    return std::pair{*d, Decimal(0)};
  };
  std::optional<Decimal> gain = Decimal(0);
  std::optional<Decimal> loss = Decimal(0);
  for (size_t i = 1; i <= period; ++i) {
    auto m = move(i);
    gain = m && gain ? gain->checked_add(m->first) : std::nullopt;
    loss = m && loss ? loss->checked_add(m->second) : std::nullopt;
  }
  if (gain) gain = gain->checked_div(p);
  if (loss) loss = loss->checked_div(p);
  for (size_t i = 0; i < period; ++i) out.emplace_back();
  out.push_back(gain && loss ? std::optional<Decimal>(rsi_value(*gain, *loss)) : std::nullopt);
  // Wilder's smoothing: avg = (avg * (period - 1) + new) / period.
  auto smooth = [&](const std::optional<Decimal>& avg, const Decimal& value) -> std::optional<Decimal> {
    // A lost average cannot be rebuilt from later moves, so one overflow leaves the remaining
    // points empty.
    if (!avg) return std::nullopt;
    auto scaled = avg->checked_mul(p1);
    auto total = scaled ? scaled->checked_add(value) : std::nullopt;
    return total ? total->checked_div(p) : std::nullopt;
  };
  for (size_t i = period + 1; i < n; ++i) {
    auto m = move(i);
    gain = m ? smooth(gain, m->first) : std::nullopt;
    loss = m ? smooth(loss, m->second) : std::nullopt;
    out.push_back(gain && loss ? std::optional<Decimal>(rsi_value(*gain, *loss)) : std::nullopt);
  }
  return out;
}

IndicatorOutput macd(std::span<const Decimal> closes, size_t fast, size_t slow, size_t signal) {
  const size_t n = closes.size();
  IndicatorOutput out;
  out.kind = IndicatorOutput::Kind::Macd;
  const IndicatorLine fast_line = ema(closes, fast);
  const IndicatorLine slow_line = ema(closes, slow);
  out.macd.reserve(n);
  // ema takes plain values without gaps, so the defined differences are packed together here and
  // the padding below shifts the result back to its bars. With 12, 26 and 9, the MACD line starts
  // at index 25, `pad` is 25, and the signal's own 8 warm-up points put its first value at index
  // 33.
  std::vector<Decimal> compact;
  compact.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::optional<Decimal> v;
    if (fast_line[i] && slow_line[i]) v = fast_line[i]->checked_sub(*slow_line[i]);
    if (v) compact.push_back(*v);
    out.macd.push_back(v);
  }
  // The signal starts where the slow line does. Nothing past the last bar is drawn, so
  // the padding stops there: `slow` comes from stored text and may be anything.
  const size_t pad = std::min(slow == 0 ? 0 : slow - 1, n);
  out.signal.reserve(n);
  out.signal.resize(pad);
  for (auto& v : ema(compact, signal)) out.signal.push_back(std::move(v));
  out.hist.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::optional<Decimal> h;
    // The signal can be shorter than the bars: with `slow` at 0 there is no padding and `compact`
    // is empty, so the index is tested before the read.
    if (i < out.signal.size() && out.macd[i] && out.signal[i]) h = out.macd[i]->checked_sub(*out.signal[i]);
    out.hist.push_back(h);
  }
  return out;
}

}  // namespace vek::core::indicator
