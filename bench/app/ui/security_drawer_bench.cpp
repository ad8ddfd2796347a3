// The holdings drawer's column on the seeded L portfolio's largest position, offscreen at
// 480 px: opening it with every section host built and laid out, and one price refresh
// (new bars for the same security), which rebuilds every host that reads the holding.
// Each timed on the UI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <memory>

#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/security/drawer_sections_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/frame/drawer_view.h"
#include "bench/app/logic/drawer_fixture.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace sec = vek::app::security;
using vek::app::state::PositionDetail;

const vek::app::bench::DrawerFixture& fixture() {
  static const vek::app::bench::DrawerFixture f =
      vek::app::bench::drawer_fixture(vek::bench::generate(vek::bench::Size::L));
  return f;
}

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window state with the position loaded and its research cached, as after the loader's
// answer.
struct Drawer {
  Drawer() {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-security-drawer");
    vek::app::ui::test_support::install_default_theme();
    scope = vek::reactive::Scope::root().child();
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    const auto& f = fixture();
    s.overlays.holdings_drawer_target.set(std::pair(f.account_id, f.detail.security_id));
    s.loaded.position_detail.set(f.detail);
    s.loaded.overviews.set(f.overviews);
    s.loaded.fundamentals_periods.set(f.periods);
  }
  ~Drawer() {
    delete window;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void open() {
    window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(480, 2400);
    const auto& f = fixture();
    QWidget* column = scope.run([&] {
      const auto contents = sec::drawer_contents(s);
      return contents.holdings({f.account_id, f.detail.security_id}, vek::reactive::create_signal(true));
    });
    column->setParent(window);
    column->setGeometry(0, 0, 480, 2400);
    window->show();
    settle();
  }
  vek::reactive::Scope scope;
  vek::app::state::AppState s;
  QWidget* window = nullptr;
};

void BM_SecurityDrawerOpen(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    state.PauseTiming();
    auto drawer = std::make_unique<Drawer>();
    state.ResumeTiming();
    drawer->open();
    state.PauseTiming();
    drawer.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SecurityDrawerOpen)->Unit(benchmark::kMillisecond);

// The last bar's close moves by one cent and back, a new holding record each time.
void BM_SecurityDrawerPriceRefresh(benchmark::State& state) {
  Drawer drawer;
  drawer.open();
  PositionDetail up = fixture().detail;
  if (!up.bars.empty())
    up.bars.back().close = up.bars.back().close + vek::core::Decimal::parse("0.01").value();
  const PositionDetail& down = fixture().detail;
  bool raise = true;
  for (auto _ : state) {
    drawer.s.loaded.position_detail.set(raise ? up : down);
    settle();
    raise = !raise;
  }
}
BENCHMARK(BM_SecurityDrawerPriceRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
