// The note list on the L portfolio's 2,000 notes: one keystroke in its search field (the
// visible notes filtered and sorted, the date headings, the keyed comparison of the rows the
// list shows), each keystroke timed on its own for p50 and p99; and the texts of every row
// the first build resolves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/logic/pages/notes/list/note_list_model.h"
#include "app/logic/pages/notes/list/note_row_texts.h"
#include "app/logic/window/display/account_labels.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace notes = vek::app::notes;
namespace core = vek::core;

void list_percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

struct ListBed {
  ListBed() {
    vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    all = std::move(p.notes);
    tags = std::move(p.tags);
    for (const auto& a : p.accounts)
      accounts.emplace_back(a.id.str(), vek::app::window::account_display_name(a));
    // Spread the updates over four months so the headings vary as in a used vault.
    for (size_t i = 0; i < all.size(); ++i)
      all[i].updated_at -= std::chrono::hours{static_cast<int64_t>((i * 37) % (24 * 120))};
    for (const std::string word : {"note 1", ""})
      for (size_t i = 1; i <= word.size(); ++i) keys.push_back(word.substr(0, i));
    keys.emplace_back();
  }
  std::vector<core::UserEvent> all;
  std::vector<core::Tag> tags;
  std::vector<notes::IdName> accounts;
  std::vector<std::string> keys;
};

const ListBed& bed() {
  static const ListBed b;
  return b;
}

// What the keyed list does with a new rows list: which keys it has not built yet.
size_t new_keys(const std::vector<notes::NoteListItem>& rows, std::unordered_set<std::string>& built) {
  size_t fresh = 0;
  for (const auto& row : rows) fresh += built.insert(notes::list_row_key(row)).second ? 1 : 0;
  return fresh;
}

void BM_NoteListKeystroke(benchmark::State& state) {
  const ListBed& b = bed();
  const core::Date today = core::utc_date(b.all.empty() ? core::Instant{} : b.all.front().updated_at);
  auto scope = vek::reactive::Scope::root().child();
  scope.run([&] {
    auto notes_signal = vek::reactive::create_signal(b.all);
    auto query = vek::reactive::create_signal(std::string());
    auto filters = vek::reactive::create_signal(std::vector<core::NoteLinkTarget>());
    const notes::NoteListModel m =
        notes::note_list_model(notes_signal, query, filters, [today] { return today; });
    std::unordered_set<std::string> built;
    new_keys(m.rows.get_untracked(), built);
    std::vector<double> us;
    size_t k = 0;
    for (auto _ : state) {
      const auto t0 = Clock::now();
      query.set(b.keys[k++ % b.keys.size()]);
      benchmark::DoNotOptimize(new_keys(m.rows.get_untracked(), built));
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    list_percentiles(state, us);
  });
  scope.dispose();
}
BENCHMARK(BM_NoteListKeystroke)->Unit(benchmark::kMicrosecond);

void BM_NoteListFirstRows(benchmark::State& state) {
  const ListBed& b = bed();
  const auto visible = notes::visible_notes(b.all, {}, "");
  for (auto _ : state) {
    size_t chars = 0;
    for (const auto& n : visible)
      chars += notes::note_row_texts(n, b.tags, b.accounts, std::nullopt).title.size();
    benchmark::DoNotOptimize(chars);
  }
  state.counters["rows"] = static_cast<double>(visible.size());
}
BENCHMARK(BM_NoteListFirstRows)->Unit(benchmark::kMillisecond);

}  // namespace
