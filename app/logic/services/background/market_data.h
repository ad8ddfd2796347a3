#pragma once
// What the background loop asks of the market-data service, as one interface so the loop
// runs against fakes in tests; the real one is the Yahoo client, whose limiter paces every
// call. Every call blocks its worker thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/records.h"
#include "core/result.h"
#include "data/error.h"
#include "data/yahoo/chart_answer.h"
#include "data/yahoo/client.h"
#include "data/yahoo/error.h"
#include "data/yahoo/quotes.h"
#include "data/yahoo/search.h"

namespace vek::app::background {

using data::yahoo::QuoteBatch;
using data::yahoo::SymbolHit;

// A security's corporate events over a window, each list in date order.
struct ChartEvents {
  std::vector<data::yahoo::DividendEvent> dividends;
  std::vector<data::yahoo::SplitEvent> splits;
};

// The events request's budget, the wait for a permit included.
inline constexpr std::chrono::seconds kEventsDeadline{15};

class MarketData {
 public:
  virtual ~MarketData() = default;
  // With `force` the quote cache is not read.
  virtual QuoteBatch fetch_quotes(std::span<const std::string> tickers, bool force) = 0;
  // Bars of the window (Unix seconds) in the service's order.
  virtual Result<std::vector<core::PriceBar>, core::CoreError> fetch_bars(std::string_view symbol,
                                                                          std::string_view interval,
                                                                          int64_t start, int64_t end) = 0;
  virtual Result<std::vector<SymbolHit>, data::DataError> search_symbols(std::string_view query,
                                                                         size_t limit) = 0;
  // The type of the first search hit that is the ticker itself, or none.
  virtual std::optional<core::SecurityType> classify_security(std::string_view ticker) = 0;
  // Dividends and splits of the window (Unix seconds); an error's message is the text the
  // split sync logs.
  virtual Result<ChartEvents, data::yahoo::YahooError> fetch_split_events(std::string_view ticker,
                                                                          int64_t start, int64_t end) = 0;
};

std::shared_ptr<MarketData> yahoo_market_data(std::shared_ptr<const data::yahoo::YahooClient> client);

}  // namespace vek::app::background
