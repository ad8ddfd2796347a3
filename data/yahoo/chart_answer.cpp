/*
 * Turns the JSON body of a chart answer into rows, meta and events, or into one of three kinds of
 * error. Null-tolerant lookups walk the parsed tree, so optional parts simply come out as none,
 * while the timestamps and the five price and volume arrays are strict and end the reading at the
 * first fault. Series go through the strict part in turn, and only the first one fills the result.
 * Lookups return pointers into the parsed tree, which must stay alive until the values have been
 * copied out.
 */
#include "data/yahoo/chart_answer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/json.h"

namespace vek::data::yahoo {

namespace {
namespace chart_answer_detail {

using core::json::Value;

ChartAnswerError chart_error(ChartAnswerError::Kind kind, std::string message) {
  return {kind, std::move(message)};
}

ChartAnswerError undecodable(std::string_view cause) {
  return chart_error(ChartAnswerError::Kind::Undecodable,
                     std::string(kUndecodablePrefix) + std::string(cause));
}

// A null pointer, a non-object, a missing key and a JSON null all give nullptr, so calls can be
// nested without a check at each level.
const Value* member(const Value* v, std::string_view key) {
  if (!v || v->kind != Value::Kind::Object) return nullptr;
  const Value* m = v->find(key);
  return m && !m->is_null() ? m : nullptr;
}

const Value* first_item(const Value* v) {
  if (!v || v->kind != Value::Kind::Array || v->items.empty()) return nullptr;
  return &v->items.front();
}

// Prices arrive as binary floats; only their significant digits are kept.
std::optional<core::Decimal> number(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Int: return core::Decimal(v.int_value);
    case Value::Kind::UInt: return core::Decimal::from_u64(v.uint_value);
    case Value::Kind::Float: return core::Decimal::from_double_shortest(v.float_value);
    default: return std::nullopt;
  }
}

// Fractions are cut toward zero: 1700000000.9 gives 1700000000. Strings, booleans and null give
// none.
std::optional<int64_t> whole(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Int: return v.int_value;
    case Value::Kind::UInt:
      if (v.uint_value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(v.uint_value);
    case Value::Kind::Float:
      // Casting a double outside the int64_t range is undefined, so the limit sits a little below
      // the maximum of about 9.223e18; NaN and the infinities are turned away first.
      if (!std::isfinite(v.float_value) || std::fabs(v.float_value) >= 9.2e18) return std::nullopt;
      return static_cast<int64_t>(v.float_value);
    default: return std::nullopt;
  }
}

std::optional<std::string> text(const Value* v) {
  if (!v || v->kind != Value::Kind::String) return std::nullopt;
  return v->text;
}

// The lenient meta: a member of the wrong type is absent.
ChartMeta read_meta(const Value* meta) {
  ChartMeta m;
  m.currency = text(member(meta, "currency"));
  m.exchange_name = text(member(meta, "exchangeName"));
  m.full_exchange_name = text(member(meta, "fullExchangeName"));
  if (const Value* pc = member(meta, "previousClose")) m.previous_close = number(*pc);
  return m;
}

void read_events(const Value* events, ChartAnswer& out) {
  if (const Value* splits = member(events, "splits"); splits && splits->kind == Value::Kind::Object) {
    // The member's key is ignored; the date comes from inside the entry. An entry with a missing
    // or unusable value is skipped and does not fail the answer.
    for (const auto& m : splits->members) {
      const Value* date = member(&m.value, "date");
      const Value* num = member(&m.value, "numerator");
      const Value* den = member(&m.value, "denominator");
      if (!date || !num || !den) continue;
      auto d = whole(*date);
      auto n = number(*num);
      auto q = number(*den);
      if (d && n && q) out.splits.push_back({*d, *n, *q});
    }
  }
  if (const Value* divs = member(events, "dividends"); divs && divs->kind == Value::Kind::Object) {
    for (const auto& m : divs->members) {
      const Value* date = member(&m.value, "date");
      const Value* amount = member(&m.value, "amount");
      if (!date || !amount) continue;
      auto d = whole(*date);
      auto a = number(*amount);
      if (d && a) out.dividends.push_back({*d, *a});
    }
  }
  // Entries were collected in the order of the JSON members, which need not be by date. The stable
  // sort keeps that order for events of the same date.
  std::stable_sort(out.splits.begin(), out.splits.end(),
                   [](const auto& a, const auto& b) { return a.date < b.date; });
  std::stable_sort(out.dividends.begin(), out.dividends.end(),
                   [](const auto& a, const auto& b) { return a.date < b.date; });
}

ChartAnswerError empty_data_set(const Value* chart) {
  std::string message(kEmptyDataSet);
  const Value* error = member(chart, "error");
  auto code = text(member(error, "code"));
  auto description = text(member(error, "description"));
  // With code "Not Found" and description "No data" the text ends in " (Not Found: No data)"; with
  // only one of them the colon is left out, and with neither there are no parentheses.
  if (code || description) {
    message += " (";
    message += code.value_or("");
    if (code && description) message += ": ";
    message += description.value_or("");
    message += ")";
  }
  return chart_error(ChartAnswerError::Kind::EmptyDataSet, std::move(message));
}

// One array of the first quote object, checked for its length.
vek::Result<const Value*, ChartAnswerError> parallel(const Value* quote, std::string_view key,
                                                     size_t length) {
  const Value* a = quote ? quote->find(key) : nullptr;
  if (!a || a->kind != Value::Kind::Array)
    return Err(chart_error(ChartAnswerError::Kind::EmptyDataSet, std::string(kEmptyDataSet)));
  // read_rows indexes all five arrays with one counter and no further bounds check, which relies
  // on this exact match.
  if (a->items.size() != length)
    return Err(chart_error(ChartAnswerError::Kind::Inconsistent, std::string(kInconsistentData)));
  return a;
}

// Checks one series and, for the first, reads its rows.
vek::Result<std::vector<ChartRow>, ChartAnswerError> read_rows(const Value& series) {
  const Value* stamps = member(&series, "timestamp");
  if (!stamps || stamps->kind != Value::Kind::Array || stamps->items.empty())
    return Err(chart_error(ChartAnswerError::Kind::EmptyDataSet, std::string(kEmptyDataSet)));
  const size_t n = stamps->items.size();
  const Value* quote = first_item(member(member(&series, "indicators"), "quote"));
  if (!quote || quote->kind != Value::Kind::Object)
    return Err(chart_error(ChartAnswerError::Kind::EmptyDataSet, std::string(kEmptyDataSet)));
  // The first failing array decides the error: if "open" is missing and "high" is too short, the
  // result is EmptyDataSet, not Inconsistent.
  VEK_TRY(const Value* open, parallel(quote, "open", n));
  VEK_TRY(const Value* high, parallel(quote, "high", n));
  VEK_TRY(const Value* low, parallel(quote, "low", n));
  VEK_TRY(const Value* close, parallel(quote, "close", n));
  VEK_TRY(const Value* volume, parallel(quote, "volume", n));
  // The path is indicators.adjclose[0].adjclose. A break anywhere along it leaves adj null, and
  // the rows are still read.
  const Value* adj = member(first_item(member(member(&series, "indicators"), "adjclose")), "adjclose");
  if (adj && adj->kind != Value::Kind::Array) adj = nullptr;

  std::vector<ChartRow> rows(n);
  for (size_t i = 0; i < n; ++i) {
    auto ts = whole(stamps->items[i]);
    // A row without a time cannot be placed, so a null or non-numeric timestamp fails the whole
    // answer, whereas a bad price only leaves that field none.
    if (!ts) return Err(undecodable("timestamp " + std::to_string(i) + " is not a whole number"));
    ChartRow& r = rows[i];
    r.timestamp = *ts;
    r.open = number(open->items[i]);
    r.high = number(high->items[i]);
    r.low = number(low->items[i]);
    r.close = number(close->items[i]);
    r.volume = whole(volume->items[i]);
    if (adj && i < adj->items.size()) r.adjclose = number(adj->items[i]);
  }
  return rows;
}

}  // namespace chart_answer_detail
}  // namespace

