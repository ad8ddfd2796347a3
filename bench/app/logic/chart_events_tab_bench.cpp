// The chart inspector's Events tab over the L portfolio's notes with Show all on: the rows of
// a two-subject pane computed (matches, order) with their via captions.

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/chart/inspector/pane_note_list.h"
#include "bench/support/portfolio.h"

namespace {

namespace ins = vek::app::inspector;
using K = vek::core::PaneSubject::Kind;

// Computes the inspector's note rows for two subjects and asks for a caption on each row, using
// data prepared once from the L portfolio. The static inputs hold the notes, the tags, the tag
// lists per security and the subjects; the timed loop only reads them, so each pass does the same
// work.
struct Inputs {
  std::vector<vek::core::UserEvent> notes;
  std::vector<vek::core::Tag> tags;
  vek::app::state::SymbolTagMap symbol_tags;
  std::vector<vek::core::PaneSubject> subjects;
};

const Inputs& large() {
  static const Inputs in = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    Inputs out;
    out.notes = p.notes;
    out.tags = p.tags;
    std::unordered_map<vek::core::SecurityId, std::vector<vek::core::TagId>> by;
    for (const auto& m : p.tag_members) by[m.security].push_back(m.tag);
    // Each list sits behind a shared pointer to const, so copies of the map can share the lists.
    std::unordered_map<vek::core::SecurityId, std::shared_ptr<const std::vector<vek::core::TagId>>> map;
    for (auto& [id, tags] : by) map.emplace(id, std::make_shared<const std::vector<vek::core::TagId>>(tags));
    out.symbol_tags = std::make_shared<const decltype(map)>(std::move(map));
    // Subjects come from the first two holdings, so the pane shows securities the portfolio
    // actually holds; fewer holdings give fewer subjects.
    for (const auto& h : p.holdings) {
      if (out.subjects.size() == 2) break;
      out.subjects.push_back({K::Ticker, h.security_id.str()});
    }
    return out;
  }();
  return in;
}

void BM_PaneNoteRowsShowAllL(benchmark::State& state) {
  const Inputs& in = large();
  for (auto _ : state) {
    auto rows = ins::pane_note_rows(in.notes, in.subjects, in.symbol_tags, true);
    size_t captions = 0;
    // Rows without a caption add nothing. The sum is kept so that the caption work cannot be
    // dropped as unused.
    for (const auto& r : rows) captions += ins::via_label(r, in.tags) ? 1 : 0;
    benchmark::DoNotOptimize(captions);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["notes"] = static_cast<double>(in.notes.size());
}
BENCHMARK(BM_PaneNoteRowsShowAllL)->Unit(benchmark::kMillisecond);

}  // namespace
