// The brokerage connect attempt as the window's Connect runs it, against a loopback service:
// a new user registered, the portal handed to a stand-in browser, twenty polls before the
// new connection shows (a minute of waiting on a clock that skips its waits, counted apart
// as waited_s), and the import of two accounts with 1,000 activities each; in wall time, so
// the figure is the time spent outside the waits. And the status line's label recomputed
// once per frame from the window's seven inputs.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/logic/flows/brokerage/connect.h"
#include "app/logic/kit/status/connect_progress.h"
#include "bench/support/brokerage_service.h"
#include "bench/support/store.h"
#include "data/age/age.h"
#include "data/net/host_budget.h"
#include "data/secrets.h"
#include "log/log.h"

namespace {

namespace app = vek::app;
namespace data = vek::data;

// The service: no connection until the browser was opened and `polls_left` listings passed.
struct PortalService {
  // The account list and the activities page are built once here, before the server listens, so a
  // request costs a copy of ready text and not its assembly.
  explicit PortalService(int activities) {
    std::string accounts = "[";
    for (int a = 0; a < 2; ++a) {
      // Both accounts carry auth-1, the id that the authorizations listing gives once the portal
      // is linked, so they belong to that connection.
      const std::string id = "acc-" + std::to_string(a);
      accounts +=
          (a ? "," : "") + std::string(R"({"id":")") + id +
          R"(","brokerage_authorization":"auth-1","name":"Account )" + std::to_string(a) +
          R"(","number":"N)" + std::to_string(a) +
          R"(","institution_name":"Example","raw_type":"Margin","balance":{"total":{"amount":1,"currency":"USD"}}})";
    }
    accounts += "]";
    std::string page = R"({"data":[)";
    // The moduli keep every date valid and two digits wide, months 01 to 09 and days 10 to 19.
    // Activity 13 is dated 2025-05-13 and has symbol P1013; the symbols repeat after 20. The
    // amount fits the trade: 2 units at 10.5 cost 21.
    for (int i = 0; i < activities; ++i)
      page += (i ? "," : "") + std::string(R"({"id":"t-)") + std::to_string(i) +
              R"(","type":"BUY","trade_date":"2025-0)" + std::to_string(1 + i % 9) + "-1" +
              std::to_string(i % 10) + R"(","symbol":"P)" + std::to_string(1000 + i % 20) +
              R"(","units":2,"price":10.5,"amount":-21,"fee":0,)" + R"("currency":{"code":"USD"}})";
    // The total equals the number of rows written above, so the page at offset 0 already holds
    // everything the service claims to have.
    page += R"(],"pagination":{"offset":0,"limit":1000,"total":)" + std::to_string(activities) + "}}";
    // Handlers capture this and the bodies by value, because they run long after the constructor's
    // locals are gone.
    const std::string octet = "application/octet-stream";
    // An empty user list, so the attempt has to register a new user.
    server.Get("/api/v1/snapTrade/listUsers",
               [octet](const httplib::Request&, httplib::Response& res) { res.set_content("[]", octet); });
    server.Post("/api/v1/snapTrade/registerUser", [octet](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"userId":"user-new","userSecret":"secret-new"})", octet);
    });
    server.Post("/api/v1/snapTrade/login", [octet](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"redirectURI":"https://portal.example/c?token=t"})", octet);
    });
    server.Get("/api/v1/authorizations", [this, octet](const httplib::Request&, httplib::Response& res) {
      // The order of the two tests matters: until the browser is opened, a listing does not use up
      // a poll. fetch_sub returns the value before the subtraction, so from 20 the first twenty
      // listings see 20 down to 1 and answer empty, and the next sees 0 and shows the connection.
      // Later ones go below zero and stay linked.
      const bool linked = opened.load() && polls_left.fetch_sub(1) <= 0;
      res.set_content(linked ? R"([{"id":"auth-1","disabled":false,"brokerage":{"name":"Example"}}])" : "[]",
                      octet);
    });
    server.Get("/api/v1/accounts", [accounts, octet](const httplib::Request&, httplib::Response& res) {
      res.set_content(accounts, octet);
    });
    server.Get(R"(/api/v1/accounts/([^/]+)/(\w+))",
               [page, octet](const httplib::Request& req, httplib::Response& res) {
                 // The second group is the last part of the path. The account id in the first is
                 // not looked at, so both accounts get the same balances and activities, and any
                 // other listing is empty.
                 const std::string what = req.matches[2];
                 std::string body = "[]";
                 if (what == "balances") body = R"([{"currency":{"code":"USD"},"cash":250}])";
                 // Any offset but 0 gets an empty page, which ends the paging for a client that
                 // asks for more.
                 if (what == "activities")
                   body = req.get_param_value("offset") == "0" ? page : R"({"data":[]})";
                 res.set_content(body, octet);
               });
    // Binding happens before the thread starts, so the port is known when the constructor returns
    // and clients can be pointed at it.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  // Stopping a server that has not begun to listen has no effect, and the join would then wait
  // forever; hence the wait for is_running first. The join comes before the members that the
  // handlers use are destroyed.
  ~PortalService() {
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    thread.join();
  }
  // Atomic, as the launcher writes these two while the server's own threads read them.
  std::atomic<bool> opened{false};
  std::atomic<int> polls_left{0};
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

