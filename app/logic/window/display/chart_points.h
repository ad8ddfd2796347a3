#pragma once
// Stored decimal history turned into the point lists the chart views draw: one price line
// per tag member, and a date-keyed series.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"

namespace vek::app::main {

struct ChartPoint {
  int64_t time = 0;  // seconds since 1970-01-01 00:00 UTC
  double value = 0;
  friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct MemberPriceLine {
  std::string label;
  std::shared_ptr<const std::vector<ChartPoint>> points;  // oldest first
};

// Bars by member key, newest first as the store gives them.
using MemberBars = std::unordered_map<std::string, std::optional<std::vector<core::PriceBar>>>;

// One line per member (key, label) with at least two bars, valued at the adjusted close
// when there is one. Each member's bars are taken out of the map, so a key listed twice
// gets a line only the first time.
std::vector<MemberPriceLine> member_price_lines(std::span<const std::pair<std::string, std::string>> members,
                                                MemberBars& bars);

}  // namespace vek::app::main
