#pragma once
// How a chart pane draws its series. Baseline carries the anchor its baseline is
// measured from; the other types are plain.

#include <cstdint>

#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::core {

struct BaselineAnchor {
  enum class Kind : uint8_t { RangeStart, FirstBar, ExactDate, Value };
  Kind kind = Kind::RangeStart;
  Date date{};      // ExactDate only
  Decimal value{};  // Value only

  friend bool operator==(const BaselineAnchor& a, const BaselineAnchor& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::ExactDate) return a.date == b.date;
    if (a.kind == Kind::Value) return a.value == b.value;
    return true;
  }
};

struct ChartType {
  enum class Kind : uint8_t { Line, Candlestick, Area, Bar, Ohlc, HollowCandlestick, Baseline, LogLine };
  Kind kind = Kind::Line;
  BaselineAnchor anchor{};  // Baseline only

  friend bool operator==(const ChartType& a, const ChartType& b) {
    return a.kind == b.kind && (a.kind != Kind::Baseline || a.anchor == b.anchor);
  }
};

}  // namespace vek::core
