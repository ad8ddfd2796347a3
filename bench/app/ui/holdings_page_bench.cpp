// The Holdings page offscreen over 1,000 positions in 12 accounts (the size of the seeded L
// portfolio's holdings): building the page up to its first laid-out frame, then its whole
// first screen (the table builds it a few lines a frame) with the slowest of the frames
// after the first, one refresh in which every price changes (the kept rows hand their new
// figures to their cells), and one search keystroke with 200 saved views, which the
// selection tracking compares at once.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/pages/holdings/saved_view_tracking.h"
#include "app/logic/tests/holding_row_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/pages/holdings/holdings_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/config/config.h"
#include "core/saved_view.h"
#include "reactive/reactive.h"

namespace {

using vek::app::state::HoldingRow;

constexpr size_t kRows = 1000;

// Two decimals and no thousands separator: 1020 gives "$1020.00".
std::string money(double v) {
  std::ostringstream out;
  out << '$' << std::fixed << std::setprecision(2) << v;
  return out.str();
}

// The factor stands for a price move, so it scales price, market value, day change and gain, while
// quantity and cost basis stay put. Row 2 at 1.1 has the price 102 * 1.1 = "$112.20" and the
// market value 1020 * 1.1 = "$1122.00", with a cost basis of "$918.00" at either factor.
std::vector<HoldingRow> rows(double factor) {
  std::vector<HoldingRow> out;
  out.reserve(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    HoldingRow r;
    r.security_id = "SYM" + std::to_string(i);
    r.account_id = "acct-" + std::to_string(i % 12);
    r.account_label = "Brokerage " + std::to_string(i % 12);
    r.ticker = r.security_id;
    r.name = "Security number " + std::to_string(i);
    r.quantity = std::to_string(10 + i);
    r.price = money((100 + static_cast<double>(i)) * factor);
    r.market_value = money((1000 + 10.0 * static_cast<double>(i)) * factor);
    r.market_value_native = r.market_value;
    r.cost_basis = money(900 + 9.0 * static_cast<double>(i));
    r.day_change = money((5 + 0.1 * static_cast<double>(i)) * factor);
    r.gain_loss = money((100 + static_cast<double>(i)) * factor);
    r.gain_loss_pct = "+11.11%";
    r.weight = "0.1%";
    out.push_back(vek::app::testing::with_figures_from_texts(std::move(r)));
  }
  return out;
}

// Holds one page with its state and scope. Making the object fills the state, and build() creates
// the widgets, so a benchmark can leave the data out of its timing or do without widgets
// altogether.
struct Page {
  Page() {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-holdings-page");
    vek::app::ui::test_support::install_default_theme();
    scope = vek::reactive::Scope::root().child();
    // The state is created inside the scope so that its signals belong to it; nothing may use them
    // after the destructor has disposed of the scope.
    s = scope.run([] { return vek::app::state::AppState::create_empty(); });
    s.nav.current_view.set(vek::app::state::View::Holdings);
    s.portfolio.holding_rows.set(rows(1));
  }
  ~Page() {
    // The widgets go before the signals they were built on, and the deferred deletes left by both
    // are carried out last. Without a build() the pointer is null and the delete does nothing.
    delete window;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void build() {
    window = new QWidget;
    window->resize(1280, 820);
    QWidget* page = scope.run([&] { return vek::app::ui::holdings::holdings_page(s); });
    // The page is made under the scope and then given to the window, which from there on owns it,
    // so deleting the window deletes the page.
    page->setParent(window);
    page->setGeometry(0, 0, 1280, 820);
    window->show();
    // One turn of the event loop gives the first laid-out frame; lines the table has not built yet
    // are left for later turns.
    QApplication::processEvents();
  }
  vek::reactive::Scope scope;
  vek::app::state::AppState s;
  QWidget* window = nullptr;
};

// Filling the state with 1,000 rows and tearing the page down both happen while the timer is
// paused, so only build() counts.
void BM_HoldingsPageBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<Page>();
    state.ResumeTiming();
    page->build();
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HoldingsPageBuild)->Unit(benchmark::kMillisecond);

// From the page's construction to its last line on screen; "frames" counts the turns of
// the event loop that took, "slowest_later_frame_ms" the longest after the first.
void BM_HoldingsPageFirstScreen(benchmark::State& state) {
  double slowest = 0;
  double frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<Page>();
    state.ResumeTiming();
    page->build();
    // The turn inside build() counts as the first frame, but its time does not enter the slowest
    // figure.
    frames += 1;
    // The loop ends as soon as the table reports its lines built, and after 64 turns in any case,
    // so a table that never gets there cannot hang the benchmark.
    for (int i = 0; i < 64 && !vek::app::ui::components::table::windows_built(*page->window); ++i) {
      const auto start = std::chrono::steady_clock::now();
      QApplication::processEvents();
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      slowest = std::max(slowest, took.count());
      frames += 1;
    }
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  // The total is divided by the iterations: 3 passes of 5 frames each report 5. The slowest frame
  // below is a plain maximum over the passes and is not averaged.
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["slowest_later_frame_ms"] = slowest;
}
BENCHMARK(BM_HoldingsPageFirstScreen)->Unit(benchmark::kMillisecond);

// Both row lists are made before the loop, so formatting 2,000 rows is not timed. The page starts
// at factor 1, so the first pass raises the prices and each later one turns them round, which
// makes every write a real change.
void BM_HoldingsPageRefreshEveryPrice(benchmark::State& state) {
  Page page;
  page.build();
  const std::vector<HoldingRow> up = rows(1.1);
  const std::vector<HoldingRow> down = rows(1);
  bool raise = true;
  for (auto _ : state) {
    page.s.portfolio.holding_rows.set(raise ? up : down);
    QApplication::processEvents();
    raise = !raise;
  }
}
BENCHMARK(BM_HoldingsPageRefreshEveryPrice)->Unit(benchmark::kMillisecond);

// No window is built here: the page object serves for its state and scope. The loop does not turn
// the event loop either, so what counts is the work done within the write to the search text.
void BM_SavedViewTrackingOnAKeystroke(benchmark::State& state) {
  Page page;
  std::vector<vek::app::state::SavedViewRow> views;
  for (size_t i = 0; i < 200; ++i) {
    vek::core::SavedViewSpec spec;
    // The specs differ only in their search text, "view 0" to "view 199", and are stored as the
    // serialized text a saved view carries.
    spec.view_mode = "grouped";
    spec.filters.search = "view " + std::to_string(i);
    vek::app::state::SavedViewRow r;
    r.id = "holdings-" + std::to_string(i);
    r.scope = "holdings";
    r.name = "View " + std::to_string(i);
    r.spec = *vek::core::config::write_pretty(vek::core::saved_view::serialize_spec(spec));
    views.push_back(std::move(r));
  }
  // The views and the active one, the last in the list, are in place before the effect is
  // installed, so it finds them on its first run.
  page.s.holdings.saved_views.set(views);
  page.s.holdings.active_saved_view.set(views.back().id);
  // Installed under the page's scope, the effect ends when the page is destroyed.
  page.scope.run([&] {
    vek::app::holdings::install_saved_view_tracking_effect(page.s.prefs, page.s.holdings, nullptr);
  });
  std::string typed;
  for (auto _ : state) {
    // The text grows by one letter each pass, "a", "aa", "aaa", so each write is a new value and
    // none equals the search text of a view.
    typed += 'a';
    page.s.holdings.search_text.set(typed);
  }
}
BENCHMARK(BM_SavedViewTrackingOnAKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
