#pragma once
// Technical indicators of a chart pane: which one, its parameters, and how it is drawn.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

namespace indicator {

// Stored names, in variant order.
std::string_view name(IndicatorKind kind);
std::string_view name(IndicatorTarget target);

// The short form "name" or "name:window" ("sma:50", "rsi"). Names are exact and lower
// case; the window text is kept as written. None for an unknown name.
std::optional<IndicatorInstance> parse_spec(std::string_view text);

}  // namespace indicator
}  // namespace vek::core
