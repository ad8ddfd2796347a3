// The theme picker's search per keystroke over 500 named themes of the three kinds: the
// growing prefixes of one query as typed, an upper-case query that compares exactly, and a
// query no name holds.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/logic/window/frame/theme_picker.h"
#include "core/theme/theme.h"

namespace {

using vek::core::theme::Theme;
using vek::core::theme::ThemeKind;

const std::vector<Theme>& five_hundred() {
  static const std::vector<Theme> all = [] {
    static const char* const words[] = {"Ink",  "Paper", "Night", "Solar", "Nord",   "Dusk",
                                        "Moss", "Slate", "Ember", "Frost", "Harbor", "Vek"};
    std::vector<Theme> out;
    const Theme base = vek::core::theme::built_in_default();
    for (size_t i = 0; i < 500; ++i) {
      Theme t = base;
      t.name = std::string(words[i % 12]) + " " + words[(i / 12) % 12] + " " + std::to_string(i);
      t.kind = i % 3 == 0 ? ThemeKind::Dark : i % 3 == 1 ? ThemeKind::Light : ThemeKind::HighContrast;
      out.push_back(std::move(t));
    }
    return out;
  }();
  return all;
}

void BM_ThemeSearchPerKeystroke(benchmark::State& state) {
  static const std::string typed = "night moss";
  size_t n = 0;
  for (auto _ : state) {
    n = n % typed.size() + 1;
    benchmark::DoNotOptimize(
        vek::app::theme::group_themes(five_hundred(), std::string_view(typed).substr(0, n)));
  }
}
BENCHMARK(BM_ThemeSearchPerKeystroke);

void BM_ThemeSearchExactCase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::theme::group_themes(five_hundred(), "Night Moss"));
}
BENCHMARK(BM_ThemeSearchExactCase);

void BM_ThemeSearchNoMatch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::theme::group_themes(five_hundred(), "qzx"));
}
BENCHMARK(BM_ThemeSearchNoMatch);

}  // namespace
