/*
 * Adapts the client to the daily bar interface: fetches become "1d" bar requests in whole Unix
 * seconds, and the quoted currency is read from what the chart source remembers, without a request
 * of its own.
 */
#include "data/yahoo/daily_bars.h"

#include <chrono>

#include "data/yahoo/bar_fetch.h"
#include "data/yahoo/vocabulary.h"

namespace vek::data::yahoo {

namespace {

int64_t daily_bars_seconds(core::Instant t) {
  // Floor, unlike a plain duration_cast, also rounds down before 1970: half a second before the
  // epoch gives -1, not 0.
  return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

class ClientDailyBars final : public DailyBarSource {
 public:
  explicit ClientDailyBars(std::shared_ptr<const YahooClient> client) : client_(std::move(client)) {}
  vek::Result<std::vector<core::PriceBar>, core::CoreError> fetch_daily_bars(std::string_view symbol,
                                                                             core::Instant start,
                                                                             core::Instant end) override {
    return fetch_bars(*client_, symbol, "1d", daily_bars_seconds(start), daily_bars_seconds(end));
  }
  std::optional<core::Currency> quoted_currency(std::string_view symbol) const override {
    // With HttpChartSource this finds a code only after a fetch under the same spelling of the
    // symbol.
    const std::optional<std::string> code = client_->chart_source().answer_currency(symbol);
    return code ? quote_currency(*code) : std::nullopt;
  }

 private:
  std::shared_ptr<const YahooClient> client_;
};

}  // namespace

std::shared_ptr<DailyBarSource> daily_bar_source(std::shared_ptr<const YahooClient> client) {
  return std::make_shared<ClientDailyBars>(std::move(client));
}

}  // namespace vek::data::yahoo
