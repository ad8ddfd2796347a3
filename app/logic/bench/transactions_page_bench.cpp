// One keystroke in the transactions page's search as the page takes it: the query rebuilt
// from every input with a tag word matched over the tags of 500 securities, and the rules
// that follow (unfiltered flag, load scheduling on a scheduler that keeps nothing).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/state/app_state.h"
#include "app/logic/views/transactions/page_state.h"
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

}  // namespace
