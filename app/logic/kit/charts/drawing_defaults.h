#pragma once
// What a new chart drawing starts with, from the settings: its colour and line width, how
// its anchors snap, and the levels of a Fibonacci retracement.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/config.h"
#include "core/decimal.h"

namespace vek::app::charts {

enum class DrawingSnap : uint8_t { Bar, Price, Off };

struct DrawingDefaults {
  std::vector<core::Decimal> fib_levels;  // 0, 0.236, 0.382, 0.5, 0.618, 0.786, 1
  std::optional<std::string> default_color;
  double default_width = 1.5;
  DrawingSnap snap = DrawingSnap::Bar;

  // Never fails: a missing or unusable setting keeps its default.
  static DrawingDefaults from_config(const core::config::LayeredConfig& config);
};

// Comma-separated levels: items trimmed, empty and non-finite items left out, order kept.
std::vector<core::Decimal> parse_fib_levels(std::string_view text);
// The first item parse_fib_levels leaves out for not reading as a number ("abc"); none when
// every item reads.
std::optional<std::string> unread_fib_level(std::string_view text);

}  // namespace vek::app::charts
