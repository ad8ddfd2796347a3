#pragma once
// Yahoo's quote-summary session and fundamentals time series on loopback, for the phases
// that reach them through the real clients: the seed sets a cookie, the crumb is given to
// a request that carries one, and each profile or series path answers as scripted.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/net/host_budget.h"
#include "data/sync_fundamentals/fetch.h"
#include "data/tests/fake_http_server.h"
#include "data/yahoo_fundamentals/client.h"
#include "data/yahoo_profile/fetch.h"

namespace vek::app::background::testing {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;

inline constexpr std::string_view kProfilePrefix = "/v10/finance/quoteSummary/";
inline constexpr std::string_view kSeriesPrefix = "/ws/fundamentals-timeseries/v1/finance/timeseries/";

inline FakeAnswer status_answer(int status, std::string body = {}) {
  FakeAnswer a = data::testing::answer_text(std::move(body));
  a.status = status;
  return a;
}

// A stock's profile, with the country when one is given.
inline std::string stock_profile(const std::string& sector, const std::string& country = {}) {
  std::string fields = R"("sector":")" + sector + R"(","industry":"Software")";
  if (!country.empty()) fields += R"(,"country":")" + country + R"(")";
  return R"({"quoteSummary":{"result":[{"assetProfile":{)" + fields + "}}]}}";
}

// Two years of annual revenue: coverage full.
inline std::string two_years_of_revenue() {
  return R"({"timeseries":{"result":[{"meta":{"symbol":["X"]},"annualTotalRevenue":[)"
         R"({"asOfDate":"2024-09-28","reportedValue":{"raw":100}},)"
         R"({"asOfDate":"2025-09-27","reportedValue":{"raw":120}}]}],"error":null}})";
}

class FakeYahooServices {
 public:
  FakeYahooServices() {
    server.on("/", [this](const SeenRequest&) {
      FakeAnswer a = status_answer(404, "not here");
      a.headers = {{"Set-Cookie", "A3=session" + std::to_string(++seeds_) + "; Path=/; HttpOnly"}};
      return a;
    });
    server.on("/v1/test/getcrumb", [](const SeenRequest& r) {
      if (r.header("Cookie").find("A3=session") == std::string::npos) return status_answer(401, "no cookie");
      return data::testing::answer_text("crumb-1");
    });
    server.otherwise([this](const SeenRequest& r) {
      std::lock_guard lock(mu_);
      if (r.path.starts_with(kProfilePrefix)) {
        const std::string symbol = r.path.substr(kProfilePrefix.size());
        auto& queue = profiles_[symbol];
        if (queue.empty()) return data::testing::answer_text(stock_profile("Technology"));
        FakeAnswer a = queue.front();
        if (queue.size() > 1) queue.erase(queue.begin());
        return a;
      }
      if (r.path.starts_with(kSeriesPrefix)) {
        auto it = series_.find(r.path.substr(kSeriesPrefix.size()));
        return it == series_.end() ? data::testing::answer_text(two_years_of_revenue()) : it->second;
      }
      return status_answer(404);
    });
  }

  // Answers in turn for the symbol's profile; the last one repeats. Unscripted symbols
  // get a technology stock.
  void profile(const std::string& symbol, std::vector<FakeAnswer> answers) {
    std::lock_guard lock(mu_);
    profiles_[symbol] = std::move(answers);
  }
  // Unscripted symbols get two years of revenue.
  void series(const std::string& symbol, FakeAnswer answer) {
    std::lock_guard lock(mu_);
    series_[symbol] = std::move(answer);
  }

  data::net::NetEnvironment env() const {
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(server.port());
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
    return env;
  }
  std::shared_ptr<const data::yahoo_profile::YahooProfileClient> profile_client() const {
    auto c = data::yahoo_profile::YahooProfileClient::create(env());
    EXPECT_TRUE(c.ok());
    return c.ok() ? *c : nullptr;
  }
  // Yahoo only, on the given clock.
  std::shared_ptr<const data::sync_fundamentals::FundamentalsSources> fundamentals(
      std::shared_ptr<const data::Clock> clock) const {
    auto s = std::make_shared<data::sync_fundamentals::FundamentalsSources>();
    auto yahoo = data::yahoo_fundamentals::create_client(env());
    EXPECT_TRUE(yahoo.ok());
    if (yahoo.ok()) s->yahoo = *yahoo;
    s->clock = std::move(clock);
    return s;
  }

  // The symbols of the requests under a prefix, in arrival order.
  std::vector<std::string> asked(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const SeenRequest& r : server.requests())
      if (r.path.starts_with(prefix)) out.push_back(r.path.substr(prefix.size()));
    return out;
  }
  int seeds() const { return seeds_.load(); }

  FakeHttpServer server;

 private:
  std::atomic<int> seeds_{0};
  std::mutex mu_;
  std::map<std::string, std::vector<FakeAnswer>> profiles_;
  std::map<std::string, FakeAnswer> series_;
};

}  // namespace vek::app::background::testing
