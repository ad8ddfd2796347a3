// Building the rows of a sector table of 14 buckets with every row open, about 36 holdings
// each (the L portfolio's 500 securities): the widgets of every row and holdings line, their
// style bindings and one layout pass, as the table does when its list or the hide-amounts
// flag changes.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/ui/pages/allocation/table_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace {

namespace lc = vek::app::allocation;

std::vector<lc::AllocationSlice> sectors(size_t holdings_each) {
  std::vector<lc::AllocationSlice> out;
  for (size_t i = 0; i < vek::core::Sector::kCount; ++i) {
    lc::AllocationSlice s{std::string(vek::core::Sector(static_cast<vek::core::Sector::Kind>(i)).label()),
                          "7.1%",
                          "$123,456.78",
                          "\u2014",
                          {},
                          {80, 145, 215, 255},
                          true};
    for (size_t h = 0; h < holdings_each; ++h)
      s.holdings.push_back(
          {"Holding number " + std::to_string(h) + " of a sector", "H" + std::to_string(h), "0.2%"});
    out.push_back(std::move(s));
  }
  return out;
}

void sector_rows_all_open(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-allocation-rows");
  vek::app::ui::test_support::install_default_theme();
  const auto list = sectors(static_cast<size_t>(state.range(0)));
  std::set<size_t> open;
  for (size_t i = 0; i < list.size(); ++i) open.insert(i);
  for (auto _ : state) {
    auto scope = vek::reactive::Scope::root().child();
    auto* view = scope.run([&] {
      return vek::app::ui::allocation::slice_rows(vek::reactive::create_signal(list),
                                                  vek::reactive::create_signal(open));
    });
    view->resize(560, view->sizeHint().height());
    benchmark::DoNotOptimize(view->height());
    state.PauseTiming();
    delete view;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(sector_rows_all_open)->Arg(36)->Unit(benchmark::kMillisecond);

}  // namespace
