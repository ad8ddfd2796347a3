/*
 * Turns an indicator request into points. parse_spec reads a short text into an instance; compute
 * then picks the function for its kind and hands it the bar series plus numbers that param_usize
 * reads out of the text map. sma, ema and rsi_value are also building blocks for the other
 * families: Bollinger bands and ATR average through sma, and MACD runs ema on the closes and again
 * on its own line. In sma and ema an overflow travels as an empty optional through the checked
 * calls and ends as an empty point. No state is kept between calls.
 */
#include "core/chart/indicator.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/chart/indicator_families.h"

namespace vek::core::indicator {

namespace indicator_detail {
namespace {

// Three kinds have two spellings (bb, dd and rcorr are the short ones), so 15 names cover 12
// kinds.
constexpr std::array<std::pair<std::string_view, IndicatorKind>, 15> kSpecNames = {{
    {"sma", IndicatorKind::Sma},
    {"ema", IndicatorKind::Ema},
    {"wma", IndicatorKind::Wma},
    {"vwap", IndicatorKind::Vwap},
    {"rsi", IndicatorKind::Rsi},
    {"macd", IndicatorKind::Macd},
    {"bb", IndicatorKind::BollingerBands},
    {"bollinger_bands", IndicatorKind::BollingerBands},
    {"atr", IndicatorKind::Atr},
    {"volume_ma", IndicatorKind::VolumeMa},
    {"obv", IndicatorKind::Obv},
    {"dd", IndicatorKind::Drawdown},
    {"drawdown", IndicatorKind::Drawdown},
    {"rcorr", IndicatorKind::RollingCorrelation},
    {"rolling_correlation", IndicatorKind::RollingCorrelation},
}};

// Indexed by the enum's numeric value, so the order must match IndicatorKind: swapping two entries
// would swap the names of two kinds. The array index is unchecked, so name() needs a declared
// enumerator.
constexpr std::array<std::string_view, 12> kKindNames = {"Sma",
                                                         "Ema",
                                                         "Wma",
                                                         "Vwap",
                                                         "Rsi",
                                                         "Macd",
                                                         "BollingerBands",
                                                         "Atr",
                                                         "VolumeMa",
                                                         "Obv",
                                                         "Drawdown",
                                                         "RollingCorrelation"};

}  // namespace
}  // namespace indicator_detail

std::string_view name(IndicatorKind kind) { return indicator_detail::kKindNames[static_cast<size_t>(kind)]; }
std::string_view name(IndicatorTarget target) {
  return target == IndicatorTarget::Main ? "Main" : "Separate";
}

// Splits at the first colon and looks the name up in the alias table. "sma:50" gives the name
// "sma" and window "50"; "sma" and "sma:" store no parameter, so compute uses its default. The
// text after the colon is not checked here: "sma:5:6" stores "5:6", which param_usize later turns
// into the default. Style and target keep their initial values.
std::optional<IndicatorInstance> parse_spec(std::string_view text) {
  const size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  for (const auto& [spec_name, kind] : indicator_detail::kSpecNames) {
    if (spec_name != name) continue;
    IndicatorInstance inst;
    inst.kind = kind;
    if (colon != std::string_view::npos && colon + 1 < text.size()) {
      inst.params.emplace("window", std::string(text.substr(colon + 1)));
    }
    return inst;
  }
  return std::nullopt;
}

}  // namespace vek::core::indicator

namespace vek::core::indicator {

size_t param_usize(const std::map<std::string, std::string>& params, std::string_view name, size_t fallback) {
  const auto it = params.find(std::string(name));
  if (it == params.end()) return fallback;
  std::string_view text = it->second;
  // A lone "+" stays in place and fails the digit test below. Just one sign is dropped, so "++5"
  // falls back as well.
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return fallback;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return fallback;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, because unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX and passes; a 6
    // lowers the limit to 1844674407370955160 and the default is returned.
    if (value > (UINT64_MAX - digit) / 10) return fallback;
    value = value * 10 + digit;
  }
  return static_cast<size_t>(value);
}

// Each step adds the new value and drops the one that left the window. For 1, 2, 3, 4 and window 3
// the sum goes 1, 3, 6, then 6 + 4 - 1 = 9, giving two empty points, 2 and 3.
IndicatorLine sma(std::span<const Decimal> values, size_t window) {
  const size_t n = values.size();
  IndicatorLine out;
  out.reserve(n);
  if (window < 1 || window > n) return empty_line(n);
  const Decimal divisor = Decimal::from_u64(window);
  // A running sum; after an overflow each window is summed afresh.
  std::optional<Decimal> sum = Decimal(0);
  for (size_t i = 0; i < n; ++i) {
    // The sum briefly holds window + 1 values, so it can overflow where the window alone would
    // fit. It then stays empty for the rest of the run, and the inner loop supplies the totals.
    if (sum) sum = sum->checked_add(values[i]);
    if (sum && i >= window) sum = sum->checked_sub(values[i - window]);
    if (i + 1 < window) {
      out.emplace_back();
      continue;
    }
    std::optional<Decimal> total = sum;
    if (!total) {
      total = Decimal(0);
      for (size_t j = i + 1 - window; j <= i && total; ++j) total = total->checked_add(values[j]);
    }
    out.push_back(total ? total->checked_div(divisor) : std::nullopt);
  }
  return out;
}

