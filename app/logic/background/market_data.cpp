/*
 * Answers market-data requests by forwarding each one to a free Yahoo function with one shared
 * client. Callers receive the implementation as a `MarketData` pointer from the factory at the
 * end, so the concrete class stays private to this source file. Beyond the client it keeps no
 * state, and it adds no caching, retry or locking: results and errors go back just as the called
 * functions return them.
 */
#include "app/logic/background/market_data.h"

#include <utility>

#include "data/yahoo/bar_fetch.h"

namespace vek::app::background {

namespace {
namespace market_data_detail {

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

 private:
  // Shared ownership keeps the client alive for as long as this object, even after the caller
  // drops its own pointer. The methods dereference it without a test, so it must not be null.
  std::shared_ptr<const data::yahoo::YahooClient> client_;
};

}  // namespace market_data_detail
}  // namespace

std::shared_ptr<MarketData> yahoo_market_data(std::shared_ptr<const data::yahoo::YahooClient> client) {
  return std::make_shared<market_data_detail::YahooMarketData>(std::move(client));
}

}  // namespace vek::app::background
