// The security page offscreen in a 1280 x 820 window over the seeded L portfolio (every
// position, transaction and tag, with the company research of the opened security): a cold
// build of the page with every module that has a body, up to its laid-out first frame; a
// switch to another security with its research arriving; and one scroll step of the page,
// which crosses the compact header's threshold on its way down and back. Each timed on the
// UI thread.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/security/page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "bench/support/research.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;

void security_page_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-security-page");
  vek::app::ui::test_support::install_default_theme();
}

void security_page_settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the window holds for the L portfolio, and each held security's research.
struct SecurityPageBed {
  SecurityPageBed() {
    const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
    const vek::bench::Research research = vek::bench::research_for(p, 65);
    scope = vek::reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    const core::Instant now{};
    for (const core::Tag& t : p.tags)
      vek::app::services::apply_tag_edit_to_window(s.subject, state::tag_edit::Create{t.name, t.color, t.id},
                                                   now);
    for (const auto& m : p.tag_members)
      vek::app::services::apply_tag_edit_to_window(
          s.subject, state::tag_edit::ToggleMember{m.tag, m.security.str(), m.security.str()}, now);
    state::PortfolioSnapshot snap;
    for (const core::Holding& h : p.holdings) {
      state::PositionRow r;
      r.security_id = r.symbol = h.security_id.str();
      r.name = h.security_id.str() + " Corp";
      r.account_id = h.account_id.str();
      r.account_name = h.account_id.str();
      r.quantity_text = h.quantity.to_string();
      r.value_text = core::Money{h.cost_basis.amount, core::Currency::USD}.fmt();
      r.weight_text = "0.4%";
      snap.positions.push_back(std::move(r));
    }
    s.portfolio.portfolio_snapshot.set(std::move(snap));
    s.portfolio.securities.set(p.securities);
    std::vector<state::TransactionRow> rows;
    for (const core::Transaction& t : p.transactions) {
      state::TransactionRow row;
      row.id = t.id.str();
      row.security_id = t.security_id.str();
      row.kind = t.kind;
      rows.push_back(std::move(row));
    }
    s.portfolio.transaction_rows.set(std::move(rows));
    auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
    for (const core::FundamentalPeriod& f : research.periods) (*periods)[f.symbol].push_back(f);
    s.loaded.fundamentals_periods.set(periods);
    for (const core::CompanyOverview& o : research.overviews) {
      auto r = std::make_shared<state::SecurityResearch>();
      r->overview = o;
      if (auto it = p.bars.find(core::SecurityId(o.symbol)); it != p.bars.end()) r->prices = it->second;
      details[o.symbol] = r;
      if (held.size() < 2 && it_held(p, o.symbol)) held.push_back(o.symbol);
    }
    // Every module unfolded, so each body is built.
    s.layout.security_modules.update([](auto& list) {
      for (auto& m : list) m.collapsed = false;
    });
    open(held.at(0));
  }
  ~SecurityPageBed() { scope.dispose(); }
  SecurityPageBed(const SecurityPageBed&) = delete;
  SecurityPageBed& operator=(const SecurityPageBed&) = delete;

  static bool it_held(const vek::bench::Portfolio& p, const std::string& symbol) {
    for (const core::Holding& h : p.holdings)
      if (h.security_id.str() == symbol) return true;
    return false;
  }
  void open(const std::string& symbol) {
    vek::reactive::batch([&] {
      s.subject.open_security.set(state::RecentSecurity{symbol, symbol + " Corp", std::nullopt});
      s.loaded.security_research.set(details.at(symbol));
    });
  }

  vek::reactive::Scope scope;
  state::AppState s;
  std::map<std::string, std::shared_ptr<const state::SecurityResearch>> details;
  std::vector<std::string> held;
};

// Made once and never destroyed: at exit the thread's reactive graph is gone before static
// objects are, and disposing the bed's scope then would touch it.
SecurityPageBed& security_page_bed() {
  static SecurityPageBed* bed = new SecurityPageBed;
  return *bed;
}

// The page in a shown 1280 x 820 window, in a scope of its own.
struct ShownPage {
  explicit ShownPage(SecurityPageBed& bed) : scope(bed.scope.child()) {
    window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    QWidget* page = scope.run([&] { return vek::app::ui::security::security_page(bed.s, nullptr); });
    page->setParent(window.get());
    page->resize(1280, 820);
    window->show();
    security_page_settle();
  }
  ~ShownPage() {
    window.reset();
    security_page_settle();
    scope.dispose();
  }
  ShownPage(const ShownPage&) = delete;
  ShownPage& operator=(const ShownPage&) = delete;

  vek::reactive::Scope scope;
  std::unique_ptr<QWidget> window;
};

void BM_SecurityPageColdBuild(benchmark::State& state) {
  security_page_application();
  SecurityPageBed& bed = security_page_bed();
  size_t cards = 0;
  for (auto _ : state) {
    auto page = std::make_unique<ShownPage>(bed);
    state.PauseTiming();
    cards = static_cast<size_t>(page->window->findChildren<QWidget*>(QStringLiteral("module-card")).size());
    page.reset();
    state.ResumeTiming();
  }
  state.counters["cards"] = static_cast<double>(cards);
  state.counters["positions"] =
      static_cast<double>(bed.s.portfolio.portfolio_snapshot.get_untracked().positions.size());
}
BENCHMARK(BM_SecurityPageColdBuild)->Unit(benchmark::kMillisecond);

void BM_SecurityPageSwitchSecurity(benchmark::State& state) {
  security_page_application();
  SecurityPageBed& bed = security_page_bed();
  ShownPage page(bed);
  size_t next = 1;
  for (auto _ : state) {
    bed.open(bed.held.at(next));
    security_page_settle();
    next = 1 - next;
  }
  bed.open(bed.held.at(0));
}
BENCHMARK(BM_SecurityPageSwitchSecurity)->Unit(benchmark::kMillisecond);

void BM_SecurityPageScrollStep(benchmark::State& state) {
  security_page_application();
  SecurityPageBed& bed = security_page_bed();
  ShownPage page(bed);
  auto* area = page.window->findChild<QScrollArea*>(QStringLiteral("security-scroll"));
  if (!area || area->verticalScrollBar()->maximum() <= 0) {
    state.SkipWithError("the page does not scroll");
    return;
  }
  QScrollBar* bar = area->verticalScrollBar();
  int step = 40;
  for (auto _ : state) {
    int next = bar->value() + step;
    if (next > bar->maximum() || next < 0) {
      step = -step;
      next = bar->value() + step;
    }
    bar->setValue(next);
    security_page_settle();
  }
  state.counters["scroll_range_px"] = static_cast<double>(bar->maximum());
}
BENCHMARK(BM_SecurityPageScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