// The first point is the plain mean of the first window values; later ones are value * alpha +
// previous * (1 - alpha). For 1, 2, 3, 5 and window 3, alpha is 0.5: the seed at index 2 is 2, and
// the next point is 2.5 + 1 = 3.5.
IndicatorLine ema(std::span<const Decimal> values, size_t window) {
  const size_t n = values.size();
  if (window < 1 || window > n) return empty_line(n);
  IndicatorLine out;
  out.reserve(n);
  const Decimal alpha = Decimal(2) / (Decimal::from_u64(window) + Decimal(1));
  const Decimal keep = Decimal(1) - alpha;
  std::optional<Decimal> sum = Decimal(0);
  for (size_t i = 0; i < window; ++i) {
    if (sum) sum = sum->checked_add(values[i]);
    if (i + 1 < window) out.emplace_back();
  }
  std::optional<Decimal> prev = sum ? sum->checked_div(Decimal::from_u64(window)) : std::nullopt;
  out.push_back(prev);
  for (size_t i = window; i < n; ++i) {
    // Each point builds on the one before, so after an overflow the rest of the line is empty,
    // unlike sma, which recovers.
    if (prev) {
      auto a = values[i].checked_mul(alpha);
      auto b = prev->checked_mul(keep);
      prev = a && b ? a->checked_add(*b) : std::nullopt;
    }
    out.push_back(prev);
  }
  return out;
}

// Both averages are expected to be non-negative, which keeps the divisor at 1 or more. Gain 3 and
// loss 1 give 100 - 100 / 4 = 75. A flat stretch with neither gain nor loss also gives 100, since
// the zero-loss test comes first.
Decimal rsi_value(const Decimal& avg_gain, const Decimal& avg_loss) {
  if (avg_loss.is_zero()) return Decimal(100);
  auto rs = avg_gain.checked_div(avg_loss);
  auto denom = rs ? rs->checked_add(Decimal(1)) : std::nullopt;
  // A ratio too large for the decimal type is as good as no loss.
  if (!denom) return Decimal(100);
  return Decimal(100) - Decimal(100) / *denom;
}

// A readable "0" is not replaced by the default: it reaches the function as a window of 0, and
// sma, for one, answers with empty points. Text such as "abc" gives the default instead.
IndicatorOutput compute(const IndicatorInstance& instance, const IndicatorInputs& in) {
  const auto& p = instance.params;
  IndicatorOutput out;
  switch (instance.kind) {
    case IndicatorKind::Sma: out.line = sma(in.closes, param_usize(p, "window", 20)); break;
    case IndicatorKind::Ema: out.line = ema(in.closes, param_usize(p, "window", 20)); break;
    case IndicatorKind::Wma: out.line = wma(in.closes, param_usize(p, "window", 20)); break;
    case IndicatorKind::Vwap: out.line = vwap(in.closes, in.volumes); break;
    case IndicatorKind::Rsi: out.line = rsi(in.closes, param_usize(p, "period", 14)); break;
    case IndicatorKind::Macd:
      // macd and bollinger return a whole output with its kind already set, so they replace `out`;
      // the single-line cases keep the initial kind Line.
      out = macd(in.closes, param_usize(p, "fast", 12), param_usize(p, "slow", 26),
                 param_usize(p, "signal", 9));
      break;
    case IndicatorKind::BollingerBands: {
      Decimal num_std(2);
      if (const auto it = p.find("num_std"); it != p.end()) {
        if (auto d = Decimal::parse_plain(it->second)) num_std = *d;
      }
      out = bollinger(in.closes, param_usize(p, "window", 20), num_std);
      break;
    }
    case IndicatorKind::Atr:
      out.line = atr(in.highs, in.lows, in.closes, param_usize(p, "period", 14));
      break;
    case IndicatorKind::VolumeMa: out.line = volume_ma(in.volumes, param_usize(p, "window", 20)); break;
    case IndicatorKind::Obv:
      out.kind = IndicatorOutput::Kind::Dense;
      out.dense = obv(in.closes, in.volumes);
      break;
    case IndicatorKind::Drawdown: out.line = drawdown(in.closes); break;
    case IndicatorKind::RollingCorrelation:
      out.line = rolling_correlation(in.closes, in.companion, param_usize(p, "window", 30));
      break;
  }
  return out;
}

}  // namespace vek::core::indicator
