#pragma once
// Yahoo's fundamentals time-series answer: per result, the named series of dated reported
// values the fundamentals sync turns into periods. The decoder checks shapes only; dates
// stay text and series names are not interpreted.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace vek::data::yahoo_fundamentals {

struct DataPoint {
  std::string as_of_date;                // unparsed
  std::optional<double> reported_value;  // "reportedValue"."raw"
  friend bool operator==(const DataPoint&, const DataPoint&) = default;
};

// Series name to its points in the order sent; a null element is an absent point.
using SeriesMap = std::map<std::string, std::vector<std::optional<DataPoint>>, std::less<>>;

struct TimeseriesBody {
  std::optional<std::vector<SeriesMap>> result;  // none when "result" is absent or null
  friend bool operator==(const TimeseriesBody&, const TimeseriesBody&) = default;
};

// The whole answer: an object whose "timeseries" member is required. Any defect (a listed
// key given twice, a member of the wrong type, a point without "asOfDate") makes the whole
// answer unreadable, with the reader's text.
core::json::JResult<TimeseriesBody> read_timeseries_answer(std::string_view body);

}  // namespace vek::data::yahoo_fundamentals
