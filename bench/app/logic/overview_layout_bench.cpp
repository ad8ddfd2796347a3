// The overview grid's packing over 40 widgets of mixed sizes, and the four move tests the
// widget menu runs when it opens (each packs the list once per candidate position).

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/logic/window/customize/overview_layout.h"

namespace {

namespace lay = vek::app::overview_grid::layout;
using vek::data::config::WidgetSize;

std::vector<WidgetSize> mixed_sizes(size_t n) {
  std::mt19937 rng(40);
  std::uniform_int_distribution<int> size(0, 4);
  std::vector<WidgetSize> out(n);
  for (auto& s : out) s = static_cast<WidgetSize>(size(rng));
  return out;
}

void pack_widgets(benchmark::State& state) {
  const auto sizes = mixed_sizes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(lay::pack_widgets(sizes, 4));
}
BENCHMARK(pack_widgets)->Arg(40)->Unit(benchmark::kMicrosecond);

// The menu of the widget in the middle of the list.
void move_target_four_directions(benchmark::State& state) {
  const auto sizes = mixed_sizes(static_cast<size_t>(state.range(0)));
  const size_t middle = sizes.size() / 2;
  for (auto _ : state) {
    for (auto d : {lay::MoveDirection::Up, lay::MoveDirection::Down, lay::MoveDirection::Left,
                   lay::MoveDirection::Right})
      benchmark::DoNotOptimize(lay::move_target(sizes, middle, 4, d));
  }
}
BENCHMARK(move_target_four_directions)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
