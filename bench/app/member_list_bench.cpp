// Building the member list of an expanded allocation group with 500 members: the widgets
// of every row, their style bindings and one layout pass, as the group row does when it is
// expanded.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/ui/pages/allocation/member_list_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace {

using vek::app::allocation::AllocationMember;

std::vector<AllocationMember> members(size_t n) {
  std::vector<AllocationMember> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i)
    out.push_back({"Member security number " + std::to_string(i) + " with a longer name",
                   "M" + std::to_string(i), std::to_string(i % 100) + ".0%"});
  return out;
}

void member_list_build(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-members");
  vek::app::ui::test_support::install_default_theme();
  const auto list = members(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto scope = vek::reactive::Scope::root().child();
    auto* view = scope.run([&] { return vek::app::ui::allocation::member_list(list, true); });
    view->resize(420, view->sizeHint().height());
    benchmark::DoNotOptimize(view->height());
    // Taking the list down is not part of the build.
    state.PauseTiming();
    delete view;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(member_list_build)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
