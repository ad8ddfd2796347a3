// The stored-data tool bodies end to end, as an agent meets them: one session straight on
// the agent socket of a server over a generated portfolio; read_portfolio and research on.
// The ledger and research tools run over the M portfolio (20,000 transactions) with 1,000
// audit rows, the fundamentals of a real SEC company-facts answer under SNOW with 5,000
// daily bars, and 2,000 filings under FILE; the portfolio tools over 10,000 transactions.
// The company tools run over 100 holdings whose overviews are all stored fresh, twelve of
// them with ten years of statements for the comparison.
// The portfolio read tools also run over the generated S, M and L portfolios (1 account
// and 2,000 transactions, 10 and 20,000, 20 and about 119,000), each with the benchmark
// SPY; and a mix of 1,000 of their calls at M, with the resident memory before and after.
// Those calls at one size begin at a start of Vek of their own: the first is sent the moment
// the session is up, while the warm-up reads, on a read cache as empty as a new process's,
// and the start and the connect write their audit rows as the window does.
// Each call is timed from writing its line to reading its answer; p50, p99 and the first are reported.
// Last, the memory around a client that sends 20,000 list_transactions requests on the M
// portfolio and never reads an answer, beside one that sends 600 and reads every answer.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/bridge/supervisor.h"
#include "agent/capabilities.h"
#include "agent/research/yahoo_source.h"
#include "agent/tests/seed/company_facts.h"
#include "agent/tests/server_bed.h"
#include "agent/tools/catalogue.h"
#include "agent/tools/reconstruction.h"
#include "agent/tools/warm_up.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/unicode.h"
#include "data/clock.h"
#include "data/history/return_series.h"
#include "data/repo/audit.h"
#include "data/repo/holdings.h"
#include "data/repo/kept_answers.h"
#include "data/repo/overviews.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/read_cache.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/search/index.h"
#include "data/stored/error.h"

