// The holdings rows of the M and L portfolios (10 and 20 accounts) as the holdings table
// works them: one filter change (the direction, then a tag term with a word) followed by the
// filter and the market-value sort of every row, as the table's display list runs them, and
// the by-account weight pass over every row.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/pages/holdings/holdings_sort.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/app_state.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace st = vek::app::state;
namespace tbl = vek::app::components::table;
namespace core = vek::core;

// The filter in display is built over the signals in s, so a benchmark changes what is shown by
// setting a signal and building the rows again.
struct HoldingsBed {
  vek::reactive::Scope scope;
  st::AppState s;
  std::vector<st::HoldingRow> rows;
  std::vector<st::AccountSummary> accounts;
  std::vector<tbl::TableColumn<st::HoldingRow>> columns;
  tbl::DisplayInputs<st::HoldingRow> display;
  std::string tag_word;
};

// Generates and values a portfolio on the first call for a size and returns that same bed
// afterwards. The benchmarks of one size therefore share its signals, and a value set by one is
// still there for the next.
HoldingsBed& holdings_bed(vek::bench::Size size) {
  static std::map<vek::bench::Size, HoldingsBed*> beds;
  // A new key starts as a null pointer. The reference is to the map's own slot, so the assignment
  // below is what stores the bed.
  HoldingsBed*& bed = beds[size];
  if (!bed)
    bed = [size] {
      auto* b = new HoldingsBed;
      b->scope = vek::reactive::Scope::root().child();
      const vek::bench::Portfolio p = vek::bench::generate(size);
      vek::app::window::AccountsById accounts;
      // The three look-up maps hold pointers into p, which must stay alive and unchanged until the
      // valuation has read them.
      for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
      vek::app::window::SecuritiesById securities;
      for (const auto& s : p.securities) securities[s.id.str()] = &s;
      vek::app::services::snapshot::QuotesById quotes;
      for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
      auto valued = vek::app::services::snapshot::value_portfolio(accounts, p.holdings, securities, quotes,
                                                                  p.fx_rates(), core::Currency::USD);
      b->rows = vek::app::window::holding_rows(valued.positions);
      b->accounts = valued.accounts;
      // The signals are created inside the bed's own scope, which is not disposed here, so they
      // remain usable across benchmarks.
      b->scope.run([&] {
        b->s = st::AppState::create_empty();
        st::PortfolioSnapshot snap;
        snap.accounts = valued.accounts;
        b->s.portfolio.portfolio_snapshot.set(std::move(snap));
        b->s.subject.tag_colors.set(vek::app::window::resolved_tag_colors(p.tags));
        // Turns the list of memberships into tags per security: (t1, A), (t2, A), (t1, B) becomes
        // A: t1, t2 and B: t1.
        std::unordered_map<core::SecurityId, std::vector<core::TagId>> by_security;
        for (const auto& m : p.tag_members) by_security[m.security].push_back(m.tag);
        auto symbols = std::make_shared<
            std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
        // The binding is not const so that each tag list can be moved out; by_security is not read
        // again.
        for (auto& [security, tags] : by_security)
          symbols->emplace(security, std::make_shared<const std::vector<core::TagId>>(std::move(tags)));
        b->s.subject.symbol_tags.set(std::move(symbols));
        b->display.filter =
            vek::app::holdings::holdings_row_filter(b->s.portfolio, b->s.subject, b->s.holdings);
        vek::app::holdings::HoldingsSortInputs in{
            b->s.loaded.overviews, vek::reactive::create_signal(vek::app::holdings::GrowthMap())};
        using Column = vek::app::config::HoldingsColumn;
        // MarketValue has to stay first, since the benchmarks sort by column index 0.
        for (const Column id :
             {Column::MarketValue, Column::Ticker, Column::Name, Column::Quantity, Column::Price,
              Column::CostBasis, Column::DayChange, Column::GainLoss, Column::GainLossPct, Column::Weight}) {
          tbl::TableColumn<st::HoldingRow> c;
          c.id = std::string(vek::app::config::holdings_column_id(id));
          vek::app::holdings::order_holdings_column(c, id, in);
          b->columns.push_back(std::move(c));
        }
      });
      // A tag term from the first three characters of the first tag's name, then a plain word: a
      // tag named Growth gives "#Gro a". A shorter name is used whole, and a portfolio without
      // tags falls back to "#a".
      b->tag_word = p.tags.empty() ? std::string("#a") : "#" + p.tags.front().name.substr(0, 3) + " a";
      return b;
    }();
  return *bed;
}

// The benchmark's argument is cast straight to the enum, so the ranges of 1 to 2 below depend on
// the order of its values.
vek::bench::Size holdings_size(const benchmark::State& state) {
  const auto size = static_cast<vek::bench::Size>(state.range(0));
  return size;
}

// The bed is fetched before the loop, so generating and valuing the portfolio is not timed.
void holdings_filter_sort_direction(benchmark::State& state) {
  HoldingsBed& b = holdings_bed(holdings_size(state));
  state.SetLabel(vek::bench::size_name(holdings_size(state)));
  size_t shown = 0;
  size_t flip = 0;
  for (auto _ : state) {
    // Gives 2, 0, 2, 0 and so on, so each pass filters under a different direction from the one
    // before.
    b.s.holdings.direction.set((++flip % 2) * 2);
    auto lines = tbl::build_display_rows(b.rows, b.columns, b.display, true, tbl::TableSort{0, true});
    // Only the last pass's count survives, so the lines counter belongs to the direction set last.
    shown = lines.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["rows"] = static_cast<double>(b.rows.size());
  state.counters["lines"] = static_cast<double>(shown);
}
BENCHMARK(holdings_filter_sort_direction)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

void holdings_filter_sort_search(benchmark::State& state) {
  HoldingsBed& b = holdings_bed(holdings_size(state));
  state.SetLabel(vek::bench::size_name(holdings_size(state)));
  size_t flip = 0;
  for (auto _ : state) {
    // Starts with the tag term and alternates with the plain word, so no pass repeats the previous
    // text.
    b.s.holdings.search_text.set(++flip % 2 ? b.tag_word : std::string("a"));
    benchmark::DoNotOptimize(
        tbl::build_display_rows(b.rows, b.columns, b.display, true, tbl::TableSort{0, true}));
  }
  // The bed is shared, so the text is emptied for whichever benchmark uses it next.
  b.s.holdings.search_text.set({});
}
BENCHMARK(holdings_filter_sort_search)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

// Works from the bed's rows and accounts directly, without the display filter, so the direction
// and search signals play no part.
void holdings_account_weights(benchmark::State& state) {
  HoldingsBed& b = holdings_bed(holdings_size(state));
  state.SetLabel(vek::bench::size_name(holdings_size(state)));
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::holdings::account_weight_rows(b.rows, b.accounts));
  state.counters["rows"] = static_cast<double>(b.rows.size());
}
BENCHMARK(holdings_account_weights)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

}  // namespace