vek::Result<ChartAnswer, ChartAnswerError> read_chart_answer(std::string_view body) {
  using namespace chart_answer_detail;  // NOLINT: function scope
  auto parsed = core::json::parse(body);
  if (!parsed) return Err(undecodable(parsed.error().message));
  // Every Value pointer below refers into parsed, while the answer holds its own copies and can
  // outlive it.
  const Value& root = *parsed;
  if (root.kind != Value::Kind::Object) return Err(undecodable("the answer is not an object"));
  const Value* chart = member(&root, "chart");
  if (!chart || chart->kind != Value::Kind::Object) return Err(undecodable("missing field `chart`"));
  const Value* result = member(chart, "result");
  if (result && result->kind != Value::Kind::Array) return Err(undecodable("`result` is not an array"));
  // A null or absent result is not a decoding fault: it arrives here as nullptr and, like an empty
  // array, is reported with the service's own error text if there is one.
  if (!result || result->items.empty()) return Err(empty_data_set(chart));

  ChartAnswer answer;
  for (size_t i = 0; i < result->items.size(); ++i) {
    const Value& series = result->items[i];
    if (series.kind != Value::Kind::Object) return Err(undecodable("a series is not an object"));
    // Later series are checked as strictly as the first, so one bad series fails the answer
    // although its rows would have been dropped.
    VEK_TRY(auto rows, read_rows(series));
    if (i == 0) {
      answer.rows = std::move(rows);
      answer.meta = read_meta(member(&series, "meta"));
      read_events(member(&series, "events"), answer);
    }
  }
  return answer;
}

// Searches from the end, so a last row whose volume is still null gives way to the one before it.
// The pointer refers into answer.rows and is valid only as long as that vector is unchanged; it is
// null when no row is complete.
const ChartRow* latest_complete_row(const ChartAnswer& answer) {
  for (auto it = answer.rows.rbegin(); it != answer.rows.rend(); ++it) {
    if (it->complete()) return &*it;
  }
  return nullptr;
}

}  // namespace vek::data::yahoo
