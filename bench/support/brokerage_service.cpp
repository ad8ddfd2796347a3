/*
 * Serves made-up brokerage data over HTTP on loopback and supplies a clock that jumps over waits.
 * The constructor builds the JSON bodies, registers the routes, binds a port and only then starts
 * the listening thread. Requests are answered from those prepared bodies, so little of a timed
 * sync goes into the service itself. The clock is separate: it adds up the waits it was asked for
 * under a mutex, and its `now` includes them.
 */
#include "bench/support/brokerage_service.h"

#include <httplib.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

namespace vek::bench {

data::Clock::TimePoint SkippedWaits::now() const {
  std::lock_guard lock(mu_);
  return std::chrono::steady_clock::now() + skipped_;
}

// With the clock at 100 ms, a wait until 350 ms adds 250 ms to `skipped_` and returns. A second
// caller waiting for the same moment then adds nothing, as time has already passed it. The cancel
// token is not looked at.
data::Wake SkippedWaits::sleep_until(TimePoint until, const data::CancelToken*) const {
  std::lock_guard lock(mu_);
  // Worked out here and not through now(), which would lock the same mutex again and hang.
  const auto now = std::chrono::steady_clock::now() + skipped_;
  if (until > now) skipped_ += until - now;
  return data::Wake::Reached;
}

std::chrono::nanoseconds SkippedWaits::skipped() const {
  std::lock_guard lock(mu_);
  return skipped_;
}

// `pages` is filled before the thread starts and only read afterwards, so the handlers take no
// lock.
struct FakeBrokerage::Server {
  std::map<std::string, std::string> pages;  // "{account}@{offset}"
  httplib::Server http;
  int port = 0;
  std::thread thread;
};

FakeBrokerage::FakeBrokerage(int accounts, int activities) : server_(std::make_unique<Server>()) {
  Server& s = *server_;
  std::string listed = "[";
  for (int a = 0; a < accounts; ++a) {
    const std::string id = "acc-" + std::to_string(a);
    listed +=
        (a ? "," : "") + std::string(R"({"id":")") + id +
        R"(","brokerage_authorization":"auth-1","name":"Account )" + std::to_string(a) + R"(","number":"N)" +
        std::to_string(a) +
        R"(","institution_name":"Example","raw_type":"Margin","balance":{"total":{"amount":1,"currency":"USD"}}})";
    // 2,500 activities make pages at offsets 0, 1000 and 2000, the last with 500 rows. With none
    // there is no page, and the route answers with an empty list.
    for (int offset = 0; offset < activities; offset += 1000) {
      std::string page = R"({"data":[)";
      for (int i = offset; i < std::min(activities, offset + 1000); ++i) {
        // Months run from 1 to 9 and days from 10 to 19, so the dates are valid: row 13 is
        // 2025-05-13. Every fifth row is a dividend, and the twenty symbols are those of the
        // positions below.
        page += (i > offset ? "," : "") + std::string(R"({"id":")") + id + "-" + std::to_string(i) +
                R"(","type":")" + (i % 5 ? "BUY" : "DIVIDEND") + R"(","trade_date":"2025-0)" +
                std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + R"(","symbol":"P)" +
                std::to_string(1000 + i % 20) + R"(","units":2,"price":10.5,"amount":-21,"fee":0,)" +
                R"("currency":{"code":"USD"}})";
      }
      // The key must match the one the activities route puts together, such as acc-0@1000.
      s.pages[id + "@" + std::to_string(offset)] = page + R"(],"pagination":{"offset":)" +
                                                   std::to_string(offset) + R"(,"limit":1000,"total":)" +
                                                   std::to_string(activities) + "}}";
    }
  }
  std::string positions = "[";
  for (int i = 0; i < 20; ++i)
    positions += (i ? "," : "") + std::string(R"({"symbol":{"symbol":{"symbol":"P)") +
                 std::to_string(1000 + i) +
                 R"(","description":"Fund","currency":{"code":"USD"},"type":{"code":"et"}}},"units":)" +
                 std::to_string(2 * (i + 1)) + R"(,"average_purchase_price":10.5})";
  positions += "]";
  const std::string accounts_body = listed + "]";
  s.http.Get("/api/v1/authorizations", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"([{"id":"auth-1","disabled":false,"brokerage":{"name":"Example"}}])",
                    "application/octet-stream");
  });
  s.http.Get("/api/v1/accounts", [accounts_body](const httplib::Request&, httplib::Response& res) {
    res.set_content(accounts_body, "application/octet-stream");
  });
  // The pattern captures the account and the last path word; a word not handled below gets an
  // empty list. `s` is held by reference, which works because the destructor joins the thread
  // before the server is freed.
  s.http.Get(R"(/api/v1/accounts/([^/]+)/(\w+))",
             [&s, positions](const httplib::Request& req, httplib::Response& res) {
               const std::string what = req.matches[2];
               std::string body = "[]";
               if (what == "positions") body = positions;
               if (what == "balances") body = R"([{"currency":{"code":"USD"},"cash":250}])";
               if (what == "activities") {
                 auto it = s.pages.find(std::string(req.matches[1]) + "@" + req.get_param_value("offset"));
                 body = it == s.pages.end() ? R"({"data":[]})" : it->second;
               }
               res.set_content(body, "application/octet-stream");
             });
  // Binding before the thread starts means the port is known when the constructor returns.
  s.port = s.http.bind_to_any_port("127.0.0.1");
  s.thread = std::thread([&s] { s.http.listen_after_bind(); });
}

// Stopping a server that is not yet running has no effect, and the join would then wait for good.
// So an object dropped right after it was made first waits for the listener.
FakeBrokerage::~FakeBrokerage() {
  while (!server_->http.is_running()) std::this_thread::yield();
  server_->http.stop();
  server_->thread.join();
}

int FakeBrokerage::port() const { return server_->port; }

}  // namespace vek::bench
