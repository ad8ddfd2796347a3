// Building the tag page's members table for a tag of 50 members: every row's widgets, its
// sparkline and style bindings and one layout pass, as the members card does on each build.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/ui/pages/tags/modules/members_table_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
namespace core = vek::core;

// Each row is a pure function of its index, so every run measures the same table. Overviews are
// keyed by the row's ticker and series by its key; a row whose entry sits under the other string
// would not be found by that lookup.
app::ui::tags::MembersTableInputs inputs(size_t n) {
  app::ui::tags::MembersTableInputs in;
  for (size_t i = 0; i < n; ++i) {
    app::tags::MemberRow r;
    r.key = "sec-" + std::to_string(i);
    r.ticker = "T" + std::to_string(1000 + i);
    r.name = "Member company number " + std::to_string(i);
    // Rows 0, 3, 6 and so on are held, 17 of the 50. The others get empty quantity, market value
    // and weight strings, so both kinds of row are built.
    r.held = i % 3 == 0;
    r.last = "$121.50";
    r.day_change = "+$1.20";
    r.day_change_pct = "+1.00%";
    r.quantity = r.held ? "10.0000" : "";
    r.market_value = r.held ? "$1,215.00" : "";
    r.weight = r.held ? "+1.20%" : "";
    in.rows.push_back(r);
    core::CompanyOverview o;
    o.pe_ratio = core::dec("21.5");
    o.market_cap = core::dec("52000000000");
    o.week52_low = core::dec("90");
    o.week52_high = core::dec("150");
    o.prev_close = core::dec("120");
    in.overviews.emplace(r.ticker, o);
    auto series = std::make_shared<std::vector<app::state::SeriesPoint>>();
    // Thirty points a day apart in seconds, with values cycling from 100 to 110: row 0 starts 100,
    // 107, 103. The offset by i shifts the cycle from row to row.
    for (int64_t d = 0; d < 30; ++d)
      series->emplace_back(d * 86400, 100 + static_cast<double>((d * 7 + i) % 11));
    in.series.emplace(r.key, series);
  }
  return in;
}

void tag_members_table_build(benchmark::State& state) {
  app::ui::test_support::ensure_offscreen_application("vek-bench-tag-members");
  app::ui::test_support::install_default_theme();
  app::ui::tags::MembersTableInputs in = inputs(static_cast<size_t>(state.range(0)));
  // This scope outlives the loop: the three signals are created under it once, and each
  // iteration's table gets a scope of its own that can be disposed without touching them.
  auto root = vek::reactive::Scope::root().child();
  root.run([&] {
    in.open_member = vek::reactive::create_signal(std::optional<app::state::SecurityTarget>());
    in.selected = vek::reactive::create_signal(std::optional<size_t>());
    in.current_view = vek::reactive::create_signal(app::state::View::Tag);
  });
  for (auto _ : state) {
    auto scope = vek::reactive::Scope::root().child();
    QWidget* view = scope.run([&] { return app::ui::tags::members_table(in); });
    view->resize(1400, view->sizeHint().height());
    benchmark::DoNotOptimize(view->height());
    // The teardown stays out of the timing. No event loop runs here, so deferred deletions have to
    // be flushed by hand, or they could pile up from one iteration to the next.
    state.PauseTiming();
    delete view;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  root.dispose();
}
BENCHMARK(tag_members_table_build)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
