/*
 * Adapts one shared Yahoo client to the interface the background loop calls. Quotes, bars, search
 * and classification pass straight through with their results unchanged. Split events are
 * assembled here instead, because they need a time budget that spans both the rate limiter and the
 * request, and error texts that name the symbol.
 */
#include "app/logic/services/background/market_data.h"

#include <utility>

#include "data/yahoo/bar_fetch.h"
#include "data/yahoo/connector.h"

namespace vek::app::background {

namespace {
class YahooMarketData final : public MarketData {
 public:
  explicit YahooMarketData(std::shared_ptr<const data::yahoo::YahooClient> client)
      : client_(std::move(client)) {}
  QuoteBatch fetch_quotes(std::span<const std::string> tickers, bool force) override {
    return data::yahoo::fetch_quotes(*client_, tickers, force);
  }
  Result<std::vector<core::PriceBar>, core::CoreError> fetch_bars(std::string_view symbol,
                                                                  std::string_view interval, int64_t start,
                                                                  int64_t end) override {
    return data::yahoo::fetch_bars(*client_, symbol, interval, start, end);
  }
  Result<std::vector<SymbolHit>, data::DataError> search_symbols(std::string_view query,
                                                                 size_t limit) override {
    return data::yahoo::search_symbols(*client_, query, limit);
  }
  std::optional<core::SecurityType> classify_security(std::string_view ticker) override {
    return data::yahoo::classify_security(*client_, ticker);
  }
  Result<ChartEvents, data::yahoo::YahooError> fetch_split_events(std::string_view ticker, int64_t start,
                                                                  int64_t end) override {
    using Kind = data::yahoo::YahooError::Kind;
    const std::string symbol(ticker);
    // Built up front because two places return it: a permit wait that used up the budget, and a
    // request that ran out of time.
    const data::yahoo::YahooError timed_out{Kind::TimedOut,
                                            "yahoo split events fetch for " + symbol + ": request timed out"};
    // The deadline is set before the permit, so a long wait for it counts against the budget.
    const data::Clock& clock = client_->clock();
    const auto deadline = clock.now() + kEventsDeadline;
    data::yahoo::wait_rate_limit(*client_);
    // The permit may arrive after the budget is spent; returning here avoids starting a request
    // that has no time left.
    if (clock.now() >= deadline) return Err(timed_out);
    const data::yahoo::Connector* connector = client_->connector();
    if (!connector)
      return Err(
          data::yahoo::YahooError{Kind::Build, "yahoo events fetch for " + symbol + ": no chart connection"});
    const std::string period1 = std::to_string(start);
    const std::string period2 = std::to_string(end);
    auto answer = data::yahoo::fetch_chart(
        *connector, symbol,
        {{"period1", period1}, {"period2", period2}, {"interval", "1d"}, {"events", "div|split"}}, deadline);
    if (!answer) {
      // A failure of another kind that surfaces at or past the deadline is still reported as a
      // timeout. Earlier failures keep their own kind and gain the symbol in the message.
      if (answer.error().kind == Kind::TimedOut || clock.now() >= deadline) return Err(timed_out);
      return Err(data::yahoo::YahooError{answer.error().kind,
                                         "yahoo events fetch for " + symbol + ": " + answer.error().fmt()});
    }
    // The reader gives both lists in date order and drops events it cannot read.
    return ChartEvents{std::move(answer->dividends), std::move(answer->splits)};
  }

 private:
  // Shared ownership keeps the client alive for as long as the loop holds this adapter, whatever
  // its creator does with its own pointer.
  std::shared_ptr<const data::yahoo::YahooClient> client_;
};
}  // namespace

std::shared_ptr<MarketData> yahoo_market_data(std::shared_ptr<const data::yahoo::YahooClient> client) {
  return std::make_shared<YahooMarketData>(std::move(client));
}

}  // namespace vek::app::background
