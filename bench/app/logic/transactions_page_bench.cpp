// One keystroke in the transactions page's search as the page takes it: the query rebuilt
// from every input with a tag word matched over the tags of 500 securities, and the rules
// that follow (unfiltered flag, load scheduling on a scheduler that keeps nothing). And a
// Kind filter changed on the M portfolio until its first page is in the page's signals:
// the query, the page job (page query, totals over every match, rows) run at once in place
// of the 120 ms debounce, the mailbox drain and the page's rows and summary.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/page_state.h"
#include "app/logic/services/jobs/transactions_jobs.h"
#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/state/app_state.h"
#include "bench/support/store.h"
#include "reactive/reactive.h"

namespace {

namespace tx = vek::app::transactions;

class DropScheduler final : public vek::app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

void BM_TransactionsSearchKeystroke(benchmark::State& state) {
  auto scope = vek::reactive::Scope::root().child();
  auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  auto symbols = std::make_shared<
      std::unordered_map<vek::core::SecurityId, std::shared_ptr<const std::vector<vek::core::TagId>>>>();
  auto looks = std::make_shared<std::unordered_map<vek::core::TagId, vek::app::state::TagLook>>();
  for (int t = 0; t < 100; ++t)
    (*looks)[vek::core::TagId("tag-" + std::to_string(t))] = {"Theme " + std::to_string(t), {}};
  for (int i = 0; i < 500; ++i) {
    auto ids = std::make_shared<std::vector<vek::core::TagId>>();
    for (int t = i % 7; t < 100; t += 17) ids->emplace_back("tag-" + std::to_string(t));
    (*symbols)[vek::core::SecurityId("SEC" + std::to_string(i))] = ids;
  }
  s.subject.symbol_tags.set(symbols);
  s.subject.tag_colors.set(looks);
  const tx::TransactionsPageState page = scope.run([&] {
    auto p = tx::make_page_state(s);
    tx::install_page_rules(p, s, std::make_shared<DropScheduler>());
    return p;
  });
  const std::string texts[] = {"#theme1 apple", "#theme12 apple"};
  size_t i = 0;
  for (auto _ : state) {
    page.search_text.set(texts[i++ % 2]);
    benchmark::DoNotOptimize(page.debounce_generation.get_untracked());
  }
  scope.dispose();
}
BENCHMARK(BM_TransactionsSearchKeystroke)->Unit(benchmark::kMicrosecond);

vek::bench::TempDatabase& seeded_m() {
  static std::unique_ptr<vek::bench::TempDatabase> d = [] {
    auto out = std::move(vek::bench::TempDatabase::seeded(vek::bench::Size::M)).value();
    return out;
  }();
  return *d;
}

void BM_TransactionsFilterToFirstPage(benchmark::State& state) {
  auto scope = vek::reactive::Scope::root().child();
  auto s = scope.run([] { return vek::app::state::AppState::create_empty(); });
  s.nav.current_view.set(vek::app::state::View::Transactions);
  vek::app::window::DrainContext drain;
  drain.app = s;
  vek::app::jobs::JobEnv env;
  env.repo =
      std::shared_ptr<vek::data::SqliteRepository>(&seeded_m().repo(), [](vek::data::SqliteRepository*) {});
  env.mailbox = drain.mailbox;
  // The job runs where the runtime would run it, at once.
  s.shared->callbacks.jobs.transactions.load_transactions_page = std::make_shared<const std::function<void(
      const vek::data::repo::TransactionQuery&, std::shared_ptr<std::atomic<uint64_t>>, uint64_t)>>(
      [env](const vek::data::repo::TransactionQuery& q, std::shared_ptr<std::atomic<uint64_t>> latest,
            uint64_t g) {
        vek::app::jobs::transactions_page_job(env, q, g, vek::core::Currency::USD, latest);
      });
  const tx::TransactionsPageState page = scope.run([&] {
    auto p = tx::make_page_state(s);
    tx::install_page_rules(p, s, std::make_shared<DropScheduler>());
    return p;
  });
  const std::vector<std::string> codes[] = {{"div"}, {"buy", "sell"}};
  size_t i = 0;
  uint64_t rows = 0;
  for (auto _ : state) {
    tx::set_kind_codes(page, codes[i++ % 2]);
    scope.run([&] {
      tx::load_page(page, s.loaded, *s.shared);
      vek::app::window::drain_ui_mailbox(drain);
    });
    rows = page.rows.get_untracked()->size();
    benchmark::DoNotOptimize(page.summary.get_untracked().count);
  }
  state.counters["rows"] = static_cast<double>(rows);
  scope.dispose();
}
BENCHMARK(BM_TransactionsFilterToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
