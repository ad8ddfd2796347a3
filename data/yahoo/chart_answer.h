#pragma once
// The one reader of the service's chart answer: the bars of the first series, its meta
// (currency, exchange names, previous close) and its split and dividend events. Nulls,
// arrays of unequal length and the service's error object are dealt with here, once;
// the bar fetch, the quote fetch and the split sync only choose which rows they keep.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/result.h"

namespace vek::data::yahoo {

struct ChartAnswerError {
  enum class Kind : uint8_t {
    Undecodable,   // not JSON, or not the chart answer's shape
    EmptyDataSet,  // no series, no timestamps, or only the service's error object
    Inconsistent,  // the parallel arrays of a series differ in length
  };
  Kind kind = Kind::Undecodable;
  std::string message;  // the text callers show
};

struct ChartMeta {
  std::optional<std::string> currency;
  std::optional<std::string> exchange_name;       // "exchangeName", a short code such as NMS
  std::optional<std::string> full_exchange_name;  // "fullExchangeName", such as NasdaqGS
  std::optional<core::Decimal> previous_close;    // "previousClose"
};

// One row of the parallel arrays; a null or non-numeric element is none.
struct ChartRow {
  int64_t timestamp = 0;  // Unix seconds
  std::optional<core::Decimal> open, high, low, close;
  std::optional<int64_t> volume;
  std::optional<core::Decimal> adjclose;  // none also when the answer has no adjclose array

  // Every value a quote needs is there.
  bool complete() const { return open && high && low && close && volume; }
};

struct SplitEvent {
  int64_t date = 0;
  core::Decimal numerator;
  core::Decimal denominator;
};

struct DividendEvent {
  int64_t date = 0;
  core::Decimal amount;
};

// The first series of the answer. Events are in date order.
struct ChartAnswer {
  ChartMeta meta;
  std::vector<ChartRow> rows;
  std::vector<SplitEvent> splits;
  std::vector<DividendEvent> dividends;
};

inline constexpr std::string_view kEmptyDataSet = "yahoo! finance returned an empty data set";
inline constexpr std::string_view kInconsistentData = "yahoo! finance returned inconsistent data";
inline constexpr std::string_view kUndecodablePrefix = "deserializing response from yahoo! finance failed: ";

// Every series must have a non-empty "timestamp" array and a first "quote" object whose
// five arrays are present and exactly as long ("adjclose" may be shorter or missing:
// its missing elements are none). A "chart.error" object without a result becomes the empty-data-set text
// with " ({code}: {description})" appended, so callers can tell a delisted symbol.
vek::Result<ChartAnswer, ChartAnswerError> read_chart_answer(std::string_view body);

// The last row whose values are all present.
const ChartRow* latest_complete_row(const ChartAnswer& answer);

}  // namespace vek::data::yahoo
