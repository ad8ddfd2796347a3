// The tag state's work on the seeded L portfolio (500 securities, 20 accounts, 100 tags):
// a tag edit applied in memory (a toggle and a rename), and a 50-member tag's rows merged
// from every position and summed, as each tag card and the tag page do per build.

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/tags/detail/page_model.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/member_rows.h"
#include "bench/support/portfolio.h"
#include "core/money.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;
namespace tags = vek::app::tags;

struct TagBed {
  vek::app::services::TagMemory memory;
  std::vector<state::PositionRow> positions;
  state::TagMemberMap fifty;  // one tag of 50 members
  tags::QuoteRows quotes;
};

const TagBed& tag_bed() {
  static const TagBed b = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    TagBed out;
    std::unordered_map<core::SecurityId, std::vector<core::TagId>> by_security;
    std::unordered_map<core::TagId, std::vector<core::SecurityId>> by_tag;
    for (const auto& m : p.tag_members) {
      by_security[m.security].push_back(m.tag);
      by_tag[m.tag].push_back(m.security);
    }
    std::remove_const_t<state::SymbolTagMap::element_type> symbols;
    for (auto& [s, ids] : by_security)
      symbols.emplace(s, std::make_shared<const std::vector<core::TagId>>(ids));
    std::remove_const_t<state::TagMemberMap::element_type> members;
    for (auto& [t, ids] : by_tag)
      members.emplace(t, std::make_shared<const std::vector<core::SecurityId>>(ids));
    out.memory.tags = vek::app::window::sorted_tags(p.tags);
    out.memory.symbol_tags = std::make_shared<const decltype(symbols)>(std::move(symbols));
    out.memory.tag_members = std::make_shared<const decltype(members)>(std::move(members));
    out.memory.colors = vek::app::window::resolved_tag_colors(out.memory.tags);

    for (const core::Holding& h : p.holdings) {
      state::PositionRow r;
      r.security_id = r.symbol = h.security_id.str();
      r.name = h.security_id.str() + " Corp";
      r.quantity_text = h.quantity.to_string();
      r.value_text = core::Money{h.cost_basis.amount, core::Currency::USD}.fmt();
      r.value = h.cost_basis.amount;
      r.weight_text = "0.4%";
      r.day_change_text = "+$12.34";
      r.day_change = core::dec("12.34");
      r.price_text = "$101.25";
      r.day_change_non_negative = true;
      r.day_change_pct = core::dec("0.52");
      out.positions.push_back(std::move(r));
    }
    std::vector<core::SecurityId> chosen;
    for (size_t i = 0; i < p.securities.size() && chosen.size() < 50; i += 3)
      chosen.push_back(p.securities[i].id);
    for (const auto& s : p.securities) {
      state::QuoteRow q{s.id.str(), s.id.str(), s.id.str(), "$10.00",
                        "+$0.10",   "+1.00%",   true,       core::dec("0.01")};
      out.quotes.emplace(s.id.str(), std::move(q));
    }
    std::remove_const_t<state::TagMemberMap::element_type> one;
    one.emplace(core::TagId("fifty"),
                std::make_shared<const std::vector<core::SecurityId>>(std::move(chosen)));
    out.fifty = std::make_shared<const decltype(one)>(std::move(one));
    return out;
  }();
  return b;
}

const core::Instant kNow = core::Instant(std::chrono::seconds(1'760'000'000));

void BM_ApplyTagEditToggle(benchmark::State& state) {
  const TagBed& b = tag_bed();
  const state::TagMutation toggle = state::tag_edit::ToggleMember{b.memory.tags[50].id, "BENCHX", "BENCHX"};
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::services::apply_tag_edit(b.memory, toggle, kNow));
  state.counters["tags"] = static_cast<double>(b.memory.tags.size());
}
BENCHMARK(BM_ApplyTagEditToggle)->Unit(benchmark::kMicrosecond);

void BM_ApplyTagEditRename(benchmark::State& state) {
  const TagBed& b = tag_bed();
  const state::TagMutation rename = state::tag_edit::Rename{b.memory.tags[50].id, "Renamed theme"};
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::services::apply_tag_edit(b.memory, rename, kNow));
}
BENCHMARK(BM_ApplyTagEditRename)->Unit(benchmark::kMicrosecond);

void BM_MergeRowsAndSummaryFiftyMembers(benchmark::State& state) {
  const TagBed& b = tag_bed();
  for (auto _ : state) {
    auto rows =
        tags::merge_rows_by_key(core::TagId("fifty"), b.fifty, b.positions, b.quotes, core::Currency::USD);
    benchmark::DoNotOptimize(tags::rows_summary(rows, core::Currency::USD));
  }
  state.counters["positions"] = static_cast<double>(b.positions.size());
}
BENCHMARK(BM_MergeRowsAndSummaryFiftyMembers)->Unit(benchmark::kMicrosecond);

// One card of the tags list for the 50-member tag computed as the list computes a card near
// the view (its figures, and what it read kept to tell a later change), from the portfolio
// grouped once by security as for every card of a computation.
void BM_TagCardFiftyMembers(benchmark::State& state) {
  const TagBed& b = tag_bed();
  static const tags::CompanyOverviews kNoOverviews;
  const tags::PositionsBySecurity grouped = tags::positions_by_security(b.positions);
  const std::vector<core::Tag> tag{core::Tag{core::TagId("fifty"), "Fifty", {}, {}, false, {}, {}}};
  const std::set<std::string> wanted{"fifty"};
  const core::Date today = std::chrono::year{2026} / 6 / 1;
  const tags::TagListSource source{b.fifty, grouped, b.quotes, kNoOverviews, core::Currency::USD, today};
  for (auto _ : state) {
    tags::TagCardCache cache;
    benchmark::DoNotOptimize(tags::cached_cards(cache, 1, tag, wanted, source));
  }
}
BENCHMARK(BM_TagCardFiftyMembers)->Unit(benchmark::kMicrosecond);

// What one build of the tag page's body derives for the 50-member tag (rows, summary,
// earnings, tiles, shares, member symbols, the built cards), as every new snapshot asks.
void BM_TagDetailBodyDataFiftyMembers(benchmark::State& state) {
  const TagBed& b = tag_bed();
  static const tags::CompanyOverviews kNoOverviews;
  const std::vector<core::Tag> tags_list{core::Tag{core::TagId("fifty"), "Fifty", {}, {}, false, {}, {}}};
  const core::Date today = std::chrono::year{2026} / 6 / 1;
  for (auto _ : state) {
    const tags::DetailData data =
        tags::detail_data(core::TagId("fifty"), tags_list,
                          {b.fifty, b.positions, b.quotes, kNoOverviews, core::Currency::USD, today});
    benchmark::DoNotOptimize(tags::built_card_ids(data));
  }
}
BENCHMARK(BM_TagDetailBodyDataFiftyMembers)->Unit(benchmark::kMicrosecond);

}  // namespace
