#pragma once
// A dated series as the value history and the charts hold it: Unix seconds and a value.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek::core {

struct DatedPoint {
  int64_t time = 0;
  double value = 0;
  friend bool operator==(const DatedPoint&, const DatedPoint&) = default;
};
using DatedSeries = std::vector<DatedPoint>;  // ascending time

// Recent closes per security id, at most 120 points each, oldest first.
using SparklineMap = std::unordered_map<std::string, DatedSeries>;

}  // namespace vek::core
