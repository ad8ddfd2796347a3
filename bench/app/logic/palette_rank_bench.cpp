// The palette's work per keystroke on the L portfolio: the security step over 500
// securities with 10 search hits, the note step over 2,000 notes, the context capture, and
// the ranking of the L catalog (100 tags, 2,000 notes) fresh and narrowed, each keystroke
// timed on its own for p50 and p99.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/pages/palette/context.h"
#include "app/logic/pages/palette/rank.h"
#include "app/logic/pages/palette/steps.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/app_state.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace palette = vek::app::palette;
using Clock = std::chrono::steady_clock;

// Supplies the fixed data that the benchmarks below share, so that what they time is a single
// palette call and not the making of its input. world() hands it out as const, and each benchmark
// does its own setup from it before the timed loop starts. The two step benchmarks and the context
// capture rely on the library's timing, while rank_typing also reads the clock around each key and
// passes its samples to percentiles().
struct RankBenchWorld {
  RankBenchWorld() : p(vek::bench::generate(vek::bench::Size::L)) {
    // Taken before the loop because p.notes grows inside it; the modulo must keep to the generated
    // notes, and there must be at least one. With 1,000 of them, i runs from 0 to 999 and the new
    // ids end in 1 to 1000.
    const size_t generated = p.notes.size();
    for (size_t i = 0; p.notes.size() < 2000; ++i) {
      vek::core::UserEvent copy = p.notes[i % generated];
      copy.id = vek::core::UserEventId("ue-bench-extra-" + std::to_string(i + 1));
      p.notes.push_back(std::move(copy));
    }
    // The first pass keeps ids and tickers as they are; later passes append i to both, but not to
    // the name. With 200 generated securities, row 200 is the first one again with "200" appended.
    for (size_t i = 0; securities.size() < 500; ++i) {
      const auto& s = p.securities[i % p.securities.size()];
      const std::string suffix = i < p.securities.size() ? "" : std::to_string(i);
      securities.push_back({s.id.str() + suffix, s.ticker.value_or(s.id.str()) + suffix, s.name});
    }
    for (int i = 0; i < 10; ++i) hits.push_back({"HIT" + std::to_string(i), "Remote hit", {}, {}, {}});
    for (const auto& v : p.saved_views) views.push_back({v.id, v.scope, v.name});
    overview = *vek::app::catalog::default_items("overview.metrics");
    performance = *vek::app::catalog::default_items("performance.metrics");
    modules = *vek::app::catalog::default_items("security.modules");
    tag_modules = *vek::app::catalog::default_items("tag_detail.modules");
  }
  palette::RankInput input(std::string_view query) const {
    palette::CatalogInput in;
    in.saved_views = views;
    in.tags = p.tags;
    in.notes = p.notes;
    in.overview_metrics = overview;
    in.performance_metrics = performance;
    in.security_modules = modules;
    in.tag_detail_modules = tag_modules;
    // Ranking gets the generated securities, not the 500-row list made for the security step.
    return palette::RankInput{query, context, in, p.securities, {}, {}, hits, false};
  }
  vek::bench::Portfolio p;
  std::vector<palette::StepSecurity> securities;
  std::vector<palette::SymbolRow> hits;
  std::vector<palette::CatalogSavedView> views;
  std::vector<vek::data::config::MetricPref> overview, performance, modules, tag_modules;
  palette::PaletteContext context;
};

const RankBenchWorld& world() {
  // Built on the first call and kept, so repeated runs of a benchmark reuse it.
  static const RankBenchWorld w;
  return w;
}

// The keystrokes of typing "apple inc", one prefix each.
std::vector<std::string> keystrokes(std::string_view text) {
  std::vector<std::string> out;
  // Starts at 1, so the empty query is left out: "apple" gives a, ap, app, appl, apple. Cuts by
  // byte, which suits ASCII text only.
  for (size_t i = 1; i <= text.size(); ++i) out.emplace_back(text.substr(0, i));
  return out;
}