namespace {
namespace tools_bench_detail {

using Clock = std::chrono::steady_clock;
using vek::agent::testing::Client;

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(q * static_cast<double>(v.size()) + 0.999999);
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// Audit details as the window writes them, naming accounts and long numbers.
vek::Result<vek::Unit, std::string> add_audit_rows(vek::data::SqliteRepository& repo,
                                                   const vek::bench::Portfolio& p) {
  using vek::data::stored::AuditAction;
  using vek::data::stored::AuditActor;
  const AuditActor actors[] = {AuditActor::User, AuditActor::Sync, AuditActor::Import, AuditActor::Agent};
  for (int i = 0; i < 1000; ++i) {
    vek::data::stored::AuditEntry e;
    e.action = AuditAction::custom("bench.change");
    const auto& account = p.accounts[static_cast<size_t>(i) % p.accounts.size()];
    e.detail = "updated " + account.id.str() + " from statement 4410" + std::to_string(100000 + i);
    e.created_at = vek::core::now_utc();
    e.actor = actors[i % 4];
    if (auto r = vek::data::repo::append_audit_entry(repo, e); !r) return vek::Err(r.error().fmt());
  }
  return vek::Unit{};
}

// Weekday bars back from the day before the harness's own, so SNOW has 5,000 in all.
vek::Result<vek::Unit, std::string> add_older_bars(vek::data::SqliteRepository& repo, size_t wanted) {
  using namespace std::chrono;
  auto stored = vek::data::repo::load_recent_prices(repo, vek::core::SecurityId("SNOW"), 100000);
  if (!stored || stored->empty()) return vek::Err(std::string("no SNOW bars"));
  std::vector<vek::core::PriceBar> bars;
  sys_days day = floor<days>(stored->back().ts) - days(1);
  for (size_t have = stored->size(); have + bars.size() < wanted; day -= days(1)) {
    if (weekday(day) == Saturday || weekday(day) == Sunday) continue;
    vek::core::PriceBar b = stored->back();
    b.ts = day + hours(21);
    b.close = b.open = b.high = b.low = vek::core::Decimal(100 + static_cast<int64_t>(bars.size() % 40));
    bars.push_back(std::move(b));
  }
  if (auto r = vek::data::repo::store_bars(repo, bars); !r) return vek::Err(r.error().fmt());
  return vek::Unit{};
}

vek::Result<vek::Unit, std::string> add_filings(vek::data::SqliteRepository& repo, int count) {
  using namespace std::chrono;
  auto written = repo.with_transaction([&](vek::data::sql::Connection& conn)
                                           -> vek::data::repo::RepoResult<vek::Unit> {
    for (int i = 0; i < count; ++i) {
      const auto filed = year_month_day(sys_days(year{2000} / January / 3) + days(i * 3));
      const char* forms[] = {"10-K", "10-Q", "10-Q", "8-K", "DEF 14A", "S-1", "10-Q/A"};
      auto r = conn.execute(
          "INSERT INTO filings (symbol, accession, cik, form, filing_date, report_date, primary_document, "
          "description) VALUES ('FILE', ?, 1234567, ?, ?, NULL, 'doc.htm', 'report')",
          {"0001234567-" + std::to_string(10 + i / 1000) + "-" + std::to_string(100000 + i),
           std::string(forms[i % 7]), vek::core::format_date(filed)});
      if (!r) return vek::Err(vek::data::stored::Error(r.error()));
    }
    return vek::Unit{};
  });
  if (!written) return vek::Err(written.error().fmt());
  return vek::Unit{};
}

// The symbol index of the portfolio's securities and accounts, in the database's folder.
std::shared_ptr<vek::data::search::Index> index_portfolio(const std::filesystem::path& folder,
                                                          const vek::bench::Portfolio& p) {
  auto opened = vek::data::search::Index::open(folder);
  if (!opened) std::abort();
  auto index = opened->index;
  for (const auto& s : p.securities)
    if (!index->add_security_doc(s.id, s.ticker.value_or(""), s.name, s.kind)) std::abort();
  for (const auto& a : p.accounts)
    if (!index->add_account_doc(a.id, a.nickname.value_or(a.institution))) std::abort();
  if (!index->commit()) std::abort();
  return index;
}

struct Server {
  std::unique_ptr<vek::bench::TempDatabase> db;
  std::unique_ptr<vek::data::Runtime> runtime = vek::agent::testing::test_runtime();
  std::shared_ptr<vek::agent::bridge::AgentServerSlot> slot =
      std::make_shared<vek::agent::bridge::AgentServerSlot>();
  std::shared_ptr<vek::agent::socket::AgentPresence> presence =
      std::make_shared<vek::agent::socket::AgentPresence>();
  std::optional<vek::agent::AgentAccess::Sender> access;
  std::optional<vek::agent::AgentCapabilities::Sender> caps;
  std::thread supervisor;
  std::unique_ptr<Client> client;
  int next_id = 10;
  // The warm-up of the server's latest start, from its start to its end, in ms.
  std::shared_ptr<std::promise<double>> warm_done = std::make_shared<std::promise<double>>();
  std::shared_future<double> warmed = warm_done->get_future().share();
  // What the warm-up was given, set before `warmed` is: a bench warms again with it.
  const vek::agent::AgentContext* context = nullptr;
  // Answers being kept on the runtime, as the window keeps them.
  std::shared_ptr<std::atomic<int>> keeping = std::make_shared<std::atomic<int>>(0);
};

// One initialized session on the server's socket, as the server's client.
void connect_session(Server& s) {
  s.client = vek::agent::testing::connect_to(s.db->folder() / "agent" / "agent.sock");
  if (!s.client || !s.client->send(vek::agent::testing::initialize_line()) || !s.client->read_line() ||
      !s.client->send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"))
    std::abort();
}

using Extras = std::function<vek::Result<vek::Unit, std::string>(vek::data::SqliteRepository&,
                                                                 const vek::bench::Portfolio&)>;

// A server over the portfolio written into a fresh vek.db, with `extras` added, and one
// initialized session on its socket. `before_listen` runs once the portfolio is no longer
// read, before the server starts: a caller may drop it there, outside any timed call.
Server* start_server(const vek::bench::Portfolio& p, const Extras& extras,
                     vek::agent::bridge::SupervisorOptions options = {},
                     const std::function<void()>& before_listen = {}) {
  auto* out = new Server;
  auto db = vek::bench::TempDatabase::open();
  if (!db) std::abort();
  if (auto written = vek::bench::write_portfolio((*db)->repo(), p); !written) {
    std::fprintf(stderr, "%s\n", written.error().fmt().c_str());
    std::abort();
  }
  if (auto added = extras((*db)->repo(), p); !added) {
    std::fprintf(stderr, "%s\n", added.error().c_str());
    std::abort();
  }
  out->db = std::move(*db);
  const auto folder = out->db->folder();
  std::filesystem::create_directory(folder / "agent");
  std::filesystem::permissions(folder / "agent", std::filesystem::perms::owner_all);

  auto [tx, rx] = vek::agent::AgentAccess::make(false);
  out->access.emplace(std::move(tx));
  vek::agent::CapabilitySet on;
  on.set(vek::agent::Capability::ReadPortfolio, true);
  on.set(vek::agent::Capability::Research, true);
  on.set(vek::agent::Capability::Notes, true);  // its list only: no note writer is given
  auto [caps_tx, caps_rx] = vek::agent::AgentCapabilities::make(on);
  out->caps.emplace(std::move(caps_tx));
  vek::agent::bridge::SupervisorInputs in;
  in.runtime = out->runtime->handle();
  const auto socket_path = folder / "agent" / "agent.sock";
  in.socket_path = socket_path;
  in.database_path = folder / "vek.db";
  in.benchmark_symbol = "SPY";
  in.slot = out->slot;
  in.presence = out->presence;
  in.activity = std::make_shared<vek::agent::ActivityLog>();
  in.settings = std::make_shared<vek::agent::AgentSettings>(caps_rx);
  in.options = options;
  // On the runtime, as the window keeps them; the warm-up is over once they are written.
  in.keep = [db = out->db.get(), rt = out->runtime->handle(), keeping = out->keeping](
                std::string key, std::string stamp, std::vector<uint8_t> payload) {
    ++*keeping;
    rt.spawn([db, keeping, key = std::move(key), stamp = std::move(stamp), payload = std::move(payload)] {
      if (!vek::data::repo::store_kept_answer(db->repo(), key, stamp, payload)) std::abort();
      --*keeping;
    });
  };
  // The rows the window writes for the server's start and stop and for each session's
  // connect, on the runtime as it writes them: the first call of a session meets the commit.
  auto audit = [db = out->db.get(), rt = out->runtime->handle()](vek::data::stored::AuditActor actor) {
    return [db, rt, actor](const std::string& action, const std::string& detail) {
      rt.spawn([db, actor, action, detail] {
        vek::data::stored::AuditEntry entry;
        entry.action = vek::data::stored::AuditAction::custom(action);
        entry.detail = detail;
        entry.created_at = vek::core::now_utc();
        entry.actor = actor;
        if (!vek::data::repo::append_audit_entry(db->repo(), entry)) std::abort();
      });
    };
  };
  in.user_audit = audit(vek::data::stored::AuditActor::User);
  in.agent_audit = audit(vek::data::stored::AuditActor::Agent);
  in.build_router = [](const std::shared_ptr<const vek::agent::AgentContext>& context) {
    return vek::agent::tools::build_tool_router(context);
  };
  in.warm_up = [out](const vek::agent::AgentContext& context, const vek::agent::CancelToken& cancel) {
    out->context = &context;
    const auto t0 = Clock::now();
    vek::agent::tools::warm_read_cache(context, cancel);
    while (*out->keeping > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    out->warm_done->set_value(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  };
  // Only the local search is measured: no market-data client is given.
  in.research = [index = index_portfolio(folder, p), rt = out->runtime->handle()]()
      -> vek::Result<std::shared_ptr<vek::agent::ResearchSource>, vek::agent::ResearchBuildError> {
    return vek::agent::research::yahoo_research_source({nullptr, nullptr, nullptr, index}, rt);
  };
  if (before_listen) before_listen();
  out->supervisor = vek::agent::bridge::start_agent_server(std::move(rx), std::move(in));
  out->access->send(true);
  if (!out->presence->wait_for([](const auto& pr) { return pr.listening; }, std::chrono::seconds(30)))
    std::abort();
  connect_session(*out);
  return out;
}

// The server stopped and started again as the next start of Vek starts it, on a read cache
// as empty as a new process's, with a new session; the answers kept in the file stay.
void restart(Server& s) {
  const auto socket_path = s.db->folder() / "agent" / "agent.sock";
  s.client.reset();
  s.access->send(false);
  auto stopped = [&] { return !s.slot->running() && !std::filesystem::exists(socket_path); };
  for (auto until = Clock::now() + std::chrono::seconds(60); !stopped();) {
    if (Clock::now() > until) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  s.db->repo().read_cache().clear();
  s.warm_done = std::make_shared<std::promise<double>>();
  s.warmed = s.warm_done->get_future().share();
  s.access->send(true);
  for (auto until = Clock::now() + std::chrono::seconds(60); !s.slot->running();) {
    if (Clock::now() > until) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  connect_session(s);
}

// The M portfolio (20,000 transactions) with audit rows, SNOW's fundamentals and 5,000
// bars, and 2,000 filings under FILE.
Server& server() {
  static Server* s = start_server(
      vek::bench::generate(vek::bench::Size::M),
      [](vek::data::SqliteRepository& repo,
         const vek::bench::Portfolio& p) -> vek::Result<vek::Unit, std::string> {
        VEK_TRY(add_audit_rows(repo, p));
        if (auto seeded = vek::agent::harness::seed_company_facts(
                repo, std::filesystem::path(VEK_AGENT_TEST_DATA_DIR) / "sec/companyfacts-CIK0001640147.json",
                "SNOW", 1640147, vek::core::now_utc());
            !seeded)
          return vek::Err(std::move(seeded).error().message);
        VEK_TRY(add_older_bars(repo, 5000));
        return add_filings(repo, 2000);
      });
  return *s;
}

// The benchmark SPY with the bars of the portfolio's first security.
vek::Result<vek::Unit, std::string> add_benchmark_spy(vek::data::SqliteRepository& repo,
                                                      const vek::bench::Portfolio& p) {
  if (p.bars.empty()) return vek::Err(std::string("no bars"));
  vek::core::Security benchmark;
  benchmark.id = vek::data::repo::benchmark_series_id("SPY");
  benchmark.name = "SPY benchmark";
  benchmark.kind = vek::core::SecurityKind::ChartOnly;
  benchmark.source = "yahoo";
  if (auto r = vek::data::repo::upsert_security(repo, benchmark); !r) return vek::Err(r.error().fmt());
  std::vector<vek::core::PriceBar> bars = p.bars.begin()->second;
  for (auto& b : bars) b.security_id = vek::data::repo::benchmark_series_id("SPY");
  if (auto r = vek::data::repo::store_bars(repo, bars); !r) return vek::Err(r.error().fmt());
  return vek::Unit{};
}

// 10 accounts, 200 securities, 10,000 transactions over five years of bars, and the
// benchmark SPY.
const vek::bench::Portfolio& book() {
  static const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Shape{10, 200, 10'000, 5});
  return p;
}

Server& book_server() {
  static Server* s = start_server(book(), add_benchmark_spy);
  return *s;
}

// The process's peak resident memory so far, in MiB.
double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One tools/call per iteration; a refused call, an error result, a failed section or an
// answer without `must_hold` ends the run.
void timed_call(benchmark::State& state, const std::string& tool, const std::string& arguments,
                Server& s = server(), std::string_view must_hold = {},
                const std::function<void()>& before_each = {}) {
  std::vector<double> ms;
  size_t bytes = 0;
  for (auto _ : state) {
    if (before_each) before_each();
    const std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(s.next_id++) +
                             R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" +
                             arguments + "}}";
    const auto t0 = Clock::now();
    if (!s.client->send(line)) std::abort();
    // A whole-ledger call on a loaded machine can take tens of seconds; it is measured, not
    // taken for a lost answer.
    auto answer = s.client->read_line(std::chrono::seconds(300));
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // A failed section would measure its early return.
    if (!answer || answer->find(R"("isError":true)") != std::string::npos ||
        answer->find(R"("error":)") != std::string::npos ||
        answer->find(R"("status":"error")") != std::string::npos ||
        answer->find(must_hold) == std::string::npos) {
      std::fprintf(stderr, "%s: %s\n", tool.c_str(),
                   answer ? answer->substr(0, 300).c_str() : "no answer in 300 s");
      std::abort();
    }
    bytes = answer->size();
    ms.push_back(took);
    state.SetIterationTime(took / 1e3);
  }
  state.counters["p50_ms"] = percentile(ms, 0.50);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  // The run's first call: at a start, the first after it.
  state.counters["first_ms"] = ms.empty() ? 0.0 : ms.front();
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

// 20 tickers of the portfolio with stored quotes, in lower case as agents often write them.
std::string stored_tickers() {
  const auto& p = vek::bench::generate(vek::bench::Size::M);
  std::string list;
  size_t n = 0;
  for (const auto& q : p.quotes) {
    for (const auto& s : p.securities)
      if (s.id == q.security_id && s.ticker) {
        list += std::string(list.empty() ? "" : ",") + "\"" + vek::core::unicode::to_lower(*s.ticker) + "\"";
        ++n;
        break;
      }
    if (n == 20) break;
  }
  if (n < 20) std::abort();
  return "[" + list + "]";
}

// A window inside SNOW's stored bars, so it is served from storage: from the day after
// the oldest to the day before the newest.
std::string stored_window() {
  auto bars = vek::data::repo::load_recent_prices(server().db->repo(), vek::core::SecurityId("SNOW"), 5000);
  if (!bars || bars->size() < 5000) std::abort();
  using namespace std::chrono;
  const auto newest = floor<days>(bars->front().ts) - days(1);
  const auto oldest = floor<days>(bars->back().ts) + days(1);
  return R"({"ticker":"SNOW","start":")" + vek::core::format_date(year_month_day(oldest)) + R"(","end":")" +
         vek::core::format_date(year_month_day(newest)) + R"("})";
}

void BM_GetQuote20Stored(benchmark::State& state) {
  timed_call(state, "get_quote", R"({"tickers":)" + stored_tickers() + "}");
}
BENCHMARK(BM_GetQuote20Stored)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_GetPriceHistoryOnePageOf5000Stored(benchmark::State& state) {
  timed_call(state, "get_price_history", stored_window());
}
BENCHMARK(BM_GetPriceHistoryOnePageOf5000Stored)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

void BM_SearchSymbolsLocal(benchmark::State& state) {
  timed_call(state, "search_symbols", R"({"query":"comp","limit":50})");
}
BENCHMARK(BM_SearchSymbolsLocal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_ListTransactionsDefaultPage(benchmark::State& state) { timed_call(state, "list_transactions", "{}"); }
BENCHMARK(BM_ListTransactionsDefaultPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

void BM_ListTransactionsFilteredPageOf200(benchmark::State& state) {
  timed_call(state, "list_transactions", R"({"kinds":["buy"],"start":"2018-01-01","limit":200})");
}
BENCHMARK(BM_ListTransactionsFilteredPageOf200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

void BM_GetAuditLog200(benchmark::State& state) { timed_call(state, "get_audit_log", R"({"limit":200})"); }
BENCHMARK(BM_GetAuditLog200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

void BM_GetFinancialsAllViews(benchmark::State& state) {
  timed_call(state, "get_financials",
             R"({"ticker":"SNOW","freq":"quarterly","view":["statements","growth","margins","multiples"]})");
}
BENCHMARK(BM_GetFinancialsAllViews)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

void BM_GetPortfolioEverything(benchmark::State& state) {
  timed_call(state, "get_portfolio",
             R"({"include":["summary","accounts","tags"],"include_tag_members":true,)"
             R"("allocation":["security","account","asset_class","sector","region"]})",
             book_server());
}
BENCHMARK(BM_GetPortfolioEverything)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// One account's holdings: all of them at once pass the result cap.
void BM_ListHoldingsWithLots(benchmark::State& state) {
  Server& s = book_server();
  const std::string account = vek::agent::alias::account_alias(book().accounts.at(0).id.str());
  timed_call(state, "list_holdings", R"({"include_lots":true,"account_id":")" + account + "\"}", s);
}
BENCHMARK(BM_ListHoldingsWithLots)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

const char* const kEveryView =
    R"("range":"all","include":["returns","metrics","valuation_series","benchmark"])";

void BM_GetPerformanceEveryViewPortfolio(benchmark::State& state) {
  Server& s = book_server();
  timed_call(state, "get_performance", std::string("{") + kEveryView + "}", s);
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_GetPerformanceEveryViewPortfolio)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

void BM_GetPerformanceEveryViewAccount(benchmark::State& state) {
  Server& s = book_server();
  const std::string account = vek::agent::alias::account_alias(book().accounts.at(0).id.str());
  timed_call(state, "get_performance",
             std::string(R"({"scope":"account","id":")") + account + "\"," + kEveryView + "}", s);
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_GetPerformanceEveryViewAccount)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// One held security: its own replay over every account that holds it, with the shares that
// arrived with no buy behind them.
void BM_GetPerformanceEveryViewSecurity(benchmark::State& state) {
  Server& s = book_server();
  const auto& held = book().holdings.front().security_id;
  const auto& security = *std::find_if(book().securities.begin(), book().securities.end(),
                                       [&](const vek::core::Security& x) { return x.id == held; });
  timed_call(state, "get_performance",
             std::string(R"({"scope":"security","id":")") + security.ticker.value_or(held.str()) + "\"," +
                 kEveryView + "}",
             s);
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_GetPerformanceEveryViewSecurity)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// Every page of 50 from the newest filing to the oldest: 40 calls per iteration.
void BM_ListFilingsPagingThrough2000(benchmark::State& state) {
  Server& s = server();
  std::vector<double> ms;
  for (auto _ : state) {
    std::optional<std::string> cursor;
    size_t pages = 0;
    const auto t0 = Clock::now();
    do {
      std::string args = R"({"ticker":"file","limit":50)";
      if (cursor) args += R"(,"cursor":")" + *cursor + "\"";
      args += "}";
      const std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(s.next_id++) +
                               R"(,"method":"tools/call","params":{"name":"list_filings","arguments":)" +
                               args + "}}";
      const auto c0 = Clock::now();
      if (!s.client->send(line)) std::abort();
      auto answer = s.client->read_line(std::chrono::seconds(60));
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c0).count());
      if (!answer || answer->find(R"("isError":true)") != std::string::npos) std::abort();
      ++pages;
      cursor.reset();
      const std::string key = R"("next_cursor":")";
      if (const size_t at = answer->find(key); at != std::string::npos) {
        const size_t from = at + key.size();
        cursor = answer->substr(from, answer->find('"', from) - from);
      }
    } while (cursor);
    if (pages != 40) std::abort();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  state.counters["page_p50_ms"] = percentile(ms, 0.50);
  state.counters["page_p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_ListFilingsPagingThrough2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A company overview with every part, fetched now, its next report `report_in` days out.
vek::core::CompanyOverview cached_overview(const std::string& symbol, int report_in) {
  using vek::core::dec;
  vek::core::CompanyOverview o;
  o.symbol = symbol;
  o.name = symbol + " Holdings";
  o.exchange = "NMS";
  // Younger than a day, so no call fetches it live.
  o.fetched_at = vek::core::now_utc();
  o.prev_close = dec("101.25");
  o.market_cap = dec("123456789000");
  const auto spread = [&](const char* base) { return dec(base) + vek::core::Decimal(report_in % 7); };
  o.pe_ratio = spread("18.5");
  o.forward_pe = spread("16.25");
  o.ev_to_ebitda = spread("12.4");
  o.price_to_sales = spread("3.1");
  o.profit_margin = dec("0.21");
  o.return_on_equity = dec("0.34");
  o.return_on_assets = dec("0.12");
  o.dividend_yield = dec("0.011");
  o.beta = dec("1.07");
  o.short_ratio = dec("2.3");
  o.week52_change = dec("0.18");
  vek::core::EarningsSummary summary;
  summary.period = "4Q2025";
  summary.eps_actual = dec("1.25");
  summary.next_earnings_date = vek::core::Date(std::chrono::floor<std::chrono::days>(vek::core::now_utc()) +
                                               std::chrono::days(report_in));
  o.earnings = summary;
  for (int q = 0; q < 8; ++q)
    o.earnings_history.push_back(
        {"Q" + std::to_string(q), dec("1.10"), dec("1.05"), dec("5000000"), std::nullopt});
  vek::core::AnalystEstimates estimates;
  estimates.target_mean = dec("120.00");
  estimates.analyst_count = 30;
  for (const char* period : {"0q", "+1q", "0y", "+1y"})
    estimates.trend.push_back(
        {period, std::nullopt, dec("1.30"), dec("1.10"), dec("1.50"), std::nullopt, dec("0.08")});
  o.estimates = estimates;
  o.ownership = vek::core::OwnershipSummary{dec("0.02"), dec("0.65"), dec("0.66"), 3000};
  for (int i = 0; i < 10; ++i) {
    o.institutions.push_back({"Institution " + std::to_string(i), 1000000u + static_cast<uint64_t>(i),
                              dec("0.01"), dec("100000000"), std::nullopt, dec("0.002")});
    o.funds.push_back(
        {"Fund " + std::to_string(i), 500000u, dec("0.005"), dec("50000000"), std::nullopt, std::nullopt});
    o.insider_transactions.push_back({"Insider " + std::to_string(i), "Director", "Sale at price 100.00",
                                      1000u, dec("100000"), std::nullopt});
  }
  o.short_interest =
      vek::core::ShortInterest{5000000u, 4800000u, dec("0.012"), std::nullopt, std::nullopt, dec("1.4")};
  for (int i = 0; i < 5; ++i)
    o.related.push_back(
        {"REL" + std::to_string(i), "Related", dec("50.00"), vek::core::Currency::USD, dec("0.5")});
  return o;
}

// Ten fiscal years and eight quarters of one company, growing by `n` percent a year.
std::vector<vek::core::FundamentalPeriod> company_periods(const std::string& symbol, int n) {
  using namespace std::chrono;
  using vek::core::Decimal;
  std::vector<vek::core::FundamentalPeriod> out;
  Decimal revenue(1'000'000'000);
  Decimal eps = vek::core::dec("2.00");
  const Decimal growth = Decimal(100 + n) / Decimal(100);
  for (int y = 2016; y <= 2025; ++y) {
    vek::core::FundamentalPeriod p;
    p.symbol = symbol;
    p.period_end = year{y} / December / 31;
    p.fiscal_label = "FY" + std::to_string(y);
    p.revenue = revenue;
    p.net_income = revenue / Decimal(10);
    p.eps_diluted = eps;
    p.source = vek::core::PeriodSource::Edgar;
    p.accession = "0000000001-" + std::to_string(y % 100) + "-00000" + std::to_string(n % 10);
    out.push_back(std::move(p));
    revenue = (revenue * growth).round_dp(0);
    eps = (eps * growth).round_dp(2);
  }
  for (int q = 0; q < 8; ++q) {
    vek::core::FundamentalPeriod p;
    p.symbol = symbol;
    p.freq = vek::core::PeriodFreq::Quarterly;
    p.period_end = year_month_day(sys_days(year{2024} / March / 31) + days(91 * q));
    p.fiscal_label = "Q" + std::to_string(q % 4 + 1);
    p.shares_diluted = Decimal(1'000'000'000);
    out.push_back(std::move(p));
  }
  return out;
}

// 100 holdings of distinct stocks over five accounts, each security's overview stored
// fresh, so that every company call is served from storage; the first twelve with their
// statement history.
const vek::bench::Portfolio& company_book() {
  static const vek::bench::Portfolio p = [] {
    auto out = vek::bench::generate(vek::bench::Shape{5, 130, 2'000, 1});
    std::vector<vek::core::Holding> holdings;
    for (const auto& s : out.securities) {
      if (holdings.size() == 100) break;
      if (!s.ticker || vek::core::sweep::is_cash_like_security(s) || s.kind != vek::core::SecurityKind::Held)
        continue;
      vek::core::Holding h;
      const auto& account = out.accounts[holdings.size() % out.accounts.size()];
      h.id = vek::core::holding_id(account.id, s.id);
      h.account_id = account.id;
      h.security_id = s.id;
      h.quantity = vek::core::Decimal(10);
      h.cost_basis = vek::core::Money{vek::core::dec("1000.00"), s.currency};
      h.as_of = vek::core::now_utc();
      h.source = "manual";
      holdings.push_back(std::move(h));
    }
    if (holdings.size() != 100) std::abort();
    out.holdings = std::move(holdings);
    return out;
  }();
  return p;
}

Server& company_server() {
  static Server* s = start_server(
      company_book(),
      [](vek::data::SqliteRepository& repo,
         const vek::bench::Portfolio& p) -> vek::Result<vek::Unit, std::string> {
        const auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
        int i = 0;
        // Two holdings may trade under one symbol; its statements are stored once, in place
        // of any the generated research gave it.
        std::set<std::string> with_periods;
        for (const auto& h : p.holdings) {
          const auto& security =
              *std::find_if(p.securities.begin(), p.securities.end(),
                            [&](const vek::core::Security& x) { return x.id == h.security_id; });
          const auto o = cached_overview(vek::core::unicode::to_upper(*security.ticker), i++ * 2 - 60);
          if (auto r = vek::data::repo::store_overview(repo, o, none); !r) return vek::Err(r.error().fmt());
          if (i > 12 || !with_periods.insert(o.symbol).second) continue;
          auto cleared = repo.with_transaction(
              [&](vek::data::sql::Connection& conn) -> vek::data::repo::RepoResult<vek::Unit> {
                auto r = conn.execute("DELETE FROM fundamental_periods WHERE symbol = ?", {o.symbol});
                if (!r) return vek::Err(vek::data::stored::Error(r.error()));
                return vek::Unit{};
              });
          if (!cleared) return vek::Err(cleared.error().fmt());
          if (auto stored =
                  vek::agent::harness::store_periods(repo, company_periods(o.symbol, i), o.fetched_at);
              !stored)
            return vek::Err(std::move(stored).error().message);
        }
        return vek::Unit{};
      });
  return *s;
}

void BM_GetCompanyFiveSectionsCached(benchmark::State& state) {
  Server& s = company_server();
  const auto& held = company_book().holdings.front().security_id;
  const auto& security = *std::find_if(company_book().securities.begin(), company_book().securities.end(),
                                       [&](const vek::core::Security& x) { return x.id == held; });
  timed_call(state, "get_company",
             R"({"ticker":")" + *security.ticker +
                 R"(","sections":["profile","estimates","ownership","related","in_portfolio"]})",
             s);
}
BENCHMARK(BM_GetCompanyFiveSectionsCached)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_GetEarningsPortfolio100Cached(benchmark::State& state) {
  timed_call(state, "get_earnings", R"({"portfolio":true})", company_server());
}
BENCHMARK(BM_GetEarningsPortfolio100Cached)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// Twelve held companies compared from storage, with every template and the scatter.
void BM_CompareCompanies12CachedEveryTemplate(benchmark::State& state) {
  Server& s = company_server();
  std::string list;
  for (size_t i = 0; i < 12; ++i) {
    const auto& held = company_book().holdings.at(i).security_id;
    const auto& security = *std::find_if(company_book().securities.begin(), company_book().securities.end(),
                                         [&](const vek::core::Security& x) { return x.id == held; });
    list += std::string(list.empty() ? "" : ",") + "\"" + *security.ticker + "\"";
  }
  timed_call(state, "compare_companies",
             R"({"peers":{"tickers":[)" + list +
                 R"(]},"templates":["trading_multiples","growth","profitability","leverage"],)"
                 R"("include_scatter":true})",
             s, R"("skipped":[])");
}
BENCHMARK(BM_CompareCompanies12CachedEveryTemplate)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

// The generated portfolio of one size with the benchmark SPY (the first security's bars),
// served by its own server; the portfolio itself is dropped once written, so that only
// the server's memory is the process's. `accounts` keeps the aliases calls name.
struct SizedServer {
  Server* server = nullptr;
  std::vector<std::string> account_aliases;
  std::string held_ticker;    // of the first holding
  bool just_started = false;  // no call has been made since the server's start
};

SizedServer& sized_server(vek::bench::Size size) {
  static std::map<vek::bench::Size, SizedServer> servers;
  SizedServer& slot = servers[size];
  if (!slot.server) {
    auto p = std::make_unique<const vek::bench::Portfolio>(vek::bench::generate(size));
    for (const auto& a : p->accounts)
      slot.account_aliases.push_back(vek::agent::alias::account_alias(a.id.str()));
    for (const auto& s : p->securities)
      if (s.id == p->holdings.front().security_id && s.ticker) slot.held_ticker = *s.ticker;
    // Freed before the server listens: at L that takes the time of a call.
    slot.server = start_server(*p, add_benchmark_spy, {}, [&p] { p.reset(); });
    slot.just_started = true;
  }
  return slot;
}

vek::bench::Size size_of(const benchmark::State& state) {
  return static_cast<vek::bench::Size>(state.range(0));
}

// The server of the state's size, for calls that do not ask for a start of their own.
Server& server_at_size(const benchmark::State& state) {
  SizedServer& sized = sized_server(size_of(state));
  sized.just_started = false;
  return *sized.server;
}

enum class FirstCall {
  AtStart,      // the moment the session of a fresh start is up, the warm-up under way
  AfterWarmUp,  // once the server's warm-up is over
};

// The calls at one size, the first as an agent meets it: one that connects as Vek starts,
// or a moment after the window has opened. A first call at the start comes after a start
// of its own, the server's first or a restart, and after its session's connect committed.
void timed_at_size(benchmark::State& state, const std::string& tool, const std::string& arguments,
                   FirstCall first = FirstCall::AtStart) {
  SizedServer& sized = sized_server(size_of(state));
  Server& s = *sized.server;
  if (first == FirstCall::AtStart && !sized.just_started) restart(s);
  sized.just_started = false;
  if (first == FirstCall::AfterWarmUp) s.warmed.get();
  timed_call(state, tool, arguments, s);
  state.counters["warm_up_ms"] = s.warmed.get();
  state.SetLabel(vek::bench::size_name(size_of(state)));
}

// The slowest get_performance call the agent may meet, its first and those during the start's
// work among them: 20 ms at S, 50 at M, 200 at L (against the run's p99_ms).
void performance_goal(benchmark::State& state) {
  static constexpr double kGoalMs[] = {20, 50, 200};
  state.counters["goal_p99_ms"] = kGoalMs[std::min<size_t>(static_cast<size_t>(state.range(0)), 2)];
}

// Every view over the last year, over the value history of the whole span; the series of
// every day of the whole span would pass the result cap at M.
const char* const kEveryViewOfAYear =
    R"({"range":"1y","include":["returns","metrics","valuation_series","benchmark"]})";

// The heaviest read sent the moment the server listens, while its warm-up still reads:
// it waits for those reads instead of making its own (runs first, on a fresh server).
void BM_SizedPerformanceDuringWarmUp(benchmark::State& state) {
  Server& s = server_at_size(state);
  timed_call(state, "get_performance", kEveryViewOfAYear, s);
  state.counters["warm_up_ms"] = s.warmed.get();
  performance_goal(state);
  state.SetLabel(vek::bench::size_name(size_of(state)));
}
BENCHMARK(BM_SizedPerformanceDuringWarmUp)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// What a cold history cannot go below: SQLite stepping every stored bar's time and close
// once, on one connection, decoding nothing.
void BM_SizedStepEveryBar(benchmark::State& state) {
  SizedServer& sized = sized_server(size_of(state));
  Server& s = *sized.server;
  s.warmed.wait();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((s.db->folder() / "vek.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_stmt* step = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT ts, close FROM prices", -1, &step, nullptr) != SQLITE_OK) std::abort();
  int64_t bytes = 0, rows = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    while (sqlite3_step(step) == SQLITE_ROW) {
      bytes += sqlite3_column_bytes(step, 0) + sqlite3_column_bytes(step, 1);
      ++rows;
    }
    sqlite3_reset(step);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  benchmark::DoNotOptimize(bytes);
  sqlite3_finalize(step);
  sqlite3_close(db);
  state.counters["bars"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
  state.SetLabel(vek::bench::size_name(size_of(state)));
}
BENCHMARK(BM_SizedStepEveryBar)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// What a history of the trailing five years alone would step: each security's bars from a
// week before the day five years before the newest stored one, through the key, time and
// close decoded as the history's read decodes them.
void BM_SizedStepFiveYearsOfBars(benchmark::State& state) {
  SizedServer& sized = sized_server(size_of(state));
  Server& s = *sized.server;
  s.warmed.wait();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((s.db->folder() / "vek.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    std::abort();
  std::vector<std::string> ids;
  std::string newest;
  {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id FROM securities", -1, &q, nullptr) != SQLITE_OK) std::abort();
    while (sqlite3_step(q) == SQLITE_ROW)
      ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    if (sqlite3_prepare_v2(db, "SELECT max(ts) FROM prices", -1, &q, nullptr) != SQLITE_OK) std::abort();
    if (sqlite3_step(q) == SQLITE_ROW) newest = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
  }
  const auto day = vek::core::parse_date(std::string_view(newest).substr(0, 10));
  if (!day) std::abort();
  const auto ymd = *day;
  const auto from_day = std::chrono::sys_days(std::chrono::year_month_day{ymd.year() - std::chrono::years{5},
                                                                          ymd.month(), ymd.day()}) -
                        std::chrono::days{7};
  const std::string from = vek::core::format_date(std::chrono::year_month_day(from_day));
  sqlite3_stmt* step = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT ts, close FROM prices WHERE security_id = ? AND ts >= ?", -1, &step,
                         nullptr) != SQLITE_OK)
    std::abort();
  int64_t rows = 0;
  double sum = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const auto& id : ids) {
      sqlite3_bind_text(step, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_STATIC);
      sqlite3_bind_text(step, 2, from.c_str(), static_cast<int>(from.size()), SQLITE_STATIC);
      while (sqlite3_step(step) == SQLITE_ROW) {
        const auto ts = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(step, 0)),
                                         static_cast<size_t>(sqlite3_column_bytes(step, 0)));
        const auto close = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(step, 1)),
                                            static_cast<size_t>(sqlite3_column_bytes(step, 1)));
        const auto t = vek::core::parse_stored_timestamp(ts);
        const auto c = vek::core::Decimal::parse_stored(close);
        if (t && c) sum += static_cast<double>(t->time_since_epoch().count() & 1);
        ++rows;
      }
      sqlite3_reset(step);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  benchmark::DoNotOptimize(sum);
  sqlite3_finalize(step);
  sqlite3_close(db);
  state.counters["bars"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
  state.SetLabel(vek::bench::size_name(size_of(state)));
}
BENCHMARK(BM_SizedStepFiveYearsOfBars)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// A start after a write elsewhere moved the prices' change count, as a day's new bars do:
// nothing kept stands, and the warm-up reads every bar and the whole ledger again.
void restart_cold(Server& s) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((s.db->folder() / "vek.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db, "UPDATE kept_changes SET prices = prices + 1 WHERE id = 1", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_close(db);
  restart(s);
}

// A light call the moment the server listens after such a start: it reads a page of its
// own and waits for no whole-ledger or whole-bars read the warm-up makes meanwhile.
void light_call_during_cold_warm_up(benchmark::State& state, const std::string& tool,
                                    const std::string& arguments) {
  SizedServer& sized = sized_server(size_of(state));
  sized.just_started = false;
  Server& s = *sized.server;
  timed_call(state, tool, arguments, s, {}, [&] {
    s.warmed.wait();
    restart_cold(s);
  });
  state.counters["warm_up_ms"] = s.warmed.get();
  state.SetLabel(vek::bench::size_name(size_of(state)));
}
void BM_SizedTransactionsPageDuringColdWarmUp(benchmark::State& state) {
  light_call_during_cold_warm_up(state, "list_transactions", "{}");
}
BENCHMARK(BM_SizedTransactionsPageDuringColdWarmUp)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
void BM_SizedNotesPageDuringColdWarmUp(benchmark::State& state) {
  light_call_during_cold_warm_up(state, "list_notes", "{}");
}
BENCHMARK(BM_SizedNotesPageDuringColdWarmUp)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

const char* const kEveryPart = R"({"include":["summary","accounts","tags"],"include_tag_members":true,)"
                               R"("allocation":["security","account","asset_class","sector","region"]})";

void BM_SizedGetPortfolio(benchmark::State& state) { timed_at_size(state, "get_portfolio", kEveryPart); }
BENCHMARK(BM_SizedGetPortfolio)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

// One account's holdings: all of them at once pass the result cap at M and L.
void BM_SizedListHoldings(benchmark::State& state) {
  timed_at_size(state, "list_holdings",
                R"({"account_id":")" + sized_server(size_of(state)).account_aliases.front() + "\"}");
}
BENCHMARK(BM_SizedListHoldings)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

// One account's holdings with their cost-basis entries: the whole ledger's lots.
void BM_SizedListHoldingsWithLots(benchmark::State& state) {
  timed_at_size(state, "list_holdings",
                R"({"include_lots":true,"account_id":")" +
                    sized_server(size_of(state)).account_aliases.front() + "\"}");
}
BENCHMARK(BM_SizedListHoldingsWithLots)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

// Without arguments: the first page and its cursor.
void BM_SizedListHoldingsFirstPage(benchmark::State& state) { timed_at_size(state, "list_holdings", "{}"); }
BENCHMARK(BM_SizedListHoldingsFirstPage)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

void BM_SizedListNotesFirstPage(benchmark::State& state) { timed_at_size(state, "list_notes", "{}"); }
BENCHMARK(BM_SizedListNotesFirstPage)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

void BM_SizedListTransactions(benchmark::State& state) { timed_at_size(state, "list_transactions", "{}"); }
BENCHMARK(BM_SizedListTransactions)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

void BM_SizedListTransactionsFiltered(benchmark::State& state) {
  timed_at_size(state, "list_transactions", R"({"kinds":["dividend"],"start":"2020-01-01","limit":200})");
}
BENCHMARK(BM_SizedListTransactionsFiltered)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

void BM_SizedGetPerformance(benchmark::State& state) {
  timed_at_size(state, "get_performance", kEveryViewOfAYear, FirstCall::AfterWarmUp);
  performance_goal(state);
}
BENCHMARK(BM_SizedGetPerformance)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);
BENCHMARK(BM_SizedGetPerformance)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The calls as the window's refresh leaves them: a quote written before each, so every call
// comes after a commit, with ledger and bars unchanged.
void timed_after_quotes(benchmark::State& state, Server& s, const std::string& arguments) {
  state.counters["warm_up_ms"] = s.warmed.get();
  auto first = vek::data::repo::list_holdings(s.db->repo());
  if (!first || first->empty()) std::abort();
  int n = 0;
  timed_call(state, "get_performance", arguments, s, {}, [&] {
    vek::core::Quote q;
    q.security_id = first->front().security_id;
    q.ts = vek::core::now_utc();
    q.last = vek::core::Decimal(100 + n++ % 7);
    q.source = "bench";
    if (!vek::data::repo::upsert_quote(s.db->repo(), q)) std::abort();
  });
  performance_goal(state);
  state.SetLabel(vek::bench::size_name(size_of(state)));
}

void BM_SizedGetPerformanceAfterAQuote(benchmark::State& state) {
  timed_after_quotes(state, server_at_size(state), kEveryViewOfAYear);
}
BENCHMARK(BM_SizedGetPerformanceAfterAQuote)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_SizedGetPerformanceAfterAQuote)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// One account's every view over the last year, as an agent asks after the window opened, a
// quote written before each call. Its cost basis comes from the derivation the portfolio's
// comes from, read no more for each call.
void BM_SizedGetPerformanceOfAnAccount(benchmark::State& state) {
  const std::string& account = sized_server(size_of(state)).account_aliases.front();
  timed_after_quotes(
      state, server_at_size(state),
      R"({"scope":"account","id":")" + account + R"(",)" + std::string(kEveryViewOfAYear).substr(1));
}
BENCHMARK(BM_SizedGetPerformanceOfAnAccount)
    ->DenseRange(1, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// Each kind of call sent 20 ms into a warm-up of an emptied read cache, as an agent meets
// the server that connects right after the window has opened: the calls that need no bars
// should not wait for them. Each iteration empties the cache and warms it again.
struct DuringWarmUp {
  const char* name;
  std::string (*arguments)(vek::bench::Size);
  const char* tool;
};
const DuringWarmUp kDuringWarmUp[] = {
    {"list_transactions", [](vek::bench::Size) { return std::string("{}"); }, "list_transactions"},
    {"list_holdings", [](vek::bench::Size) { return std::string("{}"); }, "list_holdings"},
    {"list_holdings_lots",
     [](vek::bench::Size size) {
       return R"({"include_lots":true,"account_id":")" + sized_server(size).account_aliases.front() + "\"}";
     },
     "list_holdings"},
    {"list_notes", [](vek::bench::Size) { return std::string("{}"); }, "list_notes"},
    {"get_audit_log", [](vek::bench::Size) { return std::string(R"({"limit":200})"); }, "get_audit_log"},
    {"get_portfolio", [](vek::bench::Size) { return std::string(kEveryPart); }, "get_portfolio"},
    {"get_performance", [](vek::bench::Size) { return std::string(kEveryViewOfAYear); }, "get_performance"},
    {"list_holdings_lots_of_a_ticker",
     [](vek::bench::Size size) {
       return R"({"include_lots":true,"ticker":")" + sized_server(size).held_ticker + "\"}";
     },
     "list_holdings"},
};

void BM_SizedCallDuringWarmUp(benchmark::State& state) {
  Server& s = server_at_size(state);
  s.warmed.get();
  const DuringWarmUp& call = kDuringWarmUp[static_cast<size_t>(state.range(1))];
  const std::string arguments = call.arguments(size_of(state));
  std::vector<double> warm_ms;
  std::thread warming;
  timed_call(state, call.tool, arguments, s, {}, [&] {
    if (warming.joinable()) warming.join();
    s.db->repo().read_cache().clear();
    warming = std::thread([&] {
      const auto t0 = Clock::now();
      vek::agent::tools::warm_read_cache(*s.context, vek::agent::CancelToken{});
      warm_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  if (warming.joinable()) warming.join();
  state.counters["warm_up_ms"] = percentile(warm_ms, 0.5);
  if (std::string_view(call.tool) == "get_performance") performance_goal(state);
  state.SetLabel(std::string(vek::bench::size_name(size_of(state))) + " " + call.name);
}
BENCHMARK(BM_SizedCallDuringWarmUp)
    ->ArgsProduct({{0, 1, 2}, benchmark::CreateDenseRange(0, std::size(kDuringWarmUp) - 1, 1)})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// As the daily refresh leaves it: a new bar of one held security stored, then the window's
// own read of every bar (a longer history than the agent's), before each call. Each of
// the two lists is read again in part, only the stored security's bars, not whole after
// the other's read.
void BM_SizedGetPerformanceAfterTheWindowsBars(benchmark::State& state) {
  Server& s = server_at_size(state);
  s.warmed.get();
  auto& repo = s.db->repo();
  auto securities = vek::data::repo::list_securities(repo);
  auto held = vek::data::repo::list_holdings(repo);
  if (!securities || !held || held->empty()) std::abort();
  std::vector<vek::core::SecurityId> ids;
  for (const auto& security : *securities) ids.push_back(security.id);
  auto newest = vek::data::repo::load_recent_prices(repo, held->front().security_id, 1);
  if (!newest || newest->empty()) std::abort();
  vek::core::PriceBar bar = newest->front();
  // As many as the window's snapshot reads, back to the first transaction.
  const auto first_day = vek::data::repo::earliest_history_date(repo);
  const uint32_t window_bars =
      vek::data::history::history_bar_limit(first_day ? *first_day : std::nullopt, vek::data::local_today());
  const auto series_reads = repo.read_cache().reads().series;
  timed_call(state, "get_performance", kEveryViewOfAYear, s, {}, [&] {
    bar.ts += std::chrono::hours(24);
    bar.close += vek::core::Decimal(1);
    if (!vek::data::repo::store_bars(repo, std::vector{bar})) std::abort();
    if (!repo.read_cache().price_series(repo, ids, window_bars)) std::abort();
  });
  state.counters["series_reads"] = static_cast<double>(repo.read_cache().reads().series - series_reads);
  performance_goal(state);
  state.SetLabel(vek::bench::size_name(size_of(state)));
}
BENCHMARK(BM_SizedGetPerformanceAfterTheWindowsBars)
    ->DenseRange(1, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The resident size of the process now, in MiB.
double rss_mib() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the allocator has handed out and not had back, in MiB: unlike the resident size it
// leaves out what it keeps for reuse.
double heap_in_use_mib() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// A second session that writes `requests` list_transactions requests and reads `reads` of
// the answers: memory before it connects, the most while it is connected (until the server
// closes it, the reads are done, or 120 s), and once it is gone and the process has settled.
void second_client(benchmark::State& state, Server& s, int requests, int reads) {
  using namespace std::chrono_literals;
  for (auto _ : state) {
    // The other session's first page, so the caches it fills count as before.
    if (!s.client->send(R"({"jsonrpc":"2.0","id":)" + std::to_string(s.next_id++) +
                        R"(,"method":"tools/call","params":{"name":"list_transactions","arguments":{}}})") ||
        !s.client->read_line(60s))
      std::abort();
    const double before = rss_mib();
    const double heap_before = heap_in_use_mib();
    const auto t0 = Clock::now();
    auto c = vek::agent::testing::connect_to(s.db->folder() / "agent" / "agent.sock");
    if (!c || !c->send(vek::agent::testing::initialize_line("2025-11-25", "second")) || !c->read_line())
      std::abort();
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int i = 0; i < requests; ++i) {
        const std::string line =
            R"({"jsonrpc":"2.0","id":)" + std::to_string(100 + i) +
            R"(,"method":"tools/call","params":{"name":"list_transactions","arguments":{}}})";
        if (!c->send(line)) break;
        sent.fetch_add(1);
      }
      done = true;
    });
    std::atomic<int> read{0};
    std::thread reader([&] {
      while (read < reads && c->read_line(120s)) read.fetch_add(1);
    });
    double peak = before;
    bool closed_by_server = false;
    while (Clock::now() - t0 < 120s) {
      peak = std::max(peak, rss_mib());
      if (done && sent < requests) {
        closed_by_server = true;
        break;
      }
      if (reads > 0 && read == reads) break;
      std::this_thread::sleep_for(20ms);
    }
    c->shutdown_write();  // wakes a writer still blocked on a full connection
    writer.join();
    reader.join();
    c.reset();
    if (!s.presence->wait_for([](const auto& p) { return p.active == 1; }, 120s)) std::abort();
    // Work the gone session left on the runtime finishes; then the size holds still.
    double after = rss_mib();
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(100ms);
      const double now = rss_mib();
      if (now == after) break;
      after = now;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    state.counters["rss_before_mib"] = before;
    state.counters["rss_peak_mib"] = peak;
    state.counters["rss_after_mib"] = after;
    state.counters["heap_before_mib"] = heap_before;
    state.counters["heap_after_mib"] = heap_in_use_mib();
    state.counters["requests_sent"] = sent.load();
    state.counters["closed_by_server"] = closed_by_server ? 1 : 0;
  }
}

void BM_NeverReadingClient20000ListTransactions(benchmark::State& state) {
  second_client(state, server(), 20'000, 0);
}
BENCHMARK(BM_NeverReadingClient20000ListTransactions)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// The same work for a client that reads: what the allocator keeps after it is not the
// unread answers'.
void BM_ReadingClient600ListTransactions(benchmark::State& state) {
  second_client(state, server(), 600, 600);
}
BENCHMARK(BM_ReadingClient600ListTransactions)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// 1,000 calls at M, in rounds of the five read calls above; one round first, so that what
// the first calls build once (connections, caches) is counted before.
void BM_ThousandCallsMemoryAtM(benchmark::State& state) {
  SizedServer& sized = sized_server(vek::bench::Size::M);
  Server& s = *sized.server;
  const std::vector<std::pair<std::string, std::string>> round = {
      {"get_portfolio", kEveryPart},
      {"list_holdings", R"({"include_lots":true,"account_id":")" + sized.account_aliases.front() + "\"}"},
      {"list_transactions", "{}"},
      {"list_transactions", R"({"kinds":["dividend"],"start":"2020-01-01","limit":200})"},
      {"get_performance", kEveryViewOfAYear},
  };
  auto call = [&](const std::string& tool, const std::string& arguments) {
    const std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(s.next_id++) +
                             R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" +
                             arguments + "}}";
    if (!s.client->send(line)) std::abort();
    auto answer = s.client->read_line(std::chrono::seconds(120));
    if (!answer || answer->find(R"("isError":true)") != std::string::npos) std::abort();
  };
  for (const auto& [tool, arguments] : round) call(tool, arguments);
  const double before = rss_mib();
  double after = before;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i)
      for (const auto& [tool, arguments] : round) call(tool, arguments);
    after = rss_mib();
  }
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_after_MiB"] = after;
  state.counters["growth_pct"] = (after - before) / before * 100.0;
}
BENCHMARK(BM_ThousandCallsMemoryAtM)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace tools_bench_detail
}  // namespace
