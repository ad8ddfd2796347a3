// The pickers' work per keystroke: the security picker on the L portfolio's symbol index
// (the local search with its limit of 30, the rows merged and the list rebuilt), and the tag
// picker over 1,000 tags (rows matched and the list rebuilt), each keystroke timed on its own
// for p50 and p99.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/logic/pages/tags/member_picker/results.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "bench/support/portfolio.h"
#include "data/search/index.h"
#include "data/search/seed.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace member_picker = vek::app::member_picker;
namespace tags = vek::app::tags;

// Times every simulated keystroke separately and reports percentiles beside the library's own
// mean. Each benchmark prepares a base state once; an iteration copies it, sets the next query
// prefix, builds the list and records the elapsed microseconds. The samples are sorted after the
// loop and published as counters, and nothing is published when there are none. The security
// picker searches an index on disk that `IndexWorld` opens and later removes, while the tag picker
// works from memory alone.
void pickers_percentiles(benchmark::State& st, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  st.counters["p50_us"] = us[us.size() / 2];
  // The integer division rounds down: 200 samples give index 198, the second largest, and up to
  // 100 samples give the largest one.
  st.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// "gro" gives "g", "gr" and "gro". The cuts are by byte, and an empty text gives no prefixes, so
// callers, which take a remainder by the number of keys, must pass a non-empty one.
std::vector<std::string> prefixes(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 1; i <= text.size(); ++i) out.emplace_back(text.substr(0, i));
  return out;
}

struct IndexWorld {
  IndexWorld() : p(vek::bench::generate(vek::bench::Size::L)) {
    // The process id keeps two runs at the same time from sharing, and then deleting, one
    // directory.
    dir = std::filesystem::temp_directory_path() / ("vek-pickers-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto opened = vek::data::search::Index::open(dir);
    // A failed open leaves `index` null and `memberships` unset; the benchmark tests `index`
    // before it uses either.
    if (!opened.ok()) return;
    index = opened.value().index;
    vek::data::search::seed_symbol_index({p.securities, p.accounts, {}}, *index);
    // A quarter of the securities already carry the tag.
    auto map = std::make_shared<
        std::unordered_map<vek::core::SecurityId, std::shared_ptr<const std::vector<vek::core::TagId>>>>();
    const auto in_tag = std::make_shared<const std::vector<vek::core::TagId>>(1, vek::core::TagId("bench"));
    // Securities 0, 4, 8 and so on all point at the same one-element tag list.
    for (size_t i = 0; i < p.securities.size(); i += 4) (*map)[p.securities[i].id] = in_tag;
    memberships = map;
  }
  // The index is released before its directory is deleted, and the error code overload keeps a
  // failed removal from throwing out of a destructor.
  ~IndexWorld() {
    index.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  vek::bench::Portfolio p;
  std::filesystem::path dir;
  std::shared_ptr<vek::data::search::Index> index;
  vek::app::state::SymbolTagMap memberships;
};

void BM_SecurityPickerPerKey(benchmark::State& st) {
  // The library may call this function several times while it settles the iteration count; a
  // static world is generated and seeded just once.
  static const IndexWorld w;
  if (!w.index) {
    st.SkipWithError("the index could not be opened");
    return;
  }
  // Typing the first security's name, one prefix a keystroke.
  const auto keys = prefixes(w.p.securities.front().name.substr(0, 8));
  member_picker::ResultsState base;
  base.target = vek::app::state::SecurityPickerTarget{{{"bench", "Bench"}}};
  base.memberships = w.memberships;
  base.remote = {{"RMT1", "Remote one", "NMS", "EQUITY"}, {"RMT2", "Remote two", "NYQ", "EQUITY"}};
  std::vector<double> us;
  size_t k = 0;
  for (auto _ : st) {
    const auto start = Clock::now();
    // The copy lies inside the timed span, so each sample includes it. It also drops the query and
    // the local hits of the previous key.
    member_picker::ResultsState state = base;
    state.query = keys[k++ % keys.size()];
    state.local = w.index->search(state.query, member_picker::kLocalHits);
    const member_picker::PickerList list = member_picker::search_results(state);
    benchmark::DoNotOptimize(list);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  pickers_percentiles(st, us);
}
BENCHMARK(BM_SecurityPickerPerKey);

void BM_TagPickerPerKeyOver1000Tags(benchmark::State& st) {
  tags::TagPickerListState base;
  base.target = vek::app::state::SecurityTarget{"XAAA", "XAAA", "Bench"};
  const std::vector<std::string> words{"Growth",   "Value", "Tech",  "Energy",
                                       "Dividend", "Semis", "Cloud", "Retail"};
  auto ids = std::make_shared<std::vector<vek::core::TagId>>();
  for (int i = 0; i < 1000; ++i) {
    vek::core::Tag t;
    t.id = vek::core::TagId("tag-" + std::to_string(i));
    t.name = words[static_cast<size_t>(i) % words.size()] + " " + std::to_string(i);
    // Tags 0, 10, 20 and so on, 100 in all, are already on the security. The id is copied here
    // because `t` is moved from on the next line.
    if (i % 10 == 0) ids->push_back(t.id);
    base.tags.push_back(std::move(t));
  }
  auto map = std::make_shared<
      std::unordered_map<vek::core::SecurityId, std::shared_ptr<const std::vector<vek::core::TagId>>>>();
  (*map)[vek::core::SecurityId("XAAA")] = ids;
  base.memberships = map;
  // Nine prefixes. Ignoring case, just two names begin with the full text, "Growth 120" and
  // "Growth 128", since "Growth" goes to the multiples of eight.
  const auto keys = prefixes("growth 12");
  std::vector<double> us;
  size_t k = 0;
  for (auto _ : st) {
    const auto start = Clock::now();
    tags::TagPickerListState state = base;
    state.query = keys[k++ % keys.size()];
    const tags::TagPickerList list = tags::tag_picker_list(state);
    benchmark::DoNotOptimize(list);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  pickers_percentiles(st, us);
}
BENCHMARK(BM_TagPickerPerKeyOver1000Tags);

}  // namespace