// Opening the file is the moment the user would finish in the portal: from here the service starts
// counting polls.
struct StandInBrowser final : app::snaptrade_flow::PortalLauncher {
  explicit StandInBrowser(PortalService& s) : service(s) {}
  app::snaptrade_flow::BrokerageResult<vek::Unit> open_file(const std::filesystem::path&) override {
    // The count is set before the flag. The other way round, a listing in between could see the
    // portal opened with the count an earlier attempt left at or below zero, and link at once.
    service.polls_left.store(20);
    service.opened.store(true);
    return vek::Unit{};
  }
  // Not owned: the service must outlive the launcher, which it does in BM_ConnectFlow by being
  // declared before the context.
  PortalService& service;
};

void BM_ConnectFlow(benchmark::State& state) {
  vek::log::set_filter([](vek::log::Level, std::string_view) { return false; });
  PortalService service(1000);
  // The flow and its clients share this one clock, so the waits of both are skipped and add up in
  // the same total.
  auto clock = std::make_shared<vek::bench::SkippedWaits>();
  // The process id keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vek-bench-connect-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  app::snaptrade_flow::ConnectContext ctx;
  ctx.make_client = [&service,
                     clock]() -> app::snaptrade_flow::BrokerageResult<data::snaptrade::SnapTradeClient> {
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(static_cast<uint16_t>(service.port));
    // New budgets for each client, so requests of one attempt do not count against the next.
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1'000'000, 1'000'000});
    data::snaptrade::ClientOptions options;
    options.clock = clock;
    auto made = data::snaptrade::SnapTradeClient::create(
        env, data::snaptrade::Credentials{data::Secret("VEK"), data::Secret("consumer-key")}, options);
    if (!made)
      return vek::Err(app::snaptrade_flow::BrokerageError{app::snaptrade_flow::BrokerageErrorKind::NotSetUp,
                                                          made.error().fmt()});
    return std::move(made).value();
  };
  ctx.clock = clock;
  ctx.launcher = std::make_shared<StandInBrowser>(service);
  ctx.handoff_folder = [folder] { return std::optional<std::filesystem::path>(folder); };
  uint64_t attempts = 0;
  for (auto _ : state) {
    // The database, the secrets store and the portal's state are renewed for each attempt with the
    // clock stopped, so each one starts as a first connect.
    state.PauseTiming();
    auto db = vek::bench::TempDatabase::open();
    if (!db) std::abort();
    // Each attempt makes a new identity, which works because the secrets file is removed at the
    // end of the round: one written under the previous key could not be read with this one.
    auto store = data::SecretsStore::load(
        folder / "secrets.age",
        data::at_rest::AtRestKey{data::at_rest::IdentityKey{data::age::generate_identity().value()}},
        nullptr);
    if (!store) std::abort();
    // A plain pointer into this round's store, valid only until the round ends; the next round
    // replaces the lambda before connecting.
    data::SecretsStore* secrets = store->get();
    ctx.secrets = [secrets] { return secrets; };
    // An aliasing pointer with an empty owner: it points at the repository without keeping it
    // alive, so db must outlive every use. That is why it is reset below, before db goes.
    ctx.repo = std::shared_ptr<data::SqliteRepository>(std::shared_ptr<void>(), &(*db)->repo());
    ctx.mailbox = app::window::MailboxHandle();
    // Closing the portal is enough to start over, since the poll count is not read until the
    // browser opens and sets it again.
    service.opened.store(false);
    state.ResumeTiming();
    if (!app::snaptrade_flow::run_connect(ctx, 1)) state.SkipWithError("connect failed");
    state.PauseTiming();
    ++attempts;
    ctx.repo.reset();
    std::filesystem::remove(folder / "secrets.age");
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(static_cast<int64_t>(attempts));
  // The clock's total covers all attempts, so dividing by the iterations gives the waiting skipped
  // in one.
  state.counters["waited_s"] = benchmark::Counter(std::chrono::duration<double>(clock->skipped()).count() /
                                                  static_cast<double>(state.iterations()));
}
// Real time, because much of the work is on the server's threads, which the CPU time of the
// benchmark's thread would leave out.
BENCHMARK(BM_ConnectFlow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's recompute while linking: the progress text changes, the rest stays.
void BM_ConnectProgressLabel(benchmark::State& state) {
  // The inputs are made outside the loop, so only the label's own work is timed.
  const std::optional<std::string> none;
  const std::string progress = "Importing accounts…";
  for (auto _ : state) {
    auto label = app::status::connect_progress_label(none, true, progress, none, false, false, false);
    benchmark::DoNotOptimize(label);
  }
}
BENCHMARK(BM_ConnectProgressLabel);

}  // namespace
