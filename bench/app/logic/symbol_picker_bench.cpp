// The global search's list on the seeded L portfolio (500 securities) with 25 index hits and
// 10 remote hits: one build of the entries, and the rebuild a keystroke makes (the entries
// and the grouped lines) over a typed query, each against a 16 ms frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/logic/pages/symbol_picker/entries.h"
#include "app/logic/pages/symbol_picker/result_list.h"
#include "bench/support/portfolio.h"

namespace {

namespace sp = vek::app::symbol_picker;

sp::PickerInputs sp_inputs(std::string query) {
  static const vek::bench::Portfolio portfolio = vek::bench::generate(vek::bench::Size::L);
  sp::PickerInputs in;
  in.query = std::move(query);
  in.held = sp::held_rows(portfolio.securities);
  for (size_t i = 0; i < sp::kIndexHits && i < portfolio.securities.size(); ++i) {
    const vek::core::Security& sec = portfolio.securities[i * 7 % portfolio.securities.size()];
    vek::core::SearchHit hit;
    hit.target = sec.id;
    hit.ticker = sec.ticker.value_or(sec.id.str());
    hit.name = sec.name;
    hit.kind = i % 3 == 0 ? vek::core::HitKind::ChartOnly : vek::core::HitKind::Held;
    hit.rank = vek::core::hit_rank(hit.kind);
    in.local_entries.push_back(std::move(hit));
  }
  const char* exchanges[] = {"NMS", "NYQ", "LSE", "TOR", ""};
  for (int i = 0; i < 10; ++i)
    in.remote_hits.push_back({"R" + std::to_string(i), "Remote Holding " + std::to_string(i),
                              exchanges[i % 5], i % 2 ? "ETF" : "EQUITY"});
  in.favorites = {in.held.at(3).ticker, in.held.at(40).ticker};
  return in;
}

void BM_SymbolPickerBuildEntries(benchmark::State& state) {
  const sp::PickerInputs in = sp_inputs(state.range(0) == 0 ? "" : "a");
  for (auto _ : state) benchmark::DoNotOptimize(sp::build_entries(in));
}
BENCHMARK(BM_SymbolPickerBuildEntries)->Arg(0)->Arg(1);

// Typing "alpha" one letter at a time: each keystroke rebuilds the entries and the lines.
void BM_SymbolPickerKeystrokeRebuild(benchmark::State& state) {
  std::vector<sp::PickerInputs> typed;
  const std::string word = "alpha";
  for (size_t n = 1; n <= word.size(); ++n) typed.push_back(sp_inputs(word.substr(0, n)));
  size_t i = 0;
  for (auto _ : state) {
    const sp::PickerInputs& in = typed[i++ % typed.size()];
    const std::vector<sp::SearchEntry> entries = sp::build_entries(in);
    benchmark::DoNotOptimize(sp::list_lines(entries, in.favorites, in.selected));
  }
}
BENCHMARK(BM_SymbolPickerKeystrokeRebuild);

}  // namespace
