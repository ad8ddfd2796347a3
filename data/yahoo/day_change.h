#pragma once
// Numbers of the service's answers turned into stored values: a quote's previous close,
// day change and implausible-move flag, and the rate and date of an exchange-rate bar.

#include <optional>

#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::data::yahoo {

struct DayChange {
  std::optional<core::Decimal> previous_close;
  core::Decimal change;      // 0 without a previous close
  bool implausible = false;  // a move of more than 75 %, up or down
  friend bool operator==(const DayChange&, const DayChange&) = default;
};

// The reported previous close when greater than 0, else the one taken from the bars
// when greater than 0, else none.
DayChange day_change(std::optional<core::Decimal> reported_previous_close,
                     std::optional<core::Decimal> bar_previous_close, const core::Decimal& price);

// None for a close of 0 or less, and for an inverse beyond the decimal range.
std::optional<core::Decimal> fx_rate_from_close(const core::Decimal& close, bool invert);

// The UTC date six hours later: a bar stamped from 18:00 UTC on counts for the next day.
core::Date fx_bar_date(core::Instant at);

}  // namespace vek::data::yahoo