void percentiles(benchmark::State& st, std::vector<double>& us) {
  // With no samples, size() - 1 would wrap and the reads below would go past the end.
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  st.counters["p50_us"] = us[us.size() / 2];
  // For 13 samples the index is 1287 / 100 = 12, the slowest one; for 200 it is 198.
  st.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_PaletteStepSecurityPerKey(benchmark::State& st) {
  const RankBenchWorld& w = world();
  palette::StepContext ctx;
  ctx.securities = w.securities;
  ctx.search_hits = w.hits;
  const palette::PaletteStep step{palette::StepKind{palette::StepKind::PickSecurity{true}}, "", {}, "", ""};
  const auto keys = keystrokes("apple");
  // Carries on across iterations, so the reported time is an average over the prefixes.
  size_t k = 0;
  for (auto _ : st) {
    auto r = palette::step_entries(step, keys[k++ % keys.size()], ctx);
    benchmark::DoNotOptimize(r.rows.data());
  }
}
BENCHMARK(BM_PaletteStepSecurityPerKey)->Unit(benchmark::kMicrosecond);

void BM_PaletteStepNotePerKey(benchmark::State& st) {
  const RankBenchWorld& w = world();
  palette::StepContext ctx;
  ctx.notes = w.p.notes;
  const palette::PaletteStep step{palette::StepKind{palette::StepKind::PickNote{}}, "", {}, "", ""};
  const auto keys = keystrokes("earnings");
  size_t k = 0;
  for (auto _ : st) {
    auto r = palette::step_entries(step, keys[k++ % keys.size()], ctx);
    benchmark::DoNotOptimize(r.rows.data());
  }
  st.counters["notes"] = static_cast<double>(w.p.notes.size());
}
BENCHMARK(BM_PaletteStepNotePerKey)->Unit(benchmark::kMicrosecond);

void BM_PaletteCaptureL(benchmark::State& st) {
  const RankBenchWorld& w = world();
  auto scope = vek::reactive::Scope::root().child();
  vek::app::state::AppState s;
  // Created inside the scope so that dispose() at the end releases the state's signals, which the
  // loop still reads.
  scope.run([&] { s = vek::app::state::AppState::create_empty(); });
  std::vector<vek::app::state::HoldingRow> rows;
  for (const auto& h : w.p.holdings) {
    vek::app::state::HoldingRow r;
    r.account_id = h.account_id.str();
    r.security_id = h.security_id.str();
    r.ticker = h.security_id.str();
    rows.push_back(std::move(r));
  }
  s.portfolio.holding_rows.set(rows);
  s.portfolio.securities.set(w.p.securities);
  s.subject.tags.set(w.p.tags);
  s.subject.notes.set(w.p.notes);
  s.nav.current_view.set(vek::app::state::View::Holdings);
  // back() needs at least one row; without any, nothing is selected.
  if (!rows.empty())
    s.holdings.selected_row.set(
        vek::app::state::HoldingRowKey{rows.back().account_id, rows.back().security_id});
  for (auto _ : st) {
    auto c = palette::capture_context(s);
    benchmark::DoNotOptimize(&c);
  }
  st.counters["rows"] = static_cast<double>(rows.size());
  scope.dispose();
}
BENCHMARK(BM_PaletteCaptureL)->Unit(benchmark::kMicrosecond);

void rank_typing(benchmark::State& st, bool narrowed) {
  const RankBenchWorld& w = world();
  const auto keys = keystrokes("holdings view");
  std::vector<double> us;
  for (auto _ : st) {
    // A new cache for each typing of the phrase, so the first key starts from an empty one in both
    // modes.
    palette::RankCache cache;
    for (const std::string& key : keys) {
      // Reset before the clock is read, which keeps it out of the percentiles, though the
      // library's own time includes it.
      if (!narrowed) cache = palette::RankCache{};
      const auto t0 = Clock::now();
      // Building the input falls inside the measured span along with the ranking.
      auto r = palette::rank(w.input(key), cache);
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      benchmark::DoNotOptimize(r.rows.data());
    }
  }
  // The library's time covers all 13 keys of an iteration; these counters are per key.
  percentiles(st, us);
  st.counters["keys"] = static_cast<double>(keys.size());
}

void BM_PaletteRankFreshPerKeyL(benchmark::State& st) { rank_typing(st, false); }
void BM_PaletteRankNarrowedPerKeyL(benchmark::State& st) { rank_typing(st, true); }
BENCHMARK(BM_PaletteRankFreshPerKeyL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaletteRankNarrowedPerKeyL)->Unit(benchmark::kMillisecond);

}  // namespace
