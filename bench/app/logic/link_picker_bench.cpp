// The link picker's work per keystroke on the L portfolio's holdings rows and 100 tags: the
// candidate lists built and matched for one query, and the whole step a keystroke runs on
// the window's thread (the highlight reset, the search effect without a remote service, the
// results recomputed and compared with the shown list). Each keystroke is timed on its own
// for p50 and p99.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/pages/notes/link_picker.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace notes = vek::app::notes;
namespace st = vek::app::state;
namespace core = vek::core;

// Times the note link picker at two depths on one shared bed of holdings rows, tags and query
// strings. One benchmark calls the candidate function directly with its inputs as arguments; the
// other builds the picker on signals inside a reactive scope and sets its query signal. Both step
// through the same key list in a cycle and collect one microsecond sample per key, which a shared
// helper sorts in place and turns into counters, setting none when there are no samples. The bed
// is built on first use, before the loops start, so its cost stays out of the samples.
void link_percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  // With 200 samples this reads index 200 * 99 / 100 = 198, the second largest, while p50 reads
  // index 100.
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

struct LinkBed {
  LinkBed() {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    vek::app::window::AccountsById accounts;
    // The three maps hold pointers into p, so p has to stay alive and unmoved until
    // value_portfolio has returned.
    for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
    vek::app::window::SecuritiesById securities;
    for (const auto& s : p.securities) securities[s.id.str()] = &s;
    vek::app::services::snapshot::QuotesById quotes;
    for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
    auto valued = vek::app::services::snapshot::value_portfolio(accounts, p.holdings, securities, quotes,
                                                                p.fx_rates(), core::Currency::USD);
    rows = vek::app::window::holding_rows(valued.positions);
    for (int i = 0; i < 100; ++i) {
      core::Tag t;
      t.id = core::TagId("tag-" + std::to_string(i));
      // Multiples of 3 from 0 to 99 make 34 growth tags and 66 income tags.
      t.name = "Theme " + std::to_string(i) + (i % 3 == 0 ? " growth" : " income");
      tags.push_back(std::move(t));
    }
    remote = {{"RMT1", "Remote one", "NMS", "EQUITY"}, {"RMT2", "Remote two", "NYQ", "EQUITY"}};
    // A name typed one letter a keystroke, then cleared.
    const std::string typed =
        rows.empty() ? std::string("micro") : rows.front().name.value_or("micro").substr(0, 8);
    // A name of eight or more bytes gives nine keys, the prefixes of 1 to 8 bytes and the empty
    // one; the fallback "micro" gives six. The list has at least the empty key, so the benchmarks
    // can take k modulo its size.
    for (size_t i = 1; i <= typed.size(); ++i) keys.push_back(typed.substr(0, i));
    keys.emplace_back();
  }
  st::HoldingRows rows;
  std::vector<core::Tag> tags;
  std::vector<st::RemoteQuote> remote;
  std::vector<std::string> keys;
};

const LinkBed& link_bed() {
  static const LinkBed bed;
  return bed;
}

void BM_LinkCandidatesPerKey(benchmark::State& state) {
  const LinkBed& b = link_bed();
  const std::vector<core::NoteLinkTarget> links{core::NoteLinkTarget::portfolio()};
  std::vector<double> us;
  size_t k = 0;
  size_t found = 0;
  for (auto _ : state) {
    const std::string& query = b.keys[k++ % b.keys.size()];
    const auto start = Clock::now();
    auto list = notes::link_candidates(query, b.tags, b.rows, {}, b.remote, links);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    found += list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(b.rows.size());
  state.counters["candidates"] = us.empty() ? 0 : static_cast<double>(found) / static_cast<double>(us.size());
  link_percentiles(state, us);
}
BENCHMARK(BM_LinkCandidatesPerKey)->Unit(benchmark::kMicrosecond);

void BM_LinkResultsMemoPerKey(benchmark::State& state) {
  const LinkBed& b = link_bed();
  auto scope = vek::reactive::Scope::root().child();
  notes::LinkPicker picker;
  scope.run([&] {
    notes::LinkPickerInputs in;
    in.tags = vek::reactive::create_signal(b.tags);
    in.holding_rows = vek::reactive::create_signal(b.rows);
    in.links = vek::reactive::create_signal(std::vector<core::NoteLinkTarget>());
    picker = notes::make_link_picker(in);
  });
  std::vector<double> us;
  size_t k = 0;
  for (auto _ : state) {
    const std::string& query = b.keys[k++ % b.keys.size()];
    const auto start = Clock::now();
    // Just this call sits between the two clock reads, so a sample holds the work that set runs
    // before it returns.
    picker.search.query.set(query);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  scope.dispose();
  state.counters["rows"] = static_cast<double>(b.rows.size());
  link_percentiles(state, us);
}
BENCHMARK(BM_LinkResultsMemoPerKey)->Unit(benchmark::kMicrosecond);

}  // namespace
