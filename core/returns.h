#pragma once
// Money-weighted returns (XIRR) and trailing price returns, in decimal arithmetic apart
// from the solver itself.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/error.h"
#include "core/money.h"
#include "core/result.h"

namespace vek::core {

// A dated amount. The currency is carried, not read: convert before computing.
struct DatedFlow {
  LocalDateTime at{};
  Money amount;

  friend bool operator==(const DatedFlow&, const DatedFlow&) = default;
};

// A point of a value series or of a growth index.
struct ValuePoint {
  LocalDateTime at{};
  Money value;

  friend bool operator==(const ValuePoint&, const ValuePoint&) = default;
};

namespace returns {

// Trailing returns in percent (12.5 means +12.5 %), at full precision; absent when they
// cannot be computed.
struct PeriodReturns {
  std::optional<Decimal> ytd;
  std::optional<Decimal> one_year;
  std::optional<Decimal> three_year;
  std::optional<Decimal> five_year;

  friend bool operator==(const PeriodReturns&, const PeriodReturns&) = default;
};

// (date, price), ascending by date.
using PricePoint = std::pair<Date, Decimal>;

// The annual rate, as a fraction, at which the flows' net present value is zero, with
// years of 365.25 days. Flows are signed from the investor's side: negative is money
// paid in, positive money received.
Result<Decimal, CoreError> xirr(std::span<const DatedFlow> flows);

// The first day of each trailing window as of `today`, the days every view of "YTD", "1Y",
// "3Y" and "5Y" starts on (time_range::first_day): 1 January, and 12, 36 and 60 months back;
// none where the calendar has no such day.
struct PeriodStarts {
  std::optional<Date> ytd;
  std::optional<Date> one_year;
  std::optional<Date> three_year;
  std::optional<Date> five_year;
};
PeriodStarts period_starts(Date today);

// The price returns over the windows that end `today`: from the close standing on a window's
// first day (the last on or before it; for YTD the year before's last) to the last close on
// or before today. Absent where the series starts after the first day or has no close after
// it, so a stale last close leaves a window it does not reach empty rather than at 0 %.
PeriodReturns period_returns(std::span<const PricePoint> series, Date today);
// (current ÷ start price − 1) × 100, the start price being the last on or before `start`.
std::optional<Decimal> period_start_return(std::span<const PricePoint> series, const Decimal& current,
                                           Date start);

}  // namespace returns

using returns::PeriodReturns;

// The annual money-weighted rate of a window, as a fraction. Flows are contributions
// (positive) and withdrawals (negative), sorted by time. Absent when the start value is
// below 1 in size, the solver fails, or the rate is beyond ±10.
std::optional<Decimal> window_money_weighted_return(LocalDateTime start, const Money& start_value,
                                                    LocalDateTime end, const Money& end_value,
                                                    std::span<const DatedFlow> flows);

}  // namespace vek::core
