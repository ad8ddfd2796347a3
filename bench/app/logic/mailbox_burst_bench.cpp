// The burst of price series that reaches the window after a start at L: every security's
// stored bars published through the UI mailbox one per drain, as the history worker posts
// them. The drains' total and their slowest are what the window's thread spends on it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/window/mailbox/mailbox_drain.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/logic/window/state/app_state.h"
#include "bench/app/logic/round_trip.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace app = vek::app;
using Clock = vek::app::bench::Clock;

// Replays one burst of price series through the UI mailbox and measures each drain as well as the
// whole burst. The bars and points are converted once from the generated portfolio and kept for
// the process, so the timed part copies them into the mailbox and drains it. Every iteration gets
// its own reactive scope, drain context and empty app state, so no burst finds series left by the
// one before.
struct Arrival {
  app::window::SeriesBars bars;
  app::window::SeriesPoints points;
};

const std::vector<Arrival>& arrivals() {
  static const std::vector<Arrival> all = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    std::vector<Arrival> out;
    for (const auto& [id, bars] : p.bars) {
      Arrival a;
      a.bars.key = a.points.key = app::window::security_series_key(id.str());
      for (const auto& bar : bars) {
        // Floors to whole seconds, so a bar stamped 12:00:00.750 gets the second of 12:00:00; the
        // candle and the line point share this t.
        const int64_t t = std::chrono::floor<std::chrono::seconds>(bar.ts).time_since_epoch().count();
        a.bars.bars.push_back({t, bar.open.to_double(), bar.high.to_double(), bar.low.to_double(),
                               bar.close.to_double(), bar.volume});
        a.points.points.push_back({t, bar.close.to_double()});
      }
      out.push_back(std::move(a));
    }
    return out;
  }();
  return all;
}

void BM_MailboxSeriesBurstAfterStartAtL(benchmark::State& state) {
  const auto& all = arrivals();
  std::vector<double> drains;
  double total_ms = 0, slowest_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scope = vek::reactive::Scope::root().child();
    app::window::DrainContext ctx;
    ctx.app = scope.run([] { return app::state::AppState::create_empty(); });
    state.ResumeTiming();
    const auto start = Clock::now();
    for (const Arrival& a : all) {
      ctx.mailbox.write([&](app::window::UiMailbox& m) {
        m.series_bars.push_back(a.bars);
        m.series_points.push_back(a.points);
      });
      // This second clock starts after the write, so a drain sample leaves out the copying that
      // the burst total includes.
      const auto one = Clock::now();
      scope.run([&] { app::window::drain_ui_mailbox(ctx); });
      drains.push_back(app::bench::since(one));
    }
    const double ms = app::bench::since(start);
    // Keeps the slowest burst of the run, not a sum or a mean.
    total_ms = std::max(total_ms, ms);
    state.PauseTiming();
    // drains grows across iterations, so only its last all.size() entries belong to this burst.
    slowest_ms =
        std::max(slowest_ms, *std::max_element(drains.end() - static_cast<long>(all.size()), drains.end()));
    scope.dispose();
    state.ResumeTiming();
  }
  state.counters["series"] = static_cast<double>(all.size());
  state.counters["burst_ms"] = total_ms;
  state.counters["slowest_drain_ms"] = slowest_ms;
  app::bench::report(state, drains, "drain");
}
BENCHMARK(BM_MailboxSeriesBurstAfterStartAtL)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
