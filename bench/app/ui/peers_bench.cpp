// The peer comparison of a subject with 12 peers of 160 periods each (128 quarters and their
// 32 fiscal years): the whole comparison state (peer list, table, growth and scatter)
// without a display, and one rebuild of the comparison view offscreen on the UI thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/window/peers/comparison.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/peers/peers_view.h"
#include "core/fundamentals/fundamentals.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;
namespace peers = vek::app::peers;

// Builds fixed, repeatable company figures and measures the comparison made from them at two
// levels. Each company's periods come from its seed, and the inputs gather them with the overviews
// under the company's symbol. One benchmark computes the comparison state from those inputs on
// each pass; the other computes it once beforehand and times only the building of the view over
// it.
std::vector<core::FundamentalPeriod> company_periods(const std::string& symbol, int seed) {
  std::vector<core::FundamentalPeriod> out;
  const unsigned months[] = {3, 6, 9, 12};
  const unsigned days[] = {31, 30, 30, 31};
  for (int i = 0; i < 128; ++i) {
    core::FundamentalPeriod q;
    q.symbol = symbol;
    q.freq = core::PeriodFreq::Quarterly;
    // Integer division moves the year on every four quarters: i = 5 gives 30 June 1994, and i =
    // 127 ends the run at 31 December 2024.
    q.period_end =
        std::chrono::year(1993 + i / 4) / std::chrono::month(months[i % 4]) / std::chrono::day(days[i % 4]);
    q.revenue = core::Decimal(1000000 + i * (2500 + seed * 40));
    // Falls by 9000 a quarter and starts again after 13, so each full cycle ends in two losses:
    // with seed 0 it runs from 90000 down to -9000 and -18000.
    q.net_income = core::Decimal(90000 - (i % 13) * 9000 + seed * 100);
    q.eps_diluted = core::dec("0.42");
    q.ebitda = core::Decimal(200000 + i * 300);
    q.shares_diluted = core::Decimal(1000000);
    out.push_back(q);
    if (i % 4 == 3) {
      // The year's row copies its fourth quarter and changes only the frequency, so it carries
      // that quarter's end date and figures, not the sum of four quarters.
      core::FundamentalPeriod a = q;
      a.freq = core::PeriodFreq::Annual;
      out.push_back(a);
    }
  }
  core::fundamentals::sort_periods(out);
  return out;
}

peers::ComparisonInputs inputs() {
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  core::CompanyOverview subject;
  subject.symbol = "SUBJ";
  for (int i = 0; i <= 12; ++i) {
    const std::string symbol = i == 0 ? "SUBJ" : "P" + std::to_string(i);
    core::CompanyOverview o;
    o.symbol = symbol;
    o.name = symbol + " Holdings";
    o.market_cap = core::Decimal(int64_t{1000000000} + i * 25000000);
    o.pe_ratio = core::Decimal(15 + i);
    o.ev_to_ebitda = core::Decimal(9 + i);
    o.price_to_sales = core::Decimal(2 + i);
    o.beta = core::dec("1.1");
    // Index 0 is the subject itself, which must not appear among its own peers; P1 to P12 do.
    if (i > 0) {
      core::RelatedSecurity r;
      r.symbol = symbol;
      r.name = o.name;
      subject.related.push_back(r);
    }
    (*periods)[symbol] = company_periods(symbol, i);
    (*overviews)[symbol] = std::move(o);
  }
  // This record replaces the entry the loop stored for SUBJ, because only this one holds the list
  // of related securities.
  subject.name = "Subject";
  subject.market_cap = core::Decimal(int64_t{2000000000});
  subject.pe_ratio = core::Decimal(22);
  (*overviews)["SUBJ"] = std::move(subject);
  peers::ComparisonInputs in;
  in.selected = "SUBJ";
  in.overviews = overviews;
  in.periods = periods;
  return in;
}

void BM_PeersComparisonState(benchmark::State& state) {
  const peers::ComparisonInputs in = inputs();
  for (auto _ : state) benchmark::DoNotOptimize(peers::comparison_of(in));
}
BENCHMARK(BM_PeersComparisonState);

// The argument picks the layout and the width together: 1 is wide at 1200, 0 is narrow at 800. The
// view is resized but never shown, so no painting is timed.
void BM_PeersComparisonViewRebuild(benchmark::State& state) {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-peers");
  vek::app::ui::test_support::install_default_theme();
  const bool wide = state.range(0) != 0;
  const peers::PeersState st = peers::comparison_of(inputs());
  vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  peers::PeersContext ctx = scope.run([&] {
    peers::PeersContext c;
    c.sets = vek::reactive::create_signal(peers::PeerSets{});
    c.tmpl = vek::reactive::create_signal(core::CompTemplate());
    c.x_key = vek::reactive::create_signal(std::string("rev_cagr_3y"));
    c.y_key = vek::reactive::create_signal(std::string("tev_ebitda"));
    c.query = vek::reactive::create_signal(std::string());
    c.naming = vek::reactive::create_signal(false);
    c.tag_name = vek::reactive::create_signal(std::string());
    c.width = vek::reactive::create_signal(wide ? 1200.0 : 800.0);
    return c;
  });
  for (auto _ : state) {
    QWidget* view = scope.run([&] { return peers::comparison_view(ctx, st, wide); });
    view->resize(wide ? 1200 : 800, 900);
    benchmark::DoNotOptimize(view);
    state.PauseTiming();
    delete view;
    // Deferred deletions are flushed by hand, as no event loop runs here to carry them out;
    // otherwise they would pile up from one pass to the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  scope.dispose();
}
BENCHMARK(BM_PeersComparisonViewRebuild)->Arg(1)->Arg(0)->ArgName("wide");

}  // namespace
