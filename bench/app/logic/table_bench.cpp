// The data table's pipeline over 10,000 generated holdings: the display list (filter, sort,
// groups), the published rows, the window of a 360 px viewport with its keys and the
// reconciliation, and the same run through the reactive effects as a page drives it.

#include <benchmark/benchmark.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/body.h"
#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/components/table/table.h"
#include "reactive/reactive.h"

namespace {

namespace table = vek::app::components::table;

// The value is kept in whole cents, so sorting and fingerprinting work on exact integers.
struct Holding {
  std::string id;
  std::string ticker;
  std::string account;
  int64_t quantity = 0;
  int64_t value_cents = 0;
};

// Ids run h0, h1 and so on, so they are unique and can serve as row keys; tickers are random and
// may repeat. The fixed seed gives both benchmarks the same rows.
std::vector<Holding> make_holdings(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::uniform_int_distribution<int> account(0, 19);
  std::uniform_int_distribution<int64_t> quantity(1, 5000);
  std::uniform_int_distribution<int64_t> value(100, 100'000'000);
  std::vector<Holding> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string ticker;
    for (int k = 0; k < 4; ++k) ticker.push_back(static_cast<char>(letter(rng)));
    // A braced list is evaluated left to right, so account, quantity and value are drawn in that
    // order and a seed always yields the same rows.
    out.push_back(
        {"h" + std::to_string(i), ticker, "acct-" + std::to_string(account(rng)), quantity(rng), value(rng)});
  }
  return out;
}

// The order matters: both benchmarks sort by index 1, the market value.
std::vector<table::TableColumn<Holding>> columns() {
  table::TableColumn<Holding> ticker;
  ticker.title = "Ticker";
  ticker.width = 90;
  ticker.compare = [](const Holding& a, const Holding& b) { return std::weak_order(a.ticker, b.ticker); };
  table::TableColumn<Holding> value;
  value.title = "Market value";
  value.width = 120;
  value.compare = [](const Holding& a, const Holding& b) {
    return std::weak_order(a.value_cents, b.value_cents);
  };
  return {ticker, value};
}

table::DisplayInputs<Holding> inputs() {
  table::DisplayInputs<Holding> in;
  // Drops quantities divisible by ten, 500 of the 5,000 possible values, so about 9,000 of 10,000
  // rows stay.
  in.filter = [](const Holding& h) { return h.quantity % 10 != 0; };
  // Groups by account, at most 20 groups from acct-0 to acct-19.
  in.group_key = [](const Holding& h) {
    table::GroupInfo info;
    info.label = h.account;
    return std::pair{h.account, info};
  };
  in.group_header_flag = true;
  return in;
}

// Covers the fields that can change what a row shows; the id is left out because the row key
// carries it.
uint64_t fingerprint(const Holding& h) {
  const std::string q = std::to_string(h.quantity);
  const std::string v = std::to_string(h.value_cents);
  return table::hash_texts({h.ticker, h.account, q, v});
}

void BM_TablePipeline10k(benchmark::State& st) {
  const auto rows = make_holdings(10'000, 7);
  const auto cols = columns();
  const auto in = inputs();
  const table::LineKeying<Holding> keying{[](const Holding& h) { return h.id; }, fingerprint};
  for (auto _ : st) {
    auto lines = table::build_display_rows(rows, cols, in, true, table::TableSort{1, true});
    auto published = table::data_rows(lines);
    // Fresh in each iteration, so no keys carry over from the previous run and every window is
    // built from nothing.
    table::BodyMemory memory;
    // A 360 px viewport over 36 px rows spans ten row heights.
    auto update = table::next_body_update(memory, lines, 0, 360, 36, keying);
    benchmark::DoNotOptimize(published.data());
    benchmark::DoNotOptimize(update);
  }
  // Counts input rows before the filter, 10,000 per iteration.
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_TablePipeline10k)->Unit(benchmark::kMillisecond);

// A page writes new rows; the display-rows and body effects recompute and re-key.
void BM_TableReactiveUpdate10k(benchmark::State& st) {
  auto scope = vek::reactive::Scope::root().child();
  // The timed loop stays inside this lambda because the body effect's callback holds the local
  // `applied` by reference.
  scope.run([&] {
    auto rows = make_holdings(10'000, 7);
    table::TableConfig<Holding> config;
    config.columns = std::make_shared<const std::vector<table::TableColumn<Holding>>>(columns());
    config.row_key = [](const Holding& h) { return h.id; };
    config.row_fingerprint = fingerprint;
    config.grouping_on = [] { return true; };
    config.display = inputs();
    config.default_sort = {1, table::SortDirection::Descending};
    config.content_width = 974;
    auto state = table::make_table_state(rows);
    auto model = table::create_table_model(config, state);
    size_t applied = 0;
    table::body_effect<Holding>(model.lines, model.viewport, 36, {config.row_key, config.row_fingerprint},
                                [&](const auto&, const table::BodyUpdate&) { ++applied; });
    // Sized before the loop, so the resize is not timed.
    table::on_body_resize(model.viewport, {0, 0, 974, 360}, config.content_width);
    int64_t tick = 0;
    for (auto _ : st) {
      // Walks the rows in turn, wrapping from 9,999 to 0. One cent more changes the row's
      // fingerprint but not its key.
      rows[static_cast<size_t>(tick++ % 10'000)].value_cents += 1;
      state.rows.set(table::share_list(rows));
    }
    benchmark::DoNotOptimize(applied);
  });
  scope.dispose();
}
BENCHMARK(BM_TableReactiveUpdate10k)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines `main`, which runs every benchmark registered in the program, so only one linked file
// may have it.
BENCHMARK_MAIN();
