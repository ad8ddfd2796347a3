// The holdings drawer's column on the seeded L portfolio's largest position, offscreen at
// 480 px, with the portfolio's notes and tags (the notes section lists the position's own
// and its tags'): opening it with every section host built and laid out, and one price refresh
// (new bars for the same security), which rebuilds every host that reads the holding.
// Each timed on the UI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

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

const vek::bench::Portfolio& portfolio() {
  static const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
  return p;
}

const vek::app::bench::DrawerFixture& fixture() {
  static const vek::app::bench::DrawerFixture f = vek::app::bench::drawer_fixture(portfolio());
  return f;
}

// Each security's tags, as the window's snapshot gives them.
const vek::app::state::SymbolTagMap& symbol_tags() {
  static const vek::app::state::SymbolTagMap map = [] {
    std::unordered_map<vek::core::SecurityId, std::vector<vek::core::TagId>> by_security;
    for (const auto& m : portfolio().tag_members) by_security[m.security].push_back(m.tag);
    auto out = std::make_shared<
        std::unordered_map<vek::core::SecurityId, std::shared_ptr<const std::vector<vek::core::TagId>>>>();
    for (auto& [security, tags] : by_security)
      out->emplace(security, std::make_shared<const std::vector<vek::core::TagId>>(std::move(tags)));
    return vek::app::state::SymbolTagMap(std::move(out));
  }();
  return map;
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
    s.subject.notes.set(portfolio().notes);
    s.subject.symbol_tags.set(symbol_tags());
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
      const auto contents = vek::app::ui::security::drawer_contents(s);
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
  size_t notes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto drawer = std::make_unique<Drawer>();
    state.ResumeTiming();
    drawer->open();
    state.PauseTiming();
    notes = static_cast<size_t>(drawer->window->findChildren<QWidget*>(QStringLiteral("note-card")).size());
    drawer.reset();
    state.ResumeTiming();
  }
  state.counters["notes"] = static_cast<double>(notes);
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
