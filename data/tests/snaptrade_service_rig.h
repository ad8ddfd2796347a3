/*
 * Scripts a small brokerage API over HTTP, so that a sync runs with its real client and without
 * real waiting. A test fills the plain records of `Service`; a request then reaches `answer`,
 * which picks a record by the path and has it write its own JSON text. The same object holds the
 * client, already pointed at the server's port and given a clock that jumps forward when asked to
 * sleep. A test can also set its own answer for one path on `server` and leave the rest to the
 * records.
 */
#pragma once
// The brokerage service played by the loopback fake server, for the sync's tests: the
// real client with a clock whose waits return at once, and answers made from a few
// plain records (authorizations, accounts with their balances, positions and activities).

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/net/host_budget.h"
#include "data/snaptrade/client.h"
#include "data/tests/fake_http_server.h"

namespace vek::data::snaptrade::service_rig {

// Waits return at once with the time moved on; the time skipped is kept.
class SkippingClock final : public Clock {
 public:
  // Steady time is the start plus what was skipped, so it stands still between sleeps however long
  // the test really takes.
  TimePoint now() const override {
    std::lock_guard lock(mu_);
    return start_ + skipped_;
  }
  // Wall time is the real one and does not move with the skipped time.
  std::chrono::system_clock::time_point wall() const override { return std::chrono::system_clock::now(); }
  Wake sleep_until(TimePoint until, const CancelToken* = nullptr) const override {
    std::lock_guard lock(mu_);
    // Time moves forward only: after a sleep until 5 s past the start, a sleep until 3 s past it
    // leaves `skipped_` at 5 s. The cancel token is ignored, so a cancelled wait also reports that
    // its time was reached.
    if (until > start_ + skipped_) skipped_ = until - start_;
    return Wake::Reached;
  }
  std::chrono::nanoseconds skipped() const {
    std::lock_guard lock(mu_);
    return skipped_;
  }

 private:
  mutable std::mutex mu_;
  TimePoint start_ = std::chrono::steady_clock::now();
  // Mutable because `sleep_until` is const in the `Clock` interface and still has to move the
  // time.
  mutable std::chrono::nanoseconds skipped_{0};
};

// Gives the bare word null when there is no value. The text goes in unescaped, so test data must
// not hold quotes or backslashes.
inline std::string quoted(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "null"; }

struct ServiceAuthorization {
  std::string id;
  std::optional<std::string> brokerage;  // none: no brokerage record
  bool disabled = false;
  std::string json() const {
    return R"({"id":")" + id + R"(","disabled":)" + (disabled ? "true" : "false") + R"(,"brokerage":)" +
           (brokerage ? R"({"name":")" + *brokerage + R"("})" : "null") + "}";
  }
};

struct ServiceActivity {
  std::string id;
  std::string type;
  std::string trade_date;
  std::optional<std::string> symbol;  // none: a cash movement
  // Units, price and amount are written without quotes, so they must be JSON numbers such as "-2"
  // or "1.25", not empty text.
  std::string units = "0";
  std::string price = "0";
  std::string amount = "0";
  std::string currency = "USD";
  std::string json() const {
    return R"({"id":")" + id + R"(","type":")" + type + R"(","trade_date":")" + trade_date +
           R"(","symbol":)" + quoted(symbol) + R"(,"units":)" + units + R"(,"price":)" + price +
           R"(,"amount":)" + amount + R"(,"fee":0,"currency":{"code":")" + currency + R"("}})";
  }
};

struct ServicePosition {
  std::string ticker;
  std::string units;
  std::optional<std::string> average;
  std::string json() const {
    return R"({"symbol":{"symbol":{"symbol":")" + ticker + R"(","description":")" + ticker +
           R"( Fund","currency":{"code":"USD"},"type":{"code":"et"}}},"units":)" + units +
           R"(,"average_purchase_price":)" + (average ? *average : "null") + "}";
  }
};

struct ServiceAccount {
  std::string id;
  std::optional<std::string> authorization;
  std::optional<std::string> name;
  std::optional<std::string> number;
  std::optional<std::string> institution;
  std::optional<std::string> raw_type;
  // Sent in two places: as the total in the account listing and as the dollar cash of the balances
  // answer.
  std::string cash = "0";
  std::vector<ServicePosition> positions;
  std::vector<ServiceActivity> activities;
  // When false, the whole `sync_status` key is left out of the JSON, not sent as null.
  bool with_sync_status = true;
  std::string json() const {
    return R"({"id":")" + id + R"(","brokerage_authorization":)" + quoted(authorization) + R"(,"name":)" +
           quoted(name) + R"(,"number":)" + quoted(number) + R"(,"institution_name":)" + quoted(institution) +
           R"(,"raw_type":)" + quoted(raw_type) + R"(,"balance":{"total":{"amount":)" + cash +
           R"(,"currency":"USD"}})" +
           (with_sync_status
                ? R"(,"sync_status":{"transactions":{"initial_sync_completed":true,)"
                  R"("last_successful_sync":"2026-03-04","first_transaction_date":"2024-01-02"}})"
                : "") +
           "}";
  }
};

