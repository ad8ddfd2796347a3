// The Allocation page over the L portfolio's inputs (20 accounts, 500 securities): building
// the page with its six sections and one layout, a scheme switch (display only), the
// recomputation after a new snapshot with one value changed, and the comparison entries of
// 20 accounts.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/services/workers/snapshot/allocation.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/allocation/page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "data/regions/dataset.h"
#include "reactive/reactive.h"

namespace {

namespace lc = vek::app::allocation;
namespace core = vek::core;
namespace ui = vek::app::ui;
namespace reactive = vek::reactive;

struct LInputs {
  std::vector<lc::AllocationHolding> rows;
  std::vector<lc::AccountChoice> accounts;
};

// The inputs are computed on the first call and kept for the whole process, so the benchmarks here
// share one read-only copy.
const LInputs& l_inputs() {
  static const LInputs in = [] {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    vek::app::window::AccountsById accounts;
    // The maps hold pointers to elements of p, which is why the loops bind by reference and why p
    // has to stay alive and unchanged until allocation_inputs has returned.
    for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
    vek::app::window::SecuritiesById securities;
    for (const auto& s : p.securities) securities[s.id.str()] = &s;
    vek::app::services::snapshot::QuotesById quotes;
    for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
    LInputs out;
    out.rows = vek::app::services::snapshot::allocation_inputs(p.holdings, accounts, securities, quotes,
                                                               p.fx_rates(), core::Currency::USD, {},
                                                               vek::data::regions::dataset());
    for (const auto& a : p.accounts) out.accounts.push_back({a.id.str(), a.institution});
    return out;
  }();
  return in;
}

// There is no destructor: the window is a raw pointer, so each mount needs an unmount on every way
// out, early returns included.
struct Mounted {
  reactive::Scope scope;
  QWidget* window = nullptr;
  ui::allocation::PageInputs in;
};

// The signals and the page are created inside the new scope, which ties them to what unmount
// disposes. The page is then parented, sized and shown, and the events are drained, so the caller
// gets it after its first layout.
Mounted mount() {
  Mounted m;
  m.scope = reactive::Scope::root().child();
  m.window = new QWidget;
  m.window->resize(1280, 820);
  QWidget* page = m.scope.run([&] {
    const LInputs& l = l_inputs();
    m.in.holdings = reactive::create_signal(l.rows);
    m.in.account_filter = reactive::create_signal(lc::AccountFilter{});
    m.in.accounts = reactive::create_signal(l.accounts);
    m.in.portfolio_value_text = reactive::create_signal(std::string("$12,345,678.90"));
    m.in.portfolio_value = reactive::create_signal(std::optional<core::Decimal>(core::dec("12345678.90")));
    m.in.exclude_cash = reactive::create_signal(false);
    m.in.asset_class_chart_kind = reactive::create_signal(size_t{0});
    m.in.asset_class_drill_path = reactive::create_signal(std::vector<std::string>{});
    m.in.sector_profiles = reactive::create_signal(std::shared_ptr<const lc::SectorProfiles>());
    m.in.sector_chart_kind = reactive::create_signal(size_t{0});
    // These values are matched to the context's fields by position, so their order has to follow
    // its declaration.
    m.in.chart_context = {reactive::create_signal(std::optional<vek::app::state::SessionFilter>()),
                          reactive::create_signal(std::optional<std::string>()),
                          reactive::create_signal(vek::app::state::View::Allocation),
                          {},
                          nullptr};
    m.in.settings = reactive::create_signal(core::config::LayeredConfig{});
    m.in.base = reactive::create_signal(core::Currency::USD);
    return ui::allocation::page(m.in);
  });
  page->setParent(m.window);
  page->setGeometry(0, 0, 1280, 820);
  m.window->show();
  QApplication::processEvents();
  return m;
}

// The window goes first and takes the page with it, then the scope behind its bindings. The last
// call flushes deferred deletions, which would otherwise wait for an event loop that never runs
// here.
void unmount(Mounted& m) {
  delete m.window;
  m.scope.dispose();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fetching the inputs here puts their one-time computation before the timed loop; otherwise the
// first mount of page_build_l would pay for it.
void setup() {
  ui::test_support::ensure_offscreen_application("vek-bench-allocation-page");
  ui::test_support::install_default_theme();
  (void)l_inputs();
}

// An iteration times the whole of mount, signals included, and leaves unmount out.
void page_build_l(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    Mounted m = mount();
    state.PauseTiming();
    unmount(m);
    state.ResumeTiming();
  }
}
BENCHMARK(page_build_l)->Unit(benchmark::kMillisecond);

// The selector's segment press: the sector section shown, the asset-class one hidden, and
// back; each turn one switch and the layout it causes.
ui::toolkit::View* segment(QWidget* window, const QString& text) {
  // The match is on the label's exact text, and the first one decides: the result is null if no
  // label has the text or if that label's parent is not a View. A changed caption therefore ends
  // the benchmark with an error.
  for (auto* l : window->findChildren<ui::toolkit::TextLabel*>())
    if (l->text() == text) return qobject_cast<ui::toolkit::View*>(l->parentWidget());
  return nullptr;
}

// The page is mounted once and the two segments are looked up once, so their pointers are reused
// for every press and rely on the page keeping those widgets through a switch.
void scheme_switch_l(benchmark::State& state) {
  setup();
  Mounted m = mount();
  ui::toolkit::View* sector = segment(m.window, QStringLiteral("Sector"));
  ui::toolkit::View* asset_class = segment(m.window, QStringLiteral("Asset Class"));
  if (!sector || !asset_class) {
    state.SkipWithError("the selector's segments were not found");
    unmount(m);
    return;
  }
  // The flag is flipped before the press, so the first goes to the sector segment, the second to
  // asset class, and so on. Pressing the same one twice would leave nothing to switch.
  bool on_sector = false;
  for (auto _ : state) {
    on_sector = !on_sector;
    (on_sector ? sector : asset_class)->dispatch_click();
    QApplication::processEvents();
  }
  unmount(m);
}
BENCHMARK(scheme_switch_l)->Unit(benchmark::kMillisecond);

// The rows are copied first because the shared inputs are const and serve the other benchmarks
// too. The page stays mounted, and each turn hands it the full list again.
void new_snapshot_l(benchmark::State& state) {
  setup();
  Mounted m = mount();
  std::vector<lc::AllocationHolding> rows = l_inputs().rows;
  int64_t bump = 0;
  for (auto _ : state) {
    // The first row's value becomes 1, then 2, then 3, so each list differs from the one before
    // it. The list must not be empty, as front() has no element to give then.
    rows.front().value = core::Decimal(++bump);
    m.in.holdings.set(rows);
    QApplication::processEvents();
  }
  unmount(m);
}
BENCHMARK(new_snapshot_l)->Unit(benchmark::kMillisecond);

// No widgets are involved, so setup is skipped; fetching the inputs before the loop keeps their
// computation untimed.
void comparison_entries_20_accounts(benchmark::State& state) {
  const LInputs& l = l_inputs();
  for (auto _ : state)
    benchmark::DoNotOptimize(lc::comparison_entries(l.rows, l.accounts, false, core::Currency::USD));
  // The account count is reported beside the time, which shows whether the generated portfolio
  // still has the size in the benchmark's name.
  state.counters["accounts"] = static_cast<double>(l.accounts.size());
}
BENCHMARK(comparison_entries_20_accounts)->Unit(benchmark::kMillisecond);

}  // namespace
