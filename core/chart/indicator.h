#pragma once
// Technical indicators of a chart pane: which one, its parameters, and how it is drawn.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"

namespace vek::core {

enum class IndicatorKind : uint8_t {
  Sma,
  Ema,
  Wma,
  Vwap,
  Rsi,
  Macd,
  BollingerBands,
  Atr,
  VolumeMa,
  Obv,
  Drawdown,
  RollingCorrelation,
};

enum class IndicatorTarget : uint8_t {
  Main,      // drawn on the pane's price plot
  Separate,  // drawn in a panel of its own
};

struct IndicatorStyle {
  std::optional<std::string> color;  // "#rrggbb"; none lets the chart pick
  double width = 1.5;
  bool visible = true;
  friend bool operator==(const IndicatorStyle&, const IndicatorStyle&) = default;
};

struct IndicatorInstance {
  IndicatorKind kind = IndicatorKind::Sma;
  // Values stay text; each indicator reads and parses its own.
  std::map<std::string, std::string> params;
  IndicatorStyle style;
  IndicatorTarget target = IndicatorTarget::Main;
  friend bool operator==(const IndicatorInstance&, const IndicatorInstance&) = default;
};

// The series a computation reads, indexed by bar, oldest first. `companion` is the second
// series of a rolling correlation, aligned with `closes`; empty otherwise.
struct IndicatorInputs {
  std::span<const Decimal> highs;
  std::span<const Decimal> lows;
  std::span<const Decimal> closes;
  std::span<const uint64_t> volumes;
  std::span<const Decimal> companion;
};

// One point per bar; none for warm-up and undefined points.
using IndicatorLine = std::vector<std::optional<Decimal>>;

struct IndicatorOutput {
  enum class Kind : uint8_t { Line, Macd, Bands, Dense };
  Kind kind = Kind::Line;
  IndicatorLine line;                  // Line
  IndicatorLine macd, signal, hist;    // Macd
  IndicatorLine upper, middle, lower;  // Bands
  std::vector<Decimal> dense;          // Dense: a value at every bar
  friend bool operator==(const IndicatorOutput&, const IndicatorOutput&) = default;
};

namespace indicator {

// The lines of one indicator over the bars. Unusable parameters fall back to their
// defaults and out-of-range windows give empty points; a decimal that would overflow
// gives an empty point.
IndicatorOutput compute(const IndicatorInstance& instance, const IndicatorInputs& inputs);

// An unsigned decimal integer parameter ("+" allowed, digits only); the default when
// absent or unreadable. "0" is 0.
size_t param_usize(const std::map<std::string, std::string>& params, std::string_view name, size_t fallback);

// Moving averages shared by several kinds; all empty unless 1 <= window <= values.
IndicatorLine sma(std::span<const Decimal> values, size_t window);
IndicatorLine ema(std::span<const Decimal> values, size_t window);

// 100 when the average loss is 0, else 100 - 100 / (1 + gain / loss).
Decimal rsi_value(const Decimal& avg_gain, const Decimal& avg_loss);

// Stored names, in variant order.
std::string_view name(IndicatorKind kind);
std::string_view name(IndicatorTarget target);

// The short form "name" or "name:window" ("sma:50", "rsi"). Names are exact and lower
// case; the window text is kept as written. None for an unknown name.
std::optional<IndicatorInstance> parse_spec(std::string_view text);

}  // namespace indicator
}  // namespace vek::core
