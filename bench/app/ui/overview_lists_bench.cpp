// The overview's listing bodies over the seeded portfolios (L: 20 accounts, 500 securities,
// 100,000 transactions, 100 tags): the tags and activity cards' bodies at M and L as the
// card builds them, the window's thread's share timed (gathering the inputs, then the rows
// once the worker's answer is in; the worker's computation untimed) and, for comparison,
// with the computation on the window's thread as well; the income card's events over 500
// held tickers and the market body at L; and one page turn of the activity list.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/events_list.h"
#include "app/logic/pages/overview_grid/list_derivations.h"
#include "app/logic/pages/overview_grid/page.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "reactive/reactive.h"

namespace {

namespace ov = vek::app::ui::overview_grid;
namespace logic = vek::app::overview_grid;
namespace snapshot = vek::app::services::snapshot;
namespace state = vek::app::state;
using vek::data::config::WidgetPref;
using vek::data::config::WidgetSize;

constexpr vek::core::Date kToday{std::chrono::year(2026), std::chrono::March, std::chrono::day(10)};

struct Bed {
  vek::reactive::Scope scope;
  state::AppState state;
  std::vector<state::TransactionRow> transactions;
  logic::OverviewCtx ctx;
  std::vector<state::OffThreadWork> held;  // the worker's computations, run by the benchmark
};

// Eight events a ticker: four reported and four ahead, earnings and filings.
state::MarketEventMap events_of(const std::vector<state::PositionRow>& positions) {
  auto map = std::make_shared<std::map<std::string, state::MarketEventsEntry>>();
  for (const state::PositionRow& p : positions) {
    if (p.symbol.empty() || map->contains(p.symbol)) continue;
    state::MarketEventsEntry entry{p.symbol, {}};
    for (int i = 0; i < 8; ++i) {
      state::ChartEvent e;
      e.kind = i % 2 ? state::ChartEvent::Kind::Filing : state::ChartEvent::Kind::Earnings;
      e.upcoming = i >= 4;
      e.date =
          vek::core::Date{std::chrono::sys_days(kToday) + std::chrono::days(e.upcoming ? i * 9 : -i * 20)};
      e.form = "10-Q";
      entry.events.push_back(std::move(e));
    }
    map->emplace(p.symbol, std::move(entry));
  }
  return map;
}

Bed* make_bed(vek::bench::Size size) {
  {
    vek::app::ui::test_support::ensure_offscreen_application("vek-bench-overview-lists");
    vek::app::ui::test_support::install_default_theme();
    auto* out = new Bed{vek::reactive::Scope::root().child(), {}, {}, {}, {}};
    out->state = out->scope.run([] { return state::AppState::create_empty(); });
    out->state.nav.current_view.set(state::View::Overview);
    out->ctx = out->scope.run([out] { return logic::make_overview_ctx(out->state); });
    out->state.shared->callbacks.reads.run_off_thread =
        std::make_shared<const std::function<void(state::OffThreadWork)>>(
            [out](state::OffThreadWork work) { out->held.push_back(std::move(work)); });
    const vek::bench::Portfolio p = vek::bench::generate(size);
    vek::app::window::AccountsById accounts;
    for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
    vek::app::window::SecuritiesById securities;
    for (const auto& s : p.securities) securities[s.id.str()] = &s;
    vek::app::services::snapshot::QuotesById quotes;
    for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
    vek::app::services::snapshot::Valuation v = vek::app::services::snapshot::value_portfolio(
        accounts, p.holdings, securities, quotes, p.fx_rates(), vek::core::Currency::USD);
    state::PortfolioSnapshot snap;
    snap.positions = std::move(v.positions);
    snap.accounts = std::move(v.accounts);
    out->state.loaded.market_events.set(events_of(snap.positions));
    out->state.portfolio.portfolio_snapshot.set(std::move(snap));

    out->state.subject.tags.set(p.tags);
    std::unordered_map<vek::core::TagId, std::vector<vek::core::SecurityId>> members;
    for (const auto& m : p.tag_members) members[m.tag].push_back(m.security);
    auto member_map = std::make_shared<
        std::unordered_map<vek::core::TagId, std::shared_ptr<const std::vector<vek::core::SecurityId>>>>();
    for (auto& [tag, ids] : members)
      member_map->emplace(tag, std::make_shared<const std::vector<vek::core::SecurityId>>(std::move(ids)));
    out->state.subject.tag_members.set(member_map);

    const vek::core::FxRates fx = p.fx_rates();
    std::vector<state::TransactionRow> rows;
    rows.reserve(p.transactions.size());
    for (const auto& t : p.transactions)
      rows.push_back(
          vek::app::window::build_transaction_row(t, accounts, securities, fx, vek::core::Currency::USD));
    out->state.portfolio.transaction_rows.set(rows);
    out->transactions = std::move(rows);

    auto market = std::make_shared<std::map<std::string, state::MarketSnapshotEntry>>();
    auto series = std::make_shared<std::vector<state::SeriesPoint>>();
    for (int i = 0; i < 78; ++i) series->push_back({i * 300, 500.0 + (i % 7)});
    for (const char* sym : {"SPY", "QQQ", "IWM", "DIA", "^VIX", "^TNX", "BTC-USD", "GLD"})
      (*market)[sym] = {0.5, sym, sym, "100.00", std::nullopt, series};
    out->state.loaded.market_snapshots.set(market);
    return out;
  }
}

Bed& bed(vek::bench::Size size = vek::bench::Size::L) {
  static Bed* m = nullptr;
  static Bed* l = nullptr;
  Bed*& b = size == vek::bench::Size::M ? m : l;
  if (!b) b = make_bed(size);
  return *b;
}

vek::bench::Size size_of(const benchmark::State& state) {
  return state.range(0) == 1 ? vek::bench::Size::M : vek::bench::Size::L;
}

// Builds the body in a window of the L card's body size, lays it out once and drops it
// untimed. The worker's computations the build asks for run untimed between the build and
// the layout, unless `on_ui_thread`.
template <class Build>
void time_body(benchmark::State& state, Bed& b, Build build, bool on_ui_thread = false) {
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(596, 343);
    const vek::reactive::Scope scope = b.scope.child();
    QWidget* body = scope.run([&] { return build(b); });
    if (!on_ui_thread) state.PauseTiming();
    std::vector<std::function<void()>> answers;
    for (state::OffThreadWork& work : std::exchange(b.held, {}))
      if (std::function<void()> apply = work()) answers.push_back(std::move(apply));
    if (!on_ui_thread) state.ResumeTiming();
    for (auto& apply : answers) apply();
    body->setParent(window);
    body->resize(596, 343);
    window->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    delete window;
    scope.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

WidgetPref card_of(const char* kind) {
  WidgetPref w;
  w.id = std::string("w-") + kind;
  w.kind = kind;
  w.size = WidgetSize::L;
  return w;
}

QWidget* tags_body(Bed& b) { return ov::tags_widget(b.ctx, card_of("tags")).body; }
QWidget* activity_body(Bed& b) { return ov::activity_widget(b.ctx, card_of("activity")).body; }

void BM_TagsBody(benchmark::State& state) { time_body(state, bed(size_of(state)), tags_body); }
BENCHMARK(BM_TagsBody)->ArgName("M1L2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_TagsBodyOnUiThread(benchmark::State& state) {
  time_body(state, bed(size_of(state)), tags_body, true);
}
BENCHMARK(BM_TagsBodyOnUiThread)->ArgName("M1L2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_IncomeEventsBody(benchmark::State& state) {
  time_body(state, bed(), [](Bed& b) {
    return ov::events_list(b.state, {}, logic::income_list_height(WidgetSize::L), kToday);
  });
}
BENCHMARK(BM_IncomeEventsBody)->Unit(benchmark::kMillisecond);

// The activity card: the rows' key and order entries on the window's thread, the filter and
// sort over every transaction on the worker, then the list's first page.
void BM_ActivityBody(benchmark::State& state) { time_body(state, bed(size_of(state)), activity_body); }
BENCHMARK(BM_ActivityBody)->ArgName("M1L2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_ActivityBodyOnUiThread(benchmark::State& state) {
  time_body(state, bed(size_of(state)), activity_body, true);
}
BENCHMARK(BM_ActivityBodyOnUiThread)->ArgName("M1L2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The pass over every row the card makes on the window's thread.
void BM_ActivityEntries(benchmark::State& state) {
  Bed& b = bed(size_of(state));
  for (auto _ : state) benchmark::DoNotOptimize(logic::activity_entries(b.transactions));
}
BENCHMARK(BM_ActivityEntries)->ArgName("M1L2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MarketBody(benchmark::State& state) {
  time_body(state, bed(), [](Bed& b) {
    return ov::market_snapshot_body(b.state, {"SPY", "QQQ", "IWM", "DIA", "^VIX", "^TNX", "BTC-USD", "GLD"},
                                    b.state.loaded.market_snapshots.get_untracked(), true,
                                    logic::body_height(WidgetSize::L));
  });
}
BENCHMARK(BM_MarketBody)->Unit(benchmark::kMillisecond);

// One press of "›" on the activity list (then "‹", untimed), with the relayout it asks for.
void BM_ActivityPageTurn(benchmark::State& state) {
  Bed& b = bed();
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->resize(596, 343);
  const vek::reactive::Scope scope = b.scope.child();
  QWidget* body = scope.run([&] {
    auto order = std::make_shared<logic::ActivityOrder>();
    order->rows = logic::activity_order(logic::activity_entries(b.transactions), {});
    return ov::activity_list(b.state, std::move(order), logic::body_height(WidgetSize::L));
  });
  body->setParent(window);
  body->resize(596, 343);
  window->show();
  QCoreApplication::processEvents();
  vek::app::ui::toolkit::TextLabel* next = nullptr;
  vek::app::ui::toolkit::TextLabel* previous = nullptr;
  for (auto* l : window->findChildren<vek::app::ui::toolkit::TextLabel*>()) {
    if (l->text() == QString::fromUtf8("›")) next = l;
    if (l->text() == QString::fromUtf8("‹")) previous = l;
  }
  if (!next || !previous) {
    state.SkipWithError("the pager's buttons are not there");
  } else {
    for (auto _ : state) {
      next->dispatch_click();
      QCoreApplication::processEvents();
      state.PauseTiming();
      previous->dispatch_click();
      QCoreApplication::processEvents();
      state.ResumeTiming();
    }
  }
  delete window;
  scope.dispose();
}
BENCHMARK(BM_ActivityPageTurn)->Unit(benchmark::kMillisecond);

}  // namespace
