#pragma once
// Daily bars between two UTC instants, as the window's history jobs ask for them: the bar
// fetch with the interval "1d".

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/records.h"
#include "core/result.h"
#include "data/yahoo/client.h"

namespace vek::data::yahoo {

class DailyBarSource {
 public:
  virtual ~DailyBarSource() = default;
  // Each bound becomes whole Unix seconds (rounded down).
  virtual vek::Result<std::vector<core::PriceBar>, core::CoreError> fetch_daily_bars(std::string_view symbol,
                                                                                     core::Instant start,
                                                                                     core::Instant end) = 0;
  // The currency the service quotes the symbol's prices in, as its last answer said (a
  // cached fetch keeps the earlier answer's); none when not known.
  virtual std::optional<core::Currency> quoted_currency(std::string_view /*symbol*/) const {
    return std::nullopt;
  }
};

std::shared_ptr<DailyBarSource> daily_bar_source(std::shared_ptr<const YahooClient> client);

}  // namespace vek::data::yahoo
