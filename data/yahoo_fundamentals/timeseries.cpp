/*
 * Decodes the time-series JSON by descending one level per function: answer, body, result, series,
 * point. The first error at a level is passed up unchanged and ends the decoding, so a caller gets
 * a complete structure or an error, not a partial one. Absent or null data is kept as an empty
 * optional for the caller to skip.
 */
#include "data/yahoo_fundamentals/timeseries.h"

namespace vek::data::yahoo_fundamentals {

namespace {
namespace timeseries_detail {

using core::json::Fields;
using core::json::JResult;
using core::json::Value;

// The index given to a Fields lookup is the position of the key in kNames, so the two must be
// changed together.
JResult<std::optional<double>> read_reported_value(const Value& v) {
  static constexpr std::string_view kNames[] = {"raw"};
  VEK_TRY(Fields f, Fields::bind(v, "ReportedValue", kNames));
  return f.optional(0, core::json::read_f64);
}

JResult<DataPoint> read_point(const Value& v) {
  static constexpr std::string_view kNames[] = {"asOfDate", "reportedValue"};
  VEK_TRY(Fields f, Fields::bind(v, "DataPoint", kNames));
  DataPoint p;
  VEK_TRY(p.as_of_date, f.required(0, core::json::read_string));
  // An absent or null "reportedValue" leaves the value empty and keeps the point; a missing
  // "asOfDate" above is an error.
  if (const Value* reported = f.get(1); reported && !reported->is_null()) {
    VEK_TRY(p.reported_value, read_reported_value(*reported));
  }
  return p;
}

JResult<std::vector<std::optional<DataPoint>>> read_series(const Value& v) {
  if (v.kind != Value::Kind::Array) return Err(core::json::invalid_type(v, "a sequence"));
  std::vector<std::optional<DataPoint>> points;
  points.reserve(v.items.size());
  for (const Value& item : v.items) {
    // A null keeps its place as an empty entry, so the series has as many entries as the array
    // sent.
    if (item.is_null()) {
      points.emplace_back();
      continue;
    }
    if (item.kind != Value::Kind::Object) return Err(core::json::invalid_type(item, "struct DataPoint"));
    VEK_TRY(DataPoint p, read_point(item));
    points.emplace_back(std::move(p));
  }
  return points;
}

// Every member but "meta" and "timestamp" is a series; a later series of one name wins.
JResult<SeriesMap> read_result(const Value& v) {
  if (v.kind != Value::Kind::Object) return Err(core::json::invalid_type(v, "struct TimeseriesResult"));
  bool meta = false, timestamp = false;
  // First pass: looks just for a repeated "meta" or "timestamp", whose contents are not read. A
  // repeat is therefore reported before any error inside a series.
  for (const auto& m : v.members) {
    bool* seen = m.key == "meta" ? &meta : m.key == "timestamp" ? &timestamp : nullptr;
    if (!seen) continue;
    if (*seen) return Err(core::json::duplicate_field(m.key));
    *seen = true;
  }
  SeriesMap series;
  for (const auto& m : v.members) {
    if (m.key == "meta" || m.key == "timestamp") continue;
    VEK_TRY(auto points, read_series(m.value));
    series.insert_or_assign(m.key, std::move(points));
  }
  return series;
}

JResult<TimeseriesBody> read_body(const Value& v) {
  static constexpr std::string_view kNames[] = {"result"};
  VEK_TRY(Fields f, Fields::bind(v, "TimeseriesBody", kNames));
  TimeseriesBody body;
  const Value* result = f.get(0);
  // Not an error: the body goes back without a result, which periods_from_answer treats as an
  // empty list.
  if (!result || result->is_null()) return body;
  if (result->kind != Value::Kind::Array) return Err(core::json::invalid_type(*result, "a sequence"));
  std::vector<SeriesMap> results;
  results.reserve(result->items.size());
  for (const Value& item : result->items) {
    VEK_TRY(SeriesMap s, read_result(item));
    results.push_back(std::move(s));
  }
  body.result = std::move(results);
  return body;
}

}  // namespace timeseries_detail
}  // namespace

core::json::JResult<TimeseriesBody> read_timeseries_answer(std::string_view body) {
  using namespace timeseries_detail;  // NOLINT: function scope
  static constexpr std::string_view kNames[] = {"timeseries"};
  VEK_TRY(Value doc, core::json::parse(body));
  VEK_TRY(Fields f, Fields::bind(doc, "TimeseriesResponse", kNames));
  const Value* timeseries = f.get(0);
  // Unlike "result" one level down, this key may not be left out.
  if (!timeseries) return Err(core::json::missing_field("timeseries"));
  return read_body(*timeseries);
}

}  // namespace vek::data::yahoo_fundamentals