template <class T>
std::string json_list(const std::vector<T>& items) {
  std::string out = "[";
  // The comma goes before each item but the first, so an empty list comes out as [].
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i].json();
  return out + "]";
}

// Answers every call of the sync from `authorizations` and `accounts` as they are when
// the request arrives (the test changes them only between runs); activities come in pages
// of the requested offset and limit with their total.
struct Service {
  // The records are declared before `server` and so are destroyed after it, which keeps them alive
  // as long as the handler that reads them.
  std::vector<ServiceAuthorization> authorizations;
  std::vector<ServiceAccount> accounts;
  testing::FakeHttpServer server;
  std::shared_ptr<SkippingClock> clock = std::make_shared<SkippingClock>();
  std::optional<SnapTradeClient> client;

  Service() {
    // The handler keeps `this`, so a `Service` must stay at the address where it was built.
    server.otherwise([this](const testing::SeenRequest& r) { return answer(r); });
    net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
    env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1'000'000, 1'000'000});
    ClientOptions options;
    options.clock = clock;
    auto made =
        SnapTradeClient::create(env, Credentials{Secret("VEK-TEST"), Secret("consumer-key")}, options);
    // The ASSERT macros return and cannot be used in a constructor. If creation fails, the test is
    // marked failed and `client` stays empty.
    EXPECT_TRUE(made.ok());
    if (made) client.emplace(std::move(*made));
  }

  // Paths of the requests that arrived, with the offset of activity pages ("…?offset=N").
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const testing::SeenRequest& r : server.requests()) {
      std::string p = r.path;
      if (auto it = r.params.find("offset"); it != r.params.end()) p += "?offset=" + it->second;
      out.push_back(std::move(p));
    }
    return out;
  }

  // The scripted answer, for a test's own handler to fall back on.
  testing::FakeAnswer answer(const testing::SeenRequest& r) const {
    const std::string prefix = "/api/v1";
    // "/api/v1/accounts" becomes "/accounts". The prefix is cut by length without being compared,
    // and a path shorter than it makes `substr` throw.
    const std::string path = r.path.substr(prefix.size());
    if (path == "/authorizations") return testing::answer_text(json_list(authorizations));
    if (path == "/accounts") return testing::answer_text(json_list(accounts));
    for (const ServiceAccount& a : accounts) {
      // The closing slash keeps account "acc-1" from taking the requests of "acc-10".
      const std::string base = "/accounts/" + a.id + "/";
      if (!path.starts_with(base)) continue;
      const std::string what = path.substr(base.size());
      if (what == "balances")
        return testing::answer_text(R"([{"currency":{"code":"USD"},"cash":)" + a.cash + "}]");
      if (what == "positions") return testing::answer_text(json_list(a.positions));
      if (what == "options") return testing::answer_text("[]");
      if (what == "activities") return page(a.activities, r);
    }
    testing::FakeAnswer missing = testing::answer_text(R"({"code":"404","detail":"no such path"})");
    missing.status = 404;
    return missing;
  }

 private:
  static testing::FakeAnswer page(const std::vector<ServiceActivity>& all, const testing::SeenRequest& r) {
    size_t offset = 0;
    size_t limit = 1000;
    if (auto it = r.params.find("offset"); it != r.params.end()) offset = std::stoul(it->second);
    if (auto it = r.params.find("limit"); it != r.params.end()) limit = std::stoul(it->second);
    std::string body = R"({"data":[)";
    // With 2500 records, offset 2000 and limit 1000 give records 2000 to 2499. An offset past the
    // end gives an empty page that still carries the total. The comma test compares with `offset`,
    // since the first record of a later page is not record 0.
    for (size_t i = offset; i < all.size() && i < offset + limit; ++i)
      body += (i > offset ? "," : "") + all[i].json();
    body += R"(],"pagination":{"offset":)" + std::to_string(offset) + R"(,"limit":)" + std::to_string(limit) +
            R"(,"total":)" + std::to_string(all.size()) + "}}";
    return testing::answer_text(std::move(body));
  }
};

}  // namespace vek::data::snaptrade::service_rig
